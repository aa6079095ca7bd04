#include "PixelCount.h"
#include "TimeBounds.h"
#include "Views/Sets/SetListTable.h"
#include "Views/Sets/SetTableCellDelegate.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <functional>
#include <tuple>

using namespace pellworth;

namespace {

constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kConditionRole = Qt::UserRole + 2;

// Rows keyed by a text: picture (fixed 50), number (sorts), name (sorts), theme (does not sort).
QList<SetListTable::Column> fourColumns() {
  return {{50, 50, true, false}, {70, 90, false, true}, {150, 250, false, true}, {80, 120, false, false}};
}

void addRow(QStandardItemModel& model, const QString& key) {
  QList<QStandardItem*> cells;
  for (int column = 0; column < 4; ++column) {
    auto* cell = new QStandardItem(key);
    cell->setData(key, kKeyRole);
    cells.append(cell);
  }
  model.appendRow(cells);
}

void clickHeader(QTableView& table, int section) {
  QHeaderView* header = table.horizontalHeader();
  const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

struct ShownTable {
  ShownTable() : table(&model, fourColumns(), kKeyRole) {
    for (const char* key : {"a", "b", "c"}) addRow(model, QString::fromLatin1(key));
    table.resize(600, 300);
    table.show();
  }
  QStandardItemModel model;
  SetListTable table;
};

// `delegate` painting the cell of `index` at `rect` of a white picture of `size`, enabled and active,
// its option set up further by `setUp`.
QImage paintedOnWhite(const QAbstractItemDelegate& delegate, const QModelIndex& index, QSize size, QRect rect,
                      const std::function<void(QStyleOptionViewItem&)>& setUp) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  QStyleOptionViewItem option;
  option.rect = rect;
  option.state = QStyle::State_Enabled | QStyle::State_Active;
  setUp(option);
  delegate.paint(&painter, option, index);
  painter.end();
  return image;
}

}  // namespace

TEST(SetListTable, HeaderShowsOnlyTheModelsSortAndReportsSortableClicks) {
  ShownTable shown;
  SetListTable& table = shown.table;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
  QHeaderView* header = table.horizontalHeader();
  QSignalSpy clicked(&table, &SetListTable::sortableHeaderClicked);

  EXPECT_FALSE(header->isSortIndicatorShown());
  table.setSortIndicator(std::pair{2, Qt::AscendingOrder});
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorSection(), 2);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

  // Columns that do not sort: no request, and the indicator stays on the model's column.
  for (const int section : {0, 3}) {
    clickHeader(table, section);
    EXPECT_EQ(header->sortIndicatorSection(), 2) << section;
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder) << section;
  }
  EXPECT_EQ(clicked.size(), 0);

  // Even the sorted column's own click leaves the indicator to the model.
  clickHeader(table, 2);
  ASSERT_EQ(clicked.size(), 1);
  EXPECT_EQ(clicked[0][0].toInt(), 2);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  clickHeader(table, 1);
  ASSERT_EQ(clicked.size(), 2);
  EXPECT_EQ(clicked[1][0].toInt(), 1);
  EXPECT_EQ(header->sortIndicatorSection(), 2);

  table.setSortIndicator(std::pair{1, Qt::DescendingOrder});
  EXPECT_EQ(header->sortIndicatorSection(), 1);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  // Rows re-sorted by the model keep the indicator.
  shown.model.sort(2);
  EXPECT_EQ(header->sortIndicatorSection(), 1);
  table.setSortIndicator(std::nullopt);
  EXPECT_FALSE(header->isSortIndicatorShown());
}

