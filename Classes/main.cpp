#include "AppBundle.h"
#include "AppSupportDirectory.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Pellworth");
  QApplication::setOrganizationDomain("tolvan.app");
  QGuiApplication::setDesktopFileName(pellworth::AppBundle::identifier());
  pellworth::UserDefaults::setStandardFilePath(pellworth::AppSupportDirectory::url() +
                                               QStringLiteral("/UserDefaults.json"));

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Pellworth"));
  window.resize(1200, 800);
  window.show();
  return app.exec();
}
