/*
 * Gathers symbol names from the C++ sources and from the lists the application offers, then checks
 * that each one gives an icon with something visible in it. The names are collected as a set, so
 * one used in many places is drawn once. The scan reads the source tree at run time, which
 * therefore has to be present under PELLWORTH_SOURCE_DIR.
 */
#include "AppSymbol.h"
#include "ShapeFamily.h"
#include "SmartCollections/FilterDomainRegistry.h"
#include "TestPaths.h"
#include "Views/SmartCollections/SmartCollectionEditorView.h"

#include <gtest/gtest.h>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

using namespace pellworth;

namespace {

// The symbol names written where the application shows them: the calls that take a symbol name
// and the sidebar's rows, as the sources spell them.
QSet<QString> namesInTheSources() {
  // Finds a name only where it is a literal first argument: iconImage(QStringLiteral("star.fill"))
  // yields star.fill, while iconImage(name) yields nothing. Names that travel through variables
  // have to be added by the test itself.
  static const QRegularExpression call(QStringLiteral(
      R"re((?:iconImage|setContent|selectCopyPane|symbolLabel|factLabel)\(\s*QStringLiteral\("([a-z0-9.]+)"\))re"));
  // Here the name is the second argument. The first may hold no comma or parenthesis, so a row
  // whose first argument is itself a call is not matched.
  static const QRegularExpression row(QStringLiteral(R"re(itemRow\([^,()]+,\s*QStringLiteral\("([a-z0-9.]+)"\))re"));
  static const QRegularExpression assigned(QStringLiteral(R"re(iconName = QStringLiteral\("([a-z0-9.]+)"\))re"));
  QSet<QString> names;
  for (const char* package : {"Classes", "SharedViews", "PellworthCore"}) {
    QDirIterator files(QStringLiteral(PELLWORTH_SOURCE_DIR "/") + QLatin1String(package), {QStringLiteral("*.cpp")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString path = files.next();
      // Test sources are left out, so a name that only a test uses does not count as in use.
      if (path.contains(QStringLiteral("/tests/"))) continue;
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QString text = QString::fromUtf8(file.readAll());
      for (const QRegularExpression* pattern : {&call, &row, &assigned}) {
        for (auto match = pattern->globalMatch(text); match.hasNext();) names.insert(match.next().captured(1));
      }
    }
  }
  return names;
}

// An icon can be non-null and still paint nothing, so the pixels decide: one with alpha above 0 is
// enough. An empty image skips both loops and gives false.
bool drawsSomething(const QIcon& icon) {
  const QImage image = icon.pixmap(24, 24).toImage();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) > 0) return true;
    }
  }
  return false;
}

// A desktop without an icon theme showed blank tiles and buttons: every symbol in use ships with
// the application.
TEST(Symbols, EveryNameInUseHasAnImageWithoutAnIconTheme) {
  // The icon theme belongs to the whole process, so it is saved here and put back at the end. The
  // checks in between are EXPECT and not ASSERT, because an early return would leave the later
  // tests without their theme.
  const QString theme = QIcon::themeName();
  const QStringList searchPaths = QIcon::themeSearchPaths();
  QIcon::setThemeSearchPaths({});
  QIcon::setThemeName(QStringLiteral("no-such-theme"));

  const QSet<QString> written = namesInTheSources();
  // Guards against a scan that matches nothing, which would let the loop below pass with hardly a
  // name tested. It counts the scanned names alone, before the other sources add theirs.
  EXPECT_GT(written.size(), 30) << "the source scan finds the names";
  QSet<QString> names = written;
  for (const QString& name : SmartCollectionEditorView::availableIcons()) names.insert(name);
  for (const ShapeFamily family : allCases<ShapeFamily>()) names.insert(systemImage(family));
  for (const SectionIcon section :
       {SectionIcon::collectionSets, SectionIcon::catalogSets, SectionIcon::minifigures, SectionIcon::parts})
    names.insert(iconName(section));
  for (const FilterDomain* domain : FilterDomainRegistry::allDomains()) names.insert(domain->icon());
  // Passed on through variables: the parts browser's form buttons and the part page's count boxes.
  for (const char* name : {"square.grid.2x2", "list.bullet", "shippingbox", "person.fill", "arrow.right.circle",
                           "plus.circle.fill", "heart.fill", "star.fill", "archivebox", "safari", "printer"})
    names.insert(QString::fromLatin1(name));
  for (const QString& name : names) {
    const QIcon icon = iconImage(name);
    EXPECT_TRUE(!icon.isNull() && drawsSomething(icon)) << name.toStdString();
  }

  QIcon::setThemeSearchPaths(searchPaths);
  QIcon::setThemeName(theme);
}

}  // namespace
