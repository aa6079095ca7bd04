// Renders the application icon into a hicolor icon-theme tree for installation.
#include "Views/Shell/TolvanIconView.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

// Exits with 2 on a wrong argument count and with 1 at the first icon that fails, leaving the
// smaller sizes already saved.
int main(int argc, char** argv) {
  // Takes Qt's own options, such as -platform, out of argc before the count is checked.
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <output folder> <icon name>\n", argv[0]);
    return 2;
  }
  const QDir output(QString::fromLocal8Bit(argv[1]));
  const QString name = QString::fromLocal8Bit(argv[2]);
  for (const int side : {16, 32, 48, 64, 128, 256, 512}) {
    const QString folder = QStringLiteral("%1x%1/apps").arg(side);
    // The folder must exist before saving; side 16 gives 16x16/apps.
    if (!output.mkpath(folder) || !pellworth::renderTolvanIcon(side).save(
                                      output.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png")))) {
      std::fprintf(stderr, "could not write the %dpx icon\n", side);
      return 1;
    }
  }
  return 0;
}
