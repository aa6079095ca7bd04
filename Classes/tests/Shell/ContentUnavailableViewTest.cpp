#include "Views/Shell/ContentUnavailableView.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>

using namespace pellworth;

namespace {

QImage shownIcon(const ContentUnavailableView& view) {
  // The first label is the icon's.
  return view.findChildren<QLabel*>().first()->pixmap().toImage();
}

// The shell sets a placeholder's content on every switch; the icon it shows still follows the
// name it is given and the palette's text colour it is drawn in.
TEST(ContentUnavailableView, ShowsTheIconOfEachNameInThePalettesTextColour) {
  const QPalette original = QApplication::palette();
  ContentUnavailableView view;
  view.setContent(QStringLiteral("trash"), QStringLiteral("Empty"), {});
  const QImage trash = shownIcon(view);
  ASSERT_FALSE(trash.isNull());
  EXPECT_EQ(view.title(), QStringLiteral("Empty"));

  view.setContent(QStringLiteral("folder"), QStringLiteral("Themes"), {});
  const QImage folder = shownIcon(view);
  ASSERT_FALSE(folder.isNull());
  EXPECT_NE(folder, trash);
  view.setContent(QStringLiteral("trash"), QStringLiteral("Empty"), {});
  EXPECT_EQ(shownIcon(view), trash);

  // No name, or a name without an image, shows no icon.
  view.setContent({}, QStringLiteral("Nothing"), {});
  EXPECT_TRUE(shownIcon(view).isNull());
  view.setContent(QStringLiteral("trash"), QStringLiteral("Empty"), {});
  view.setContent(QStringLiteral("no.such.symbol"), QStringLiteral("Nothing"), {});
  EXPECT_TRUE(shownIcon(view).isNull());

  // A new text colour (light to dark) draws the same name anew.
  QPalette dark = original;
  dark.setColor(QPalette::Text, QColor(250, 250, 250));
  QApplication::setPalette(dark);
  view.setContent(QStringLiteral("trash"), QStringLiteral("Empty"), {});
  const QImage redrawn = shownIcon(view);
  QApplication::setPalette(original);
  ASSERT_FALSE(redrawn.isNull());
  EXPECT_NE(redrawn, trash);
}

}  // namespace
