#include "PlatformStyle.h"
#include "RenderSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

using namespace pellworth;

namespace {

int differingPixels(const QImage& a, const QImage& b, int tolerance) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) count += !test::near(a.pixelColor(x, y), b.pixelColor(x, y), tolerance);
  return count;
}

// A list's scroll bar at `ratio` device pixels per point, in `style`, scrolled part way; repainted
// whole or, as a scrolled view is, within a region of more than one rectangle.
QImage drawnScrollBar(QStyle& style, Qt::Orientation orientation, qreal ratio, const QRegion& repainted) {
  QScrollBar bar(orientation);
  bar.setStyle(&style);
  bar.setRange(0, 1000);
  bar.setPageStep(120);
  bar.setValue(400);
  bar.resize(orientation == Qt::Vertical ? QSize(15, 640) : QSize(640, 15));
  QImage image((QSizeF(bar.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  bar.render(&image, QPoint(), repainted.isEmpty() ? QRegion(bar.rect()) : repainted);
  return image;
}

// Every list's scroll bar is repainted as it scrolls. Its groove, a fill as tall as the list, was
// blended on Qt's thread pool while the painting thread waited; in bands it is blended while
// painting, and looks as the desktop's style draws it.
TEST(PlatformStyle, DrawsTallScrollBarsWithoutQtsPoolAsTheBaseStyleDoes) {
  const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
  PlatformStyle banded(QStyleFactory::create(QStringLiteral("Fusion")));
  for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
    for (const qreal ratio : {1.0, 1.25, 2.0}) {
      const QRegion part = orientation == Qt::Vertical ? QRegion(0, 0, 15, 300) + QRegion(0, 300, 8, 340)
                                                       : QRegion(0, 0, 300, 15) + QRegion(300, 0, 340, 8);
      for (const QRegion& repainted : {QRegion(), part}) {
        const QString label = QStringLiteral("%1, ratio %2, %3")
                                  .arg(orientation == Qt::Vertical ? "vertical" : "horizontal")
                                  .arg(ratio)
                                  .arg(repainted.isEmpty() ? "whole" : "in a region");
        const QImage expected = drawnScrollBar(*plain, orientation, ratio, repainted);
        QImage drawn;
        EXPECT_TRUE(test::paintsWithoutQtsPool([&] { drawn = drawnScrollBar(banded, orientation, ratio, repainted); }))
            << label.toStdString();
        // The same picture, but for rounding where an antialiased edge crosses from band to band.
        EXPECT_EQ(differingPixels(drawn, expected, 24), 0) << label.toStdString();
        EXPECT_LE(differingPixels(drawn, expected, 0), 8) << label.toStdString();
      }
    }
  }
}

// Which way the sort arrow of a header in `style` points: the arrow is what the indicator adds to
// the header's end (the title moves aside for it), and its wide end is where it comes from.
Qt::ArrowType sortArrow(QStyle& style, Qt::SortOrder order) {
  QStandardItemModel model(0, 1);
  model.setHorizontalHeaderLabels({QStringLiteral("Year")});
  QHeaderView header(Qt::Horizontal);
  header.setStyle(&style);
  header.setModel(&model);
  header.resize(120, 28);
  header.resizeSection(0, 120);
  const auto drawn = [&] {
    QImage image(header.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    header.render(&image);
    return image;
  };
  header.setSortIndicatorShown(false);
  const QImage without = drawn();
  header.setSortIndicatorShown(true);
  header.setSortIndicator(0, order);
  const QImage with = drawn();
  QList<int> widths;  // of the arrow's rows, top to bottom
  for (int y = 0; y < with.height(); ++y) {
    int width = 0;
    for (int x = with.width() - 30; x < with.width(); ++x)
      width += !test::near(with.pixelColor(x, y), without.pixelColor(x, y), 40);
    if (width > 0) widths.append(width);
  }
  if (widths.size() < 2 || widths.first() == widths.last()) return Qt::NoArrow;
  return widths.first() > widths.last() ? Qt::DownArrow : Qt::UpArrow;
}

// A header's sort arrow shows the direction of the values: newest first points down.
TEST(PlatformStyle, SortArrowsPointTheWayTheValuesGo) {
  for (const char* base : {"Fusion", "Windows"}) {
    PlatformStyle style(QStyleFactory::create(QString::fromLatin1(base)));
    EXPECT_EQ(sortArrow(style, Qt::DescendingOrder), Qt::DownArrow) << base;
    EXPECT_EQ(sortArrow(style, Qt::AscendingOrder), Qt::UpArrow) << base;
  }
}

// A standard icon is made once, and is the base style's own either way round: a back arrow read
// right to left points the other way.
TEST(PlatformStyle, MakesEachStandardIconOnceAsTheBaseStyleDoes) {
  const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
  PlatformStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
  for (const QStyle::StandardPixmap icon : {QStyle::SP_ArrowBack, QStyle::SP_ArrowForward,
                                            QStyle::SP_FileDialogToParent, QStyle::SP_MessageBoxInformation}) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
      QStyleOption option;
      option.direction = direction;
      const QIcon made = style.standardIcon(icon, &option);
      const std::string label = std::to_string(int(icon)) + (direction == Qt::RightToLeft ? ", right to left" : "");
      EXPECT_EQ(style.standardIcon(icon, &option).cacheKey(), made.cacheKey()) << label;
      EXPECT_EQ(made.pixmap(32).toImage(), plain->standardIcon(icon, &option).pixmap(32).toImage()) << label;
    }
  }
}

// Counts the events of one kind that reach a widget.
class EventCounter : public QObject {
 public:
  EventCounter(QWidget* watched, QEvent::Type type) : type_(type) { watched->installEventFilter(this); }
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) ++count;
    return false;
  }

 private:
  QEvent::Type type_;
};