namespace {

// Rows as the catalog has them: a long set number, a long name and a long theme.
struct NamedTable {
  NamedTable() : table(&model, namedColumns(), kKeyRole) {
    for (const auto& [number, name, theme] :
         {std::tuple{"978183725-1", "Millennium Falcon", "Ultimate Collector Series Exclusives"},
          std::tuple{"10179-1", "Death Star", "Star Wars"}}) {
      QList<QStandardItem*> cells{new QStandardItem, new QStandardItem(QString::fromLatin1(number)),
                                  new QStandardItem(QString::fromLatin1(name)),
                                  new QStandardItem(QString::fromLatin1(theme))};
      cells.first()->setData(QString::fromLatin1(number), kKeyRole);
      model.appendRow(cells);
    }
    model.setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Set"), QStringLiteral("Name"), QStringLiteral("Theme")});
    table.show();
  }
  // Picture (fixed 50), number, name and theme, the last two eliding.
  static QList<SetListTable::Column> namedColumns() {
    return {{50, 50, true, false}, {70, 90, false, true}, {150, 250, false, true, true}, {80, 120, false, false, true}};
  }
  void setRoom(int room) {
    table.resize(room + table.width() - table.viewport()->width(), 300);
    QCoreApplication::processEvents();
  }
  int width(int section) const { return table.horizontalHeader()->sectionSize(section); }
  int content(int section) const {
    return std::max(table.horizontalHeader()->sectionSizeHint(section),
                    static_cast<const QAbstractItemView&>(table).sizeHintForColumn(section));
  }
  QStandardItemModel model;
  SetListTable table;
};

}  // namespace

// A column of numbers is as wide as its longest number at any table width; the names and themes
// take what is left, the wider giving way first, down to their minimums; a wide table gives its
// spare room to the name.
TEST(SetListTable, ColumnsTakeTheirContentsWidthAndOnlyNamesElide) {
  NamedTable shown;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.table));
  const int number = shown.content(1);
  const int name = std::max(shown.content(2), 150);
  const int theme = std::max(shown.content(3), 80);
  ASSERT_GT(number, 70);  // the long set number needs more than the column's minimum
  ASSERT_GT(theme, name);

  shown.setRoom(50 + number + name + theme + 100);
  EXPECT_EQ(shown.width(0), 50);
  EXPECT_EQ(shown.width(1), number);
  EXPECT_EQ(shown.width(2), name + 100);
  EXPECT_EQ(shown.width(3), theme);
  EXPECT_FALSE(shown.table.horizontalScrollBar()->isVisible());

  // Short of room: the theme, with more to give than the name, gives way first.
  shown.setRoom(50 + number + name + theme - 20);
  EXPECT_EQ(shown.width(1), number);
  EXPECT_EQ(shown.width(2), name);
  EXPECT_EQ(shown.width(3), theme - 20);

  // Down to their minimums, and the number keeps its width still.
  shown.setRoom(50 + number + 150 + 80);
  EXPECT_EQ(shown.width(1), number);
  EXPECT_EQ(shown.width(2), 150);
  EXPECT_EQ(shown.width(3), 80);
  shown.setRoom(200);
  EXPECT_EQ(shown.width(1), number);
  EXPECT_EQ(shown.width(2), 150);
  EXPECT_EQ(shown.width(3), 80);

  // Once the user sizes a column, the widths are theirs.
  shown.table.horizontalHeader()->resizeSection(2, 300);
  shown.setRoom(900);
  EXPECT_EQ(shown.width(2), 300);
  EXPECT_EQ(shown.width(3), 80);
  // The user cannot make a column narrower than its minimum.
  shown.table.horizontalHeader()->resizeSection(2, 100);
  EXPECT_EQ(shown.width(2), 150);
  shown.table.horizontalHeader()->resizeSection(0, 80);
  EXPECT_EQ(shown.width(0), 50);
}

