#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace pellworth {

// What a part-containers window lists: the catalog sets or minifigures holding one part in one
// colour. Its coded form keys the window, so equal handles share one window.
struct PartContainersWindowHandle {
  enum class Kind { sets, minifigs };
  static QString rawValue(Kind kind);
  static std::optional<Kind> kindFromRawValue(const QString& text);

  QString partNum;
  qint64 colorID = 0;
  QString colorName;
  QString partName;
  std::optional<QString> partImgURL;
  Kind kind = Kind::sets;

  // Part number, colour id and kind: "3001-4-sets".
  QString id() const;
  // The coded form; "partImgURL" only when there is an image.
  QVariantMap encoded() const;
  // None when a key other than "partImgURL" is missing, a value has the wrong type, or the kind
  // is unknown. Other keys are ignored.
  static std::optional<PartContainersWindowHandle> decoded(const QVariantMap& map);

  friend bool operator==(const PartContainersWindowHandle&, const PartContainersWindowHandle&) = default;
};

}  // namespace pellworth
