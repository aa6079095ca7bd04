/*
 * Converts a window handle to a variant map and back, and derives its short identifier. Decoding
 * is strict: it reads each value through a type-checking helper and gives up on the whole handle
 * rather than filling in a default. The kind travels as a word, and the same word ends the
 * identifier.
 */
#include "ViewModels/Parts/PartContainersWindowHandle.h"

namespace pellworth {

namespace {

std::optional<QString> text(const QVariantMap& map, const QString& key) {
  const QVariant value = map.value(key);
  // The type is compared exactly because toString would also accept a number, turning 3001 into
  // "3001".
  if (value.metaType() != QMetaType::fromType<QString>()) return std::nullopt;
  return value.toString();
}

std::optional<qint64> integer(const QVariantMap& map, const QString& key) {
  const QVariant value = map.value(key);
  switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return value.toLongLong();
    case QMetaType::Double: {
      // A handle that went through JSON comes back with its numbers as doubles.
      const double number = value.toDouble();
      // Only whole numbers are accepted: 4.0 becomes 4, while 4.5 changes when cut to an integer
      // and yields none.
      if (number != double(qint64(number))) return std::nullopt;
      return qint64(number);
    }
    default: return std::nullopt;
  }
}

}  // namespace

QString PartContainersWindowHandle::rawValue(Kind kind) {
  return kind == Kind::minifigs ? QStringLiteral("minifigs") : QStringLiteral("sets");
}

std::optional<PartContainersWindowHandle::Kind> PartContainersWindowHandle::kindFromRawValue(const QString& text) {
  // The match is exact and case-sensitive, so "Sets" is no known kind. These words must stay in
  // step with rawValue, or encoded handles stop decoding.
  if (text == QLatin1String("sets")) return Kind::sets;
  if (text == QLatin1String("minifigs")) return Kind::minifigs;
  return std::nullopt;
}

QString PartContainersWindowHandle::id() const {
  // Names and image are left out, so two handles that differ only in those have the same
  // identifier though they compare unequal.
  return partNum + QLatin1Char('-') + QString::number(colorID) + QLatin1Char('-') + rawValue(kind);
}

QVariantMap PartContainersWindowHandle::encoded() const {
  QVariantMap map{{QStringLiteral("partNum"), partNum},
                  {QStringLiteral("colorID"), colorID},
                  {QStringLiteral("colorName"), colorName},
                  {QStringLiteral("partName"), partName},
                  {QStringLiteral("kind"), rawValue(kind)}};
  // A missing image leaves the key out altogether, since decoding treats a present key without
  // text as an error.
  if (partImgURL) map.insert(QStringLiteral("partImgURL"), *partImgURL);
  return map;
}

std::optional<PartContainersWindowHandle> PartContainersWindowHandle::decoded(const QVariantMap& map) {
  const auto partNum = text(map, QStringLiteral("partNum"));
  const auto colorID = integer(map, QStringLiteral("colorID"));
  const auto colorName = text(map, QStringLiteral("colorName"));
  const auto partName = text(map, QStringLiteral("partName"));
  const auto kindText = text(map, QStringLiteral("kind"));
  const auto kind = kindText ? kindFromRawValue(*kindText) : std::nullopt;
  if (!partNum || !colorID || !colorName || !partName || !kind) return std::nullopt;
  std::optional<QString> image;
  // Absence is fine here, but a value of another type rejects the handle instead of passing for
  // "no image".
  if (map.contains(QStringLiteral("partImgURL"))) {
    image = text(map, QStringLiteral("partImgURL"));
    if (!image) return std::nullopt;
  }
  return PartContainersWindowHandle{*partNum, *colorID, *colorName, *partName, image, *kind};
}

}  // namespace pellworth