namespace {

// The collection table's shape: picture, number, name, then a theme, a year and a date that give
// way, the last first.
struct WideTable {
  WideTable() : table(&model, columns(), kKeyRole) {
    for (const auto& [number, name, theme, year, added] :
         {std::tuple{"75192", "Millennium Falcon", "Ultimate Collector Series", "2017", "11 Dec 2026"},
          std::tuple{"6000", "Police Station", "Police", "2015", "24 Nov 2026"}}) {
      QList<QStandardItem*> cells{new QStandardItem,
                                  new QStandardItem(QString::fromLatin1(number)),
                                  new QStandardItem(QString::fromLatin1(name)),
                                  new QStandardItem(QString::fromLatin1(theme)),
                                  new QStandardItem(QString::fromLatin1(year)),
                                  new QStandardItem(QString::fromLatin1(added))};
      cells.first()->setData(QString::fromLatin1(number), kKeyRole);
      model.appendRow(cells);
    }
    // The year's title is wider than its cells: a column shown again is as wide as its title.
    model.setHorizontalHeaderLabels({QString(), QStringLiteral("Set"), QStringLiteral("Name"), QStringLiteral("Theme"),
                                     QStringLiteral("Year of release"), QStringLiteral("Added")});
    table.show();
  }
  static QList<SetListTable::Column> columns() {
    return {{50, 50, true, false},
            {70, 90, false, true},
            {150, 250, false, true, true},
            {80, 120, false, false, true, true},
            {50, 60, false, true, false, true},
            {80, 100, false, true, false, true}};
  }
  void setRoom(int room) {
    table.resize(room + table.width() - table.viewport()->width(), 300);
    QCoreApplication::processEvents();
  }
  int width(int section) const { return table.horizontalHeader()->sectionSize(section); }
  bool hidden(int section) const { return table.horizontalHeader()->isSectionHidden(section); }
  int content(int section) const {
    return std::max(table.horizontalHeader()->sectionSizeHint(section),
                    static_cast<const QAbstractItemView&>(table).sizeHintForColumn(section));
  }
  // The width the shown columns take together.
  int shownWidth() const { return table.horizontalHeader()->length(); }
  QStandardItemModel model;
  SetListTable table;
};

}  // namespace

// Where the names at their minimums leave no room for every column, the last columns that give
// way are hidden and the name takes what they leave; the short columns shown keep their content's
// width, and nothing reaches past the table's edge. With the room back, so are they.
TEST(SetListTable, TrailingColumnsGiveWayBeforeAShortColumnIsCut) {
  WideTable shown;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.table));
  shown.setRoom(2000);  // every column shown, to measure
  const int number = shown.content(1);
  const int year = shown.content(4);
  const int added = shown.content(5);
  const int names = 50 + number + 150 + 80;  // the picture, the number and the names at their minimums

  struct Case {
    int room;
    QList<bool> hidden;  // theme, year, added
  };
  for (const Case& c : {
           Case{names + year + added + 400, {false, false, false}},
           Case{names + year + added, {false, false, false}},
           Case{names + year + added - 1, {false, false, true}},
           Case{names + year, {false, false, true}},
           Case{names + year - 1, {false, true, true}},
           Case{names - 1, {true, true, true}},
           Case{names + year + added + 400, {false, false, false}},
       }) {
    SCOPED_TRACE(c.room);
    shown.setRoom(c.room);
    EXPECT_EQ(QList<bool>({shown.hidden(3), shown.hidden(4), shown.hidden(5)}), c.hidden);
    EXPECT_EQ(shown.width(1), number);
    if (!shown.hidden(4)) {
      EXPECT_EQ(shown.width(4), year);
    }
    if (!shown.hidden(5)) {
      EXPECT_EQ(shown.width(5), added);
    }
    EXPECT_GE(shown.width(2), 150);
    EXPECT_EQ(shown.shownWidth(), c.room);
    EXPECT_FALSE(shown.table.horizontalScrollBar()->isVisible());
  }

  // Rows that come back in another order keep the columns fitted: the header hides the hidden
  // columns again, which is no sizing by the user.
  shown.setRoom(names + year - 1);
  shown.model.sort(2);
  QCoreApplication::processEvents();
  EXPECT_TRUE(shown.hidden(4));
  EXPECT_TRUE(shown.hidden(5));
  shown.setRoom(names + year + added);
  EXPECT_FALSE(shown.hidden(5));
  EXPECT_EQ(shown.width(5), added);

  // Once the user sizes a column, the widths are theirs, and the hidden columns come back.
  shown.setRoom(names - 1);
  shown.table.horizontalHeader()->resizeSection(2, 200);
  for (const int section : {3, 4, 5}) EXPECT_FALSE(shown.hidden(section)) << section;
  EXPECT_EQ(shown.width(2), 200);
}

