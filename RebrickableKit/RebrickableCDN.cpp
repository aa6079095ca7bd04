/*
 * Builds the catalog service's URLs by joining fixed paths to one origin, which is looked up in
 * the user defaults on each call, so nothing here keeps an earlier origin.
 */
#include "RebrickableCDN.h"

#include "RebrickableKitSettingsKeys.h"
#include "UserDefaults.h"

namespace pellworth::RebrickableCDN {

QString defaultOrigin() { return QStringLiteral("https://cdn.rebrickable.com"); }

QString origin() {
  QString configured =
      UserDefaults::standard().get<QString>(RebrickableKitSettingsKeys::kCatalogOrigin).value_or(QString());
  while (configured.endsWith(u'/')) configured.chop(1);
  // A setting made only of slashes has been chopped to nothing by now, so it counts as unset.
  return configured.isEmpty() ? defaultOrigin() : configured;
}

QString partsBaseURL() { return origin() + QStringLiteral("/media/parts/"); }

QString downloadsBaseURL() { return origin() + QStringLiteral("/media/downloads"); }

QString partImageURL(const QString& partNumber, qint64 colorID) {
  return origin() + QStringLiteral("/media/parts/ldraw/") + QString::number(colorID) + u'/' + partNumber +
         QStringLiteral(".png");
}

}  // namespace pellworth::RebrickableCDN
