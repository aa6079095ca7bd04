/*
 * Turns a handle into a map of four texts and back, and hashes it over the same four fields that
 * the defaulted equality compares, so equal handles hash alike. Writing and reading share the key
 * constants below.
 */
#include "Views/PriceGuide/ListingsWindowHandle.h"

#include <QHash>

namespace pellworth {

namespace {

const QString kURIKey = QStringLiteral("catalogSetURI");
const QString kConditionKey = QStringLiteral("condition");
const QString kGuideTypeKey = QStringLiteral("guideType");
const QString kSetNumberKey = QStringLiteral("setNumberDisplay");

}  // namespace

QVariantMap ListingsWindowHandle::toVariantMap() const {
  return {{kURIKey, catalogSetURI.toString(QUrl::FullyEncoded)},
          {kConditionKey, condition},
          {kGuideTypeKey, guideType},
          {kSetNumberKey, setNumberDisplay}};
}

std::optional<ListingsWindowHandle> ListingsWindowHandle::fromVariantMap(const QVariantMap& map) {
  for (const QString& key : {kURIKey, kConditionKey, kGuideTypeKey, kSetNumberKey}) {
    // A missing key yields an invalid QVariant, whose type is not QString, so this one test turns
    // away absent and wrongly typed values alike.
    if (map.value(key).typeId() != QMetaType::QString) return std::nullopt;
  }
  // Strict parsing refuses a malformed address, where the tolerant mode would try to repair it.
  const QUrl uri(map.value(kURIKey).toString(), QUrl::StrictMode);
  if (!uri.isValid()) return std::nullopt;
  return ListingsWindowHandle{uri, map.value(kConditionKey).toString(), map.value(kGuideTypeKey).toString(),
                              map.value(kSetNumberKey).toString()};
}

size_t qHash(const ListingsWindowHandle& handle, size_t seed) {
  return qHashMulti(seed, handle.catalogSetURI, handle.condition, handle.guideType, handle.setNumberDisplay);
}

}  // namespace pellworth