// Only the sorted column's title makes room for the sort indicator: Qt leaves that room beside every
// title, and columns whose titles are wider than their values took it from the names (the
// collection table's year, pieces, condition and value, 80 points in all).
TEST(SetListTable, OnlyTheSortedColumnsTitleMakesRoomForTheSortIndicator) {
  ShownTable shown;
  shown.model.setHorizontalHeaderLabels(
      {QString(), QStringLiteral("A number's long title"), QStringLiteral("Name"), QStringLiteral("Theme")});
  SetListTable& table = shown.table;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
  const auto sortBy = [&](std::optional<int> section) {
    table.setSortIndicator(section ? SetListTable::SortIndicator{{*section, Qt::AscendingOrder}} : std::nullopt);
    QCoreApplication::processEvents();
    return table.horizontalHeader()->sectionSize(1);
  };
  const int unsorted = sortBy(std::nullopt);
  EXPECT_EQ(sortBy(2), unsorted);
  EXPECT_GT(sortBy(1), unsorted);
  EXPECT_EQ(sortBy(2), unsorted);
}

// Rows that arrive later (a load that finishes after the table is shown) and data that changes in a
// row (the owned mark, a price), shown or hidden, size the columns again.
TEST(SetListTable, NewRowsAndNewDataResizeTheColumnsToTheirContent) {
  NamedTable shown;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.table));
  shown.setRoom(1000);
  const int before = shown.width(1);
  QList<QStandardItem*> cells{new QStandardItem, new QStandardItem(QStringLiteral("SDCC2019-1-extra-long")),
                              new QStandardItem(QStringLiteral("x")), new QStandardItem(QStringLiteral("y"))};
  shown.model.appendRow(cells);
  QCoreApplication::processEvents();
  EXPECT_GT(shown.width(1), before);
  EXPECT_EQ(shown.width(1), shown.content(1));

  const int longer = shown.width(1);
  shown.model.item(0, 1)->setText(QStringLiteral("SDCC2019-1-extra-long-and-longer"));
  QCoreApplication::processEvents();
  EXPECT_GT(shown.width(1), longer);
  EXPECT_EQ(shown.width(1), shown.content(1));

  // Data that changed while the table was hidden is measured when it shows again.
  const int longest = shown.width(1);
  shown.table.hide();
  shown.model.item(1, 1)->setText(QStringLiteral("SDCC2019-1-extra-long-and-longer-still"));
  shown.table.show();
  QCoreApplication::processEvents();
  EXPECT_GT(shown.width(1), longest);
  EXPECT_EQ(shown.width(1), shown.content(1));
}

// Columns are measured over the rows in view: rows scrolled into view widen a column that does not
// elide to hold what they show ("4504-2" read "450…" below rows of shorter numbers).
TEST(SetListTable, RowsScrolledIntoViewAreNotCut) {
  NamedTable shown;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.table));
  for (int row = 0; row < 60; ++row) {
    const QString number = row == 59 ? QStringLiteral("SDCC2019-1-extra-long") : QString::number(row);
    QList<QStandardItem*> cells{new QStandardItem, new QStandardItem(number), new QStandardItem(QStringLiteral("x")),
                                new QStandardItem(QStringLiteral("y"))};
    cells.first()->setData(number, kKeyRole);
    shown.model.appendRow(cells);
  }
  shown.setRoom(1000);
  QCoreApplication::processEvents();
  const int before = shown.width(1);
  shown.table.verticalScrollBar()->setValue(shown.table.verticalScrollBar()->maximum());
  for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
  EXPECT_GT(shown.width(1), before);
  EXPECT_GE(shown.width(1), shown.content(1));
}