// A list whose selection looks the same in an active and an inactive window is not repainted as
// another window takes the keyboard and gives it back; one whose selection turns grey is. A widget
// shown on the list still hears of it.
TEST(PlatformStyle, AListRepaintsAsItsWindowIsActivatedOnlyWhenItsColoursChange) {
  PlatformStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
  struct Case {
    const char* label;
    bool inactiveSelectionGrey;
    bool editorShown;
    std::optional<bool> listRepainted;
  };
  for (const Case& c : {Case{"same colours", false, false, false}, Case{"grey when inactive", true, false, true},
                        Case{"same colours, an editor shown on the list", false, true, std::nullopt}}) {
    QStandardItemModel model;
    for (const char* name : {"Castle", "Space", "Town"}) model.appendRow(new QStandardItem(QString::fromLatin1(name)));
    QWidget window;
    // The keyboard is in another field: the list with the keyboard repaints as it loses it.
    auto* field = new QLineEdit(&window);
    auto* list = new QListView(&window);
    list->setStyle(&style);
    QPalette palette = style.standardPalette();
    if (c.inactiveSelectionGrey) palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::lightGray);
    list->setPalette(palette);
    list->setModel(&model);
    list->selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);
    if (c.editorShown) list->openPersistentEditor(model.index(0, 0));
    list->setGeometry(0, 30, 200, 120);
    window.resize(200, 150);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << c.label;
    field->setFocus();
    QTest::qWait(20);
    EventCounter paints(list->viewport(), QEvent::Paint);
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    ASSERT_EQ(editor != nullptr, c.editorShown) << c.label;
    std::optional<EventCounter> editorHeard;
    if (editor) editorHeard.emplace(editor, QEvent::WindowDeactivate);

    QWidget other;
    other.resize(100, 50);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other)) << c.label;
    QTest::qWait(20);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << c.label;
    QTest::qWait(20);

    if (c.listRepainted) {
      EXPECT_EQ(paints.count > 0, *c.listRepainted) << c.label << ": " << paints.count << " paints";
    }
    if (editorHeard) {
      EXPECT_EQ(editorHeard->count, 1) << c.label;
    }
  }
}

// The style a user chose (with -style or QT_STYLE_OVERRIDE) stays the one that draws.
TEST(PlatformStyle, IsInstalledOverTheStyleTheApplicationHas) {
  const QString saved = QApplication::style()->name();
  QApplication::setStyle(QStringLiteral("Windows"));
  installPlatformStyle();
  const auto* installed = qobject_cast<const QProxyStyle*>(QApplication::style());
  ASSERT_NE(installed, nullptr);
  EXPECT_EQ(installed->baseStyle()->name().toLower(), QStringLiteral("windows"));
  QApplication::setStyle(saved);
}

}  // namespace
