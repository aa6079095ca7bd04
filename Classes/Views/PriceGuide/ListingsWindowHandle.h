#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace pellworth {

// What a sales and listings window shows: one stored BrickLink guide of one set. Equal handles
// are the same window; the map form is the window's value in the shell.
struct ListingsWindowHandle {
  QUrl catalogSetURI;
  QString condition;         // "new" or "used"
  QString guideType;         // "sold" or "stock"
  QString setNumberDisplay;  // as the title shows it

  bool operator==(const ListingsWindowHandle&) const = default;

  // The keys catalogSetURI, condition, guideType and setNumberDisplay, all texts.
  QVariantMap toVariantMap() const;
  // Nothing unless all four keys are there and hold texts.
  static std::optional<ListingsWindowHandle> fromVariantMap(const QVariantMap& map);
};

size_t qHash(const ListingsWindowHandle& handle, size_t seed = 0);

}  // namespace pellworth