TEST(SetListTable, SelectionIsAnnouncedOnlyWhenTheUserChangesIt) {
  ShownTable shown;
  SetListTable& table = shown.table;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
  QSignalSpy announced(&table, &SetListTable::selectedKeyChanged);

  table.setSelectedKey(QStringLiteral("a"));
  EXPECT_EQ(table.selectedKey().toString(), QStringLiteral("a"));
  EXPECT_EQ(announced.size(), 0);

  QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(shown.model.index(1, 2)).center());
  ASSERT_EQ(announced.size(), 1);
  EXPECT_EQ(announced[0][0].toString(), QStringLiteral("b"));

  // A key without a row clears the highlight, quietly.
  table.setSelectedKey(QStringLiteral("zzz"));
  EXPECT_FALSE(table.selectedKey().isValid());
  EXPECT_EQ(announced.size(), 1);

  // Rows coming back in another order: the key finds its row again.
  table.setSelectedKey(QStringLiteral("c"));
  shown.model.sort(0, Qt::DescendingOrder);
  table.setSelectedKey(QStringLiteral("c"));
  EXPECT_EQ(table.selectionModel()->selectedRows().value(0).row(), 0);
  EXPECT_EQ(announced.size(), 1);

  table.clearSelection();
  ASSERT_EQ(announced.size(), 2);
  EXPECT_FALSE(announced[1][0].isValid());
}

TEST(SetTableCellDelegate, ConditionBadgeOnlyForNewAndUsed) {
  QStandardItemModel model(3, 1);
  model.setData(model.index(0, 0), QStringLiteral("new"), kConditionRole);
  model.setData(model.index(1, 0), QStringLiteral("used"), kConditionRole);
  model.setData(model.index(2, 0), QStringLiteral("-"));
  model.setData(model.index(2, 0), QStringLiteral("mint"), kConditionRole);
  SetTableCellDelegate delegate({{}, 0, kConditionRole});
  const auto cell = [&](int row) { return test::paintedCell(delegate, model.index(row, 0), {100, 30}); };
  const auto blue = [](const QColor& c) { return c.blue() > c.red() + 60; };
  EXPECT_GT(test::countPixels(cell(0), test::isGreen), 5);
  EXPECT_GT(test::countPixels(cell(1), blue), 5);
  EXPECT_EQ(test::countPixels(cell(2), test::isGreen) + test::countPixels(cell(2), blue), 0);
}

