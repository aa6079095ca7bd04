#include "Localization.h"

#include "Log.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>

namespace pellworth {

namespace {

// One entry of a string table: a text, or for a text with a count its two English forms with the
// argument (1-based) whose number picks between them.
struct StringTableEntry {
  QString other;
  QString one;
  int countArgument = 0;
};

StringTableEntry entry(const QString& key, const QJsonValue& value) {
  if (!value.isObject()) return {value.toString(key), {}, 0};
  const QJsonObject forms = value.toObject();
  const QString other = forms.value(QStringLiteral("other")).toString(key);
  return {other, forms.value(QStringLiteral("one")).toString(other), forms.value(QStringLiteral("count")).toInt(1)};
}

QHash<QString, StringTableEntry> loadTables() {
  QHash<QString, StringTableEntry> table;
  QDirIterator files(QStringLiteral(":/localization"), {QStringLiteral("*.json")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    QFile file(path);
    QJsonParseError error{};
    const QJsonDocument document =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
    if (!document.isObject()) {
      qCWarning(logCategory("general")) << "Unreadable string table" << path << error.errorString();
      continue;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) table.insert(it.key(), entry(it.key(), it.value()));
  }
  return table;
}

const QHash<QString, StringTableEntry>& stringTable() {
  static const QHash<QString, StringTableEntry> table = loadTables();  // thread-safe one-time load
  return table;
}

// English has one singular: the number 1, given as a number or as its text.
bool isOne(const QVariant& count) {
  bool ok = false;
  const double value =
      count.typeId() == QMetaType::QString ? count.toString().trimmed().toDouble(&ok) : count.toDouble(&ok);
  return ok && value == 1.0;
}

// An integer placeholder's argument: a number in the default locale's digits and grouping
// ("1,093", "1.093"), as it is when the text is made; a text given for it stays as it is.
QString integerText(const QVariant& argument) {
  switch (argument.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short: return QLocale().toString(argument.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort: return QLocale().toString(argument.toULongLong());
    default: return argument.toString();
  }
}

}  // namespace

QString localized(const QString& key) {
  const auto found = stringTable().constFind(key);
  return found == stringTable().constEnd() ? key : found->other;
}

// An integer fills its placeholder in the default locale's grouping ("1,093 found").
QString formatPlaceholders(const QString& text, const QVariantList& args) {
  static const QString placeholders[] = {QStringLiteral("%@"), QStringLiteral("%lld"), QStringLiteral("%ld"),
                                         QStringLiteral("%d")};
  QString result;
  result.reserve(text.size());
  qsizetype next = 0;
  for (qsizetype i = 0; i < text.size();) {
    if (text[i] != u'%') {
      result.append(text[i++]);
      continue;
    }
    if (text.mid(i, 2) == u"%%") {
      result.append(u'%');
      i += 2;
      continue;
    }
    const QString* matched = nullptr;
    for (const QString& placeholder : placeholders) {
      if (QStringView(text).mid(i).startsWith(placeholder)) {
        matched = &placeholder;
        break;
      }
    }
    if (!matched || next >= args.size()) {
      const qsizetype length = matched ? matched->size() : 1;
      result.append(text.mid(i, length));
      i += length;
      continue;
    }
    result.append(*matched == u"%@" ? args[next].toString() : integerText(args[next]));
    ++next;
    i += matched->size();
  }
  return result;
}

QString localizedFormat(const QString& key, const QVariantList& args) {
  const auto found = stringTable().constFind(key);
  if (found == stringTable().constEnd()) return formatPlaceholders(key, args);
  const int count = found->countArgument - 1;
  const bool one = count >= 0 && count < args.size() && isOne(args[count]);
  return formatPlaceholders(one ? found->one : found->other, args);
}

}  // namespace pellworth
