/*
 * Passes an address to a replaceable opener and shows an alert when that returns false.
 */
#include "Views/Shell/WebPages.h"

#include "Localization.h"
#include "Views/Shell/ShellAlerts.h"

#include <QDesktopServices>
#include <QMessageBox>

namespace pellworth {

WebPages::Browser& WebPages::browser() {
  static Browser browser = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return browser;
}

void WebPages::open(QWidget* parent, const QUrl& url) {
  // Another scheme, such as file, ends here without an alert. QUrl lowercases schemes, so an
  // address typed with HTTP passes.
  if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) return;
  if (browser()(url)) return;
  QMessageBox* alert =
      showInformation(parent, localized(QStringLiteral("webPage.noBrowser.title")),
                      localizedFormat(QStringLiteral("webPage.noBrowser.message %@"), {url.toString()}));
  alert->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

}  // namespace pellworth