// A selected row outlines its badge in the row's own selection text colour, and a badge already
// drawn is drawn anew in the application's colours once they change (light and dark).
TEST(SetTableCellDelegate, ConditionBadgeFollowsTheRowsSelectionAndTheApplicationsColours) {
  QStandardItemModel model(1, 1);
  model.setData(model.index(0, 0), QStringLiteral("used"), kConditionRole);
  SetTableCellDelegate delegate({{}, 0, kConditionRole});
  const auto paint = [&](bool selected) {
    QImage image(QSize(100, 30), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    if (selected) option.state |= QStyle::State_Selected;
    option.palette.setColor(QPalette::Highlight, Qt::white);
    option.palette.setColor(QPalette::HighlightedText, Qt::red);
    delegate.paint(&painter, option, model.index(0, 0));
    painter.end();
    return image;
  };
  const auto red = [](const QColor& c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
  EXPECT_GT(test::countPixels(paint(true), red), 5);
  EXPECT_EQ(test::countPixels(paint(false), red), 0);

  const QPalette light = QApplication::palette();
  const QImage onLight = paint(false);
  QPalette dark = light;
  dark.setColor(QPalette::Window, QColor(30, 30, 30));
  dark.setColor(QPalette::Base, QColor(20, 20, 20));
  dark.setColor(QPalette::WindowText, Qt::white);
  QApplication::setPalette(dark);
  const QImage onDark = paint(false);
  QApplication::setPalette(light);
  EXPECT_NE(onLight, onDark);
  EXPECT_EQ(paint(false), onLight);
}

// A text cell draws its text in the palette's text colour, the highlighted one when selected, on
// one line cut short with an ellipsis to its cell.
TEST(SetTableCellDelegate, TextTakesTheStatesColourAndStaysInsideItsCell) {
  QStandardItemModel model(1, 1);
  model.setData(model.index(0, 0), QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"));
  SetTableCellDelegate delegate({});
  const auto red = [](const QColor& c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
  const auto blue = [](const QColor& c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; };
  for (const auto& [selected, elide] : {std::pair(false, Qt::ElideRight), std::pair(true, Qt::ElideRight),
                                        std::pair(false, Qt::ElideMiddle), std::pair(true, Qt::ElideMiddle)}) {
    SCOPED_TRACE(testing::Message() << selected << " " << elide);
    const QImage image =
        paintedOnWhite(delegate, model.index(0, 0), {200, 30}, {0, 0, 100, 30}, [&](QStyleOptionViewItem& option) {
          option.textElideMode = elide;
          if (selected) option.state |= QStyle::State_Selected;
          option.palette.setColor(QPalette::Text, Qt::red);
          option.palette.setColor(QPalette::HighlightedText, Qt::blue);
          option.palette.setColor(QPalette::Highlight, Qt::white);
        });
    EXPECT_GT(test::countPixels(image, selected ? blue : red), 5);
    EXPECT_EQ(test::countPixels(image, selected ? red : blue), 0);
    EXPECT_EQ(test::countPixels(
                  image, [](const QColor& c) { return c != Qt::white; }, QRect(100, 0, 100, 30)),
              0);
  }
}

// A cell with the focus keeps the style's whole item (its focus frame), as the style's own delegate
// draws it, selected or not.
TEST(SetTableCellDelegate, AFocusedCellIsDrawnAsTheStyleDrawsIt) {
  QStandardItemModel model(1, 1);
  model.setData(model.index(0, 0), QString());
  SetTableCellDelegate delegate({});
  const QStyledItemDelegate plain;
  for (const bool selected : {false, true}) {
    SCOPED_TRACE(selected);
    const auto focused = [&](QStyleOptionViewItem& option) {
      option.state |= QStyle::State_HasFocus;
      if (selected) option.state |= QStyle::State_Selected;
    };
    EXPECT_EQ(paintedOnWhite(delegate, model.index(0, 0), {160, 40}, {10, 5, 140, 30}, focused),
              paintedOnWhite(plain, model.index(0, 0), {160, 40}, {10, 5, 140, 30}, focused));
  }
}

// A text cell places its text where the style's own delegate does, for each alignment, and draws
// it again (from what it laid out the first time) in the same place.
TEST(SetTableCellDelegate, TextStandsWhereTheStylePutsIt) {
  QStandardItemModel model(1, 1);
  model.setData(model.index(0, 0), QStringLiteral("75192-1"));
  SetTableCellDelegate delegate({});
  const QStyledItemDelegate plain;
  const auto inkBox = [&](const QAbstractItemDelegate& painting, Qt::Alignment alignment) {
    model.setData(model.index(0, 0), int(alignment), Qt::TextAlignmentRole);
    const QImage image =
        paintedOnWhite(painting, model.index(0, 0), {160, 40}, {10, 5, 140, 30},
                       [](QStyleOptionViewItem& option) { option.palette.setColor(QPalette::Text, Qt::black); });
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
      }
    }
    return box;
  };
  const Qt::Alignment alignments[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                                      Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignTop,
                                      Qt::AlignRight | Qt::AlignBottom};
  for (const Qt::Alignment alignment : alignments) {
    SCOPED_TRACE(int(alignment));
    const QRect expected = inkBox(plain, alignment);
    ASSERT_FALSE(expected.isEmpty());
    for (int drawn = 0; drawn < 2; ++drawn) {
      const QRect box = inkBox(delegate, alignment);
      EXPECT_LE(std::abs(box.left() - expected.left()), 1) << box.left() << " " << expected.left();
      EXPECT_LE(std::abs(box.right() - expected.right()), 1) << box.right() << " " << expected.right();
      EXPECT_LE(std::abs(box.top() - expected.top()), 1) << box.top() << " " << expected.top();
      EXPECT_LE(std::abs(box.bottom() - expected.bottom()), 1) << box.bottom() << " " << expected.bottom();
    }
  }
}

TEST(SetTableCellDelegate, TrailingMarkFollowsTheText) {
  QStandardItemModel model(2, 1);
  model.setData(model.index(0, 0), QStringLiteral("Falcon"));
  model.setData(model.index(1, 0), QStringLiteral("Falcon"));
  SetTableCellDelegate delegate(
      {[](const QModelIndex& index) { return index.row() == 0 ? TrailingMark::favoriteStar : TrailingMark::none; }, -1,
       -1});
  const auto cell = [&](int row) { return test::paintedCell(delegate, model.index(row, 0), {200, 30}); };
  EXPECT_GT(test::countPixels(cell(0), test::isYellow), 5);
  EXPECT_EQ(test::countPixels(cell(1), test::isYellow), 0);
  // A column sized to its content leaves the mark its room beside the text.
  const QStyleOptionViewItem option;
  EXPECT_GE(delegate.sizeHint(option, model.index(0, 0)).width(),
            delegate.sizeHint(option, model.index(1, 0)).width() + QFontMetrics(option.font).height());
}

namespace {

// The application's font, a larger one and a bold one.
QList<QFont> cellFonts() {
  QFont large;
  large.setPointSize(large.pointSize() + 7);
  QFont bold;
  bold.setBold(true);
  return {QFont(), large, bold};
}

}  // namespace

// A text cell asks for what the style would measure for its text, in any font, and a cell the style
// draws (a wrapped or multi-line text, a model's own size) still asks the style.
TEST(SetTableCellDelegate, TextCellsMeasureAsTheStyleDoes) {
  const QStringList texts{QStringLiteral("0"),
                          QStringLiteral("75192"),
                          QStringLiteral("Millennium Falcon"),
                          QStringLiteral("King's Castle, Forestmen's River Fortress"),
                          QStringLiteral("1 234"),
                          QString::fromUtf8("Caf\u00e9 Corner \u2014 \u6a02\u9ad8"),
                          QStringLiteral("iiii"),
                          QStringLiteral("WWWW"),
                          QStringLiteral("two\nlines")};
  QStandardItemModel model(int(texts.size()), 1);
  for (int row = 0; row < texts.size(); ++row) model.setData(model.index(row, 0), texts[row]);
  SetTableCellDelegate delegate({});
  const QStyledItemDelegate plain;
  for (const QFont& font : cellFonts()) {
    QStyleOptionViewItem option;
    option.font = font;
    for (int row = 0; row < texts.size(); ++row) {
      SCOPED_TRACE(texts[row].toStdString() + " in " + font.toString().toStdString());
      EXPECT_EQ(delegate.sizeHint(option, model.index(row, 0)), plain.sizeHint(option, model.index(row, 0)));
    }
  }
  model.setData(model.index(0, 0), QSize(300, 40), Qt::SizeHintRole);
  EXPECT_EQ(delegate.sizeHint(QStyleOptionViewItem(), model.index(0, 0)), QSize(300, 40));
}

namespace {

// Counts the cells the table measures and keeps the width of the number column each time one of
// its cells is drawn.
class WatchingDelegate : public SetTableCellDelegate {
 public:
  explicit WatchingDelegate(QTableView& table) : SetTableCellDelegate({}, &table), table_(table) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    ++measured;
    return SetTableCellDelegate::sizeHint(option, index);
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() == 1) drawnWidths.append(table_.horizontalHeader()->sectionSize(1));
    SetTableCellDelegate::paint(painter, option, index);
  }
  mutable int measured = 0;
  mutable QList<int> drawnWidths;

 private:
  const QTableView& table_;
};

}  // namespace

