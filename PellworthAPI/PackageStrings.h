#pragma once

#include <QString>
#include <QVariantList>

namespace pellworth {

// A text bound to the package's string table, resolved where it is shown (so a change
// of language between making and showing it is honoured).
struct LocalizedResource {
  QString key;
  QString resolve() const;
};

// The package's own localized texts: its Resources/Localizable.json, registered with the
// application's string tables by the build.
namespace PackageStrings {

QString validationRequired();
QString hex32();
QString invalidIP();
QString invalidMask();
QString localized(const QString& key);
// Fills "%@" and "%lld" of the key's text in order.
QString localizedFormat(const QString& key, const QVariantList& arguments);
LocalizedResource resource(const QString& key);

}  // namespace PackageStrings
}  // namespace pellworth
