/*
 * Binds the package's text keys to the application's string lookup, so that callers use named
 * functions instead of raw keys.
 */
#include "PackageStrings.h"

#include "Localization.h"

namespace pellworth {

QString LocalizedResource::resolve() const { return PackageStrings::localized(key); }

namespace PackageStrings {

// The qualified name reaches the lookup in the enclosing namespace; unqualified, the call would
// find this function and recurse without end.
QString localized(const QString& key) { return pellworth::localized(key); }

QString localizedFormat(const QString& key, const QVariantList& arguments) {
  return pellworth::localizedFormat(key, arguments);
}

QString validationRequired() { return localized(QStringLiteral("validation.required")); }
QString hex32() { return localized(QStringLiteral("validation.bricklink.hex32")); }
QString invalidIP() { return localized(QStringLiteral("validation.bricklink.invalidIP")); }
QString invalidMask() { return localized(QStringLiteral("validation.bricklink.invalidMask")); }
LocalizedResource resource(const QString& key) { return LocalizedResource{key}; }

}  // namespace PackageStrings
}  // namespace pellworth