// Showing a place resets its rows, sizes and shows its table in one turn, and rows get their data
// in several steps: the rows in view are measured once for all of a turn's changes, and the rows
// are never drawn in columns fitted to what they held before.
TEST(SetListTable, ColumnsAreFittedOnceAfterATurnsChangesAndBeforeTheRowsAreDrawn) {
  NamedTable shown;
  auto* delegate = new WatchingDelegate(shown.table);
  shown.table.setItemDelegate(delegate);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.table));
  shown.setRoom(1000);

  delegate->measured = 0;
  shown.model.item(0, 2)->setText(QStringLiteral("Millennium Falcon, Ultimate"));
  QCoreApplication::processEvents();
  const int oneFit = delegate->measured;
  ASSERT_GT(oneFit, 0);

  delegate->measured = 0;
  delegate->drawnWidths.clear();
  shown.model.item(0, 1)->setText(QStringLiteral("SDCC2019-1-extra-long"));
  shown.model.item(1, 3)->setText(QStringLiteral("Star Wars Episode IV"));
  shown.model.sort(2);
  shown.table.resize(shown.table.width() + 40, shown.table.height());
  QCoreApplication::processEvents();
  EXPECT_EQ(delegate->measured, oneFit);
  EXPECT_EQ(shown.width(1), shown.content(1));
  ASSERT_TRUE(test::waitFor([&] { return !delegate->drawnWidths.isEmpty(); }));
  for (const int drawn : delegate->drawnWidths) EXPECT_EQ(drawn, shown.content(1));

  // Drawn before the turn ends (the window painted at once): the columns are fitted first.
  delegate->drawnWidths.clear();
  shown.model.item(1, 1)->setText(QStringLiteral("SDCC2019-1-extra-long-and-longer"));
  shown.table.viewport()->repaint();
  ASSERT_FALSE(delegate->drawnWidths.isEmpty());
  EXPECT_EQ(delegate->drawnWidths.first(), shown.content(1));
  delegate->measured = 0;
  QCoreApplication::processEvents();
  EXPECT_EQ(delegate->measured, 0);  // nothing left to fit

  // Shown again with other rows and at another size (another place, then back): fitted once.
  shown.table.hide();
  shown.model.item(0, 1)->setText(QStringLiteral("SDCC2019-1-extra-long-and-longer-still"));
  shown.table.resize(shown.table.width() - 40, shown.table.height());
  delegate->measured = 0;
  delegate->drawnWidths.clear();
  shown.table.show();
  ASSERT_TRUE(test::waitFor([&] { return !delegate->drawnWidths.isEmpty(); }));
  EXPECT_EQ(delegate->measured, oneFit);
  for (const int drawn : delegate->drawnWidths) EXPECT_EQ(drawn, shown.content(1));
  EXPECT_EQ(shown.width(1), shown.content(1));
}

