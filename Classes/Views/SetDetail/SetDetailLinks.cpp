/*
 * Checks validity and scheme before calling the desktop; a refused address returns false without
 * launching anything.
 */
#include "Views/SetDetail/SetDetailLinks.h"

#include <QDesktopServices>

namespace pellworth {

bool openWebLink(const QUrl& url) {
  if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) return false;
  return QDesktopServices::openUrl(url);
}

}  // namespace pellworth
