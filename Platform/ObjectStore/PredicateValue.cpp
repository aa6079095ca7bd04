/*
 * Checks the values given to predicates and writes them as format text. A value first goes through
 * normalizedPredicateValue(), which reduces the many QVariant types to a few kinds or throws;
 * predicateValueFormat() then needs just one branch for each of those kinds. Texts and the
 * contents of casts share one escaping function. No state is kept, so the one order that matters
 * is to normalise before formatting.
 */
#include "ObjectStore/PredicateValue.h"

#include "Decimal.h"
#include "ObjectStore/ObjectID.h"
#include "ObjectStore/ObjectStoreError.h"

#include <QDateTime>
#include <QLocale>
#include <QSequentialIterable>
#include <QStringList>
#include <QUuid>

#include <cmath>
#include <limits>

namespace pellworth {

namespace {

[[noreturn]] void invalid(const QString& message) {
  throw ObjectStoreError(ObjectStoreError::Code::InvalidPredicate, message);
}

QVariant normalizedScalar(const QVariant& value) {
  if (!value.isValid() || value.typeId() == QMetaType::Nullptr) return {};
  switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return QVariant::fromValue(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
      const auto number = value.toULongLong();
      // Tested before the cast, which would wrap a larger number into a negative one:
      // 9223372036854775808 would turn into -9223372036854775808.
      if (number > quint64(std::numeric_limits<qint64>::max()))
        invalid(QStringLiteral("Integer argument out of range"));
      return QVariant::fromValue(qint64(number));
    }
    case QMetaType::Float:
    case QMetaType::Double: {
      const double number = value.toDouble();
      if (!std::isfinite(number)) invalid(QStringLiteral("Non-finite number argument"));
      return number;
    }
    case QMetaType::QString: return value;
    case QMetaType::QByteArray: return value;
    case QMetaType::QUuid: return value;
    case QMetaType::QDateTime: {
      const auto date = value.toDateTime();
      if (!date.isValid()) invalid(QStringLiteral("Invalid date argument"));
      // The same instant given in two time zones becomes one value with one text: 14:00 at +02:00
      // is kept as 12:00 UTC.
      return date.toUTC();
    }
    default: break;
  }
  if (value.metaType() == QMetaType::fromType<ObjectID>()) {
    // A null ObjectID counts as nil, so comparing with it asks for a missing object.
    if (value.value<ObjectID>().isNull()) return {};
    return value;
  }
  if (value.metaType() == QMetaType::fromType<Decimal>()) return value;
  invalid(QStringLiteral("Unsupported predicate argument of type %1").arg(QString::fromLatin1(value.typeName())));
}

// The shortest text that reads back as the same double: 0.1 gives "0.1", not
// "0.10000000000000001".
QString numberText(double number) { return QString::number(number, 'g', QLocale::FloatingPointShortest); }

QString castText(const QString& text, const char* type) {
  return QStringLiteral("CAST(%1, \"%2\")").arg(quotedPredicateText(text), QLatin1String(type));
}

}  // namespace

QVariant normalizedPredicateValue(const QVariant& value) {
  const auto type = value.typeId();
  // Beyond the two built-in list types, only types from QMetaType::User upwards are tried as
  // sequences, so built-in texts and byte arrays stay single values. A QList<int> of 1 and 2
  // becomes a QVariantList of two qint64.
  const bool isList =
      type == QMetaType::QVariantList || type == QMetaType::QStringList ||
      (type >= QMetaType::User && QMetaType::canView(value.metaType(), QMetaType::fromType<QSequentialIterable>()));
  if (isList) {
    QVariantList normalized;
    for (const QVariant& member : value.value<QSequentialIterable>()) {
      const auto memberType = member.typeId();
      if (memberType == QMetaType::QVariantList || memberType == QMetaType::QStringList)
        invalid(QStringLiteral("Nested lists are not supported"));
      // A nil member stays in the list as an invalid QVariant. An inner list of another type, such
      // as QList<int>, is refused here as an unsupported scalar.
      normalized.append(normalizedScalar(member));
    }
    return normalized;
  }
  return normalizedScalar(value);
}

QString quotedPredicateText(const QString& text) {
  QString quoted = QStringLiteral("\"");
  for (QChar c : text) {
    switch (c.unicode()) {
      case '"': quoted += QStringLiteral("\\\""); break;
      case '\\': quoted += QStringLiteral("\\\\"); break;
      case '\n': quoted += QStringLiteral("\\n"); break;
      case '\r': quoted += QStringLiteral("\\r"); break;
      case '\t': quoted += QStringLiteral("\\t"); break;
      default: quoted += c;
    }
  }
  return quoted + u'"';
}

// Expects a normalised value. A QVariant still holding a plain int matches no branch and would
// come out as "nil", because integers are looked for as LongLong only.
QString predicateValueFormat(const QVariant& value) {
  if (!value.isValid()) return QStringLiteral("nil");
  switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("YES") : QStringLiteral("NO");
    case QMetaType::LongLong: return QString::number(value.toLongLong());
    case QMetaType::Double: return numberText(value.toDouble());
    case QMetaType::QString: return quotedPredicateText(value.toString());
    case QMetaType::QDateTime: return castText(value.toDateTime().toString(Qt::ISODateWithMs), "NSDate");
    case QMetaType::QUuid: return castText(value.toUuid().toString(QUuid::WithoutBraces), "UUID");
    case QMetaType::QByteArray: return castText(QString::fromLatin1(value.toByteArray().toBase64()), "NSData");
    case QMetaType::QVariantList: {
      QStringList members;
      // Members are formatted by the same function, so 1, nil and "a" give {1, nil, "a"}; an empty
      // list gives {}.
      for (const auto& member : value.toList()) members.append(predicateValueFormat(member));
      return u'{' + members.join(QStringLiteral(", ")) + u'}';
    }
    default: break;
  }
  if (value.metaType() == QMetaType::fromType<ObjectID>())
    return castText(value.value<ObjectID>().uriText(), "ObjectID");
  if (value.metaType() == QMetaType::fromType<Decimal>())
    return castText(value.value<Decimal>().toString(), "NSDecimalNumber");
  return QStringLiteral("nil");
}

}  // namespace pellworth