namespace {

// The box of the pixels that are not white.
QRect inkBox(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y) != Qt::white) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

}  // namespace

// A text cell draws its text where the style would draw it, whole or cut short, in the cell's font
// of the moment: one delegate draws every table's cells, in several fonts and widths, each text
// drawn again from what it kept.
TEST(SetTableCellDelegate, TextIsDrawnWhereTheStyleDrawsItInTheCellsFont) {
  QStandardItemModel model(2, 1);
  model.setData(model.index(0, 0), QStringLiteral("Millennium Falcon"));
  model.setData(model.index(1, 0), QStringLiteral("King's Castle, Forestmen's River Fortress"));
  SetTableCellDelegate delegate({});
  const QStyledItemDelegate style;
  const auto paint = [](const QAbstractItemDelegate& by, const QModelIndex& index, const QFont& font, int width) {
    QImage image(QSize(500, 36), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, 36);
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    option.font = font;
    option.fontMetrics = QFontMetrics(font);
    option.palette.setColor(QPalette::Text, Qt::black);
    by.paint(&painter, option, index);
    painter.end();
    return inkBox(image);
  };
  for (int round = 0; round < 2; ++round) {
    for (const QFont& font : cellFonts()) {
      for (const int width : {500, 120}) {
        for (const int row : {0, 1}) {
          SCOPED_TRACE(
              QStringLiteral("row %1 in %2 points wide, %3").arg(row).arg(width).arg(font.toString()).toStdString());
          const QRect drawn = paint(delegate, model.index(row, 0), font, width);
          const QRect expected = paint(style, model.index(row, 0), font, width);
          ASSERT_FALSE(expected.isEmpty());
          EXPECT_NEAR(drawn.left(), expected.left(), 1);
          EXPECT_LT(drawn.right(), width);
          // A text cut short may keep a letter more or less than the style's cut.
          const bool cut = expected.right() >= width - 12;
          EXPECT_NEAR(drawn.right(), expected.right(), cut ? QFontMetrics(font).horizontalAdvance(u'M') : 1);
          EXPECT_NEAR(drawn.top(), expected.top(), 1);
          EXPECT_NEAR(drawn.bottom(), expected.bottom(), 1);
        }
      }
    }
  }
}
