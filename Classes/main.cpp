#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Pellworth");
  QApplication::setOrganizationDomain("tolvan.app");

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Pellworth"));
  window.resize(1200, 800);
  window.show();
  return app.exec();
}
