/*
 * Tests the sidebar in two layers. buildSidebarSections() turns a SidebarContent into a tree of
 * rows and is checked as plain data. SidebarView shows such content and keeps its highlighted row
 * in step with the selected item of a SidebarViewModel; it is checked with clicks, key presses and
 * grabbed pixels. UserDefaults, kept in a temporary folder, carries the expanded groups from one
 * view to the next. The tests that compare pixels wait until the window is exposed, because
 * nothing reliable is painted earlier.
 */
#include "UserDefaults.h"
#include "ViewModels/Shell/SidebarRows.h"
#include "ViewModels/Shell/SidebarViewModel.h"
#include "Views/Shell/SidebarView.h"

#include <gtest/gtest.h>
#include <QColor>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <cstdlib>
#include <functional>

using namespace pellworth;
using Kind = SidebarItem::Kind;

namespace {

// Searches depth first, a row before its children, and returns the first match or null. The
// pointer leads into the caller's list, so it is good only while that list lives unchanged.
// Callers may pass a bare Kind, which converts to an item.
const SidebarRow* findRow(const QList<SidebarRow>& rows, const SidebarItem& item) {
  for (const SidebarRow& row : rows) {
    if (row.item == item) return &row;
    if (const SidebarRow* inside = findRow(row.children, item)) return inside;
  }
  return nullptr;
}

// The same pixels, but for the edges of glyphs: text drawn over a selection blends them a little
// differently by one path or the other; a shifted or cut name differs far more.
bool sameLook(const QImage& a, const QImage& b) {
  // Also keeps the loops below inside b, since they run over the size of a.
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y);
      const QColor q = b.pixelColor(x, y);
      // Each channel may differ by up to 32 of 255: red 200 against 232 passes, 200 against 233
      // does not. A single pixel beyond that makes the images differ. Alpha is not compared.
      if (std::abs(p.red() - q.red()) > 32 || std::abs(p.green() - q.green()) > 32 ||
          std::abs(p.blue() - q.blue()) > 32)
        return false;
    }
  }
  return true;
}

// One theme with a subtheme, one without, and two part categories: enough to tell nesting and
// order apart.
SidebarContent catalogContent() {
  SidebarContent content;
  content.themes = {{158, QStringLiteral("Star Wars"), {{18, QStringLiteral("Episode IV"), {}}}},
                    {1, QStringLiteral("Technic"), {}}};
  content.categories = {{11, QStringLiteral("Bricks")}, {14, QStringLiteral("Plates")}};
  return content;
}

TEST(SidebarRows, AnEmptyCollectionShowsZeroOnlyOnAllSets) {
  const QList<SidebarRow> sections = buildSidebarSections({});
  ASSERT_EQ(sections.size(), 4);
  const SidebarRow* allSets = findRow(sections, Kind::allSets);
  ASSERT_TRUE(allSets);
  EXPECT_TRUE(allSets->badgeShownAtZero);
  EXPECT_EQ(allSets->badge, 0);
  for (const Kind kind : {Kind::favorites, Kind::wishlist, Kind::trash, Kind::allMinifigs, Kind::minifigWishlist}) {
    EXPECT_FALSE(findRow(sections, kind)->badgeShownAtZero);
  }
  // This row is there only when something was newly added. The next test, with a count of 3, finds
  // it first in its section, so positions in the catalog section depend on the content.
  EXPECT_FALSE(findRow(sections, Kind::catalogRecentlyAdded));
  // The catalog groups exist without a catalog, empty.
  for (const Kind kind : {Kind::catalogAll, Kind::catalogMinifigs, Kind::catalogParts}) {
    ASSERT_TRUE(findRow(sections, kind));
    EXPECT_TRUE(findRow(sections, kind)->children.isEmpty());
  }
  // The row that asks for a new collection closes the fourth section even when there is no
  // collection to list.
  EXPECT_EQ(sections[3].children.last().type, SidebarRow::Type::newSmartCollection);
}

TEST(SidebarRows, CatalogGroupsCarryTheirOwnItemsForTheSameThemes) {
  SidebarContent content = catalogContent();
  content.newlyAddedCount = 3;
  const QList<SidebarRow> sections = buildSidebarSections(content);
  const QList<SidebarRow>& catalog = sections[2].children;
  ASSERT_EQ(catalog.size(), 5);
  EXPECT_EQ(catalog[0].item, SidebarItem(Kind::catalogRecentlyAdded));
  EXPECT_EQ(catalog[0].badge, 3);
  // Sets and minifigures list the same theme 158 but as different items, so each row can be found
  // and selected by itself.
  EXPECT_EQ(catalog[1].children[0].item, SidebarItem::catalogTheme(158, QStringLiteral("Star Wars")));
  EXPECT_EQ(catalog[1].children[0].children[0].item, SidebarItem::catalogTheme(18, QStringLiteral("Episode IV")));
  EXPECT_TRUE(catalog[1].children[1].children.isEmpty());
  EXPECT_EQ(catalog[2].children[0].item, SidebarItem::catalogMinifigTheme(158, QStringLiteral("Star Wars")));
  EXPECT_EQ(catalog[3].children[1].item, SidebarItem::catalogPartCategory(14, QStringLiteral("Plates")));
  EXPECT_EQ(catalog[4].item, SidebarItem(Kind::catalogAllThemes));
}

TEST(SidebarRows, SmartCollectionsWithoutIdAreLeftOutAndUnnamedOnesGetTheDefaultName) {
  SidebarContent content;
  const QUuid named = QUuid::createUuid();
  const QUuid unnamed = QUuid::createUuid();
  content.smartCollections = {{named, QStringLiteral("Castles"), QStringLiteral("folder")},
                              {QUuid(), QStringLiteral("Broken"), {}},
                              {unnamed, QString(), {}}};
  const QList<SidebarRow> sections = buildSidebarSections(content);
  const QList<SidebarRow>& rows = sections[3].children;
  // Two collections and the new-collection row: the entry with the null UUID is dropped, since its
  // item could not be told from another one without an id.
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].title, QStringLiteral("Castles"));
  // The default name goes into the title only. The item keeps the empty name, and because names
  // count in comparisons, it still equals an item made from the stored data.
  EXPECT_EQ(rows[1].item, SidebarItem::smartCollection(unnamed, QString()));
  EXPECT_NE(rows[1].title, QString());
}

class SidebarViewTest : public testing::Test {
 protected:
  // Must stay above defaults_, whose file path is taken from it; the folder is then also removed
  // last. Each test gets a fixture of its own, so no expanded state passes from one test to
  // another.
  QTemporaryDir dir_;
  UserDefaults defaults_{dir_.filePath(QStringLiteral("UserDefaults.json"))};
};

TEST_F(SidebarViewTest, SelectionFollowsTheModelBothWays) {
  SidebarViewModel model(defaults_, {});
  SidebarView view(&model, defaults_, nullptr);
  view.setContent(catalogContent());
  view.show();
  EXPECT_EQ(view.list()->currentIndex(), view.indexOf(Kind::allSets));

  model.setSelectedItem(SidebarItem(Kind::trash));
  EXPECT_EQ(view.list()->currentIndex(), view.indexOf(Kind::trash));

  const QModelIndex plates = view.indexOf(SidebarItem::catalogPartCategory(14, QStringLiteral("Plates")));
  ASSERT_TRUE(plates.isValid());
  // Here the change starts in the list and has to reach the model. ClearAndSelect moves the
  // selection along with the current index, leaving one highlighted row.
  view.list()->selectionModel()->setCurrentIndex(plates, QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(model.selectedItem(), SidebarItem::catalogPartCategory(14, QStringLiteral("Plates")));

  // An item without a row (a restored one with an empty name) highlights nothing.
  model.setSelectedItem(SidebarItem::catalogTheme(158, QString()));
  EXPECT_TRUE(view.list()->selectionModel()->selectedRows().isEmpty());

  // Rebuilding keeps the selection.
  model.setSelectedItem(SidebarItem(Kind::wishlist));
  // The index is looked up again afterwards, because a QModelIndex must not be kept across a
  // change of its model.
  view.setContent(catalogContent());
  EXPECT_EQ(view.list()->currentIndex(), view.indexOf(Kind::wishlist));
}

TEST_F(SidebarViewTest, ExpandedGroupsStayExpandedAfterARestart) {
  {
    // The inner scope destroys the first model and view, so the second pair can learn of the open
    // group only from defaults_.
    SidebarViewModel model(defaults_, {});
    SidebarView view(&model, defaults_, nullptr);
    view.setContent(catalogContent());
    const QModelIndex parts = view.indexOf(Kind::catalogParts);
    EXPECT_FALSE(view.list()->isExpanded(parts));
    view.list()->expand(parts);
  }
  EXPECT_EQ(defaults_.get<bool>(QStringLiteral("sidebar.catalog.partsExpanded")), true);
  SidebarViewModel model(defaults_, {});
  SidebarView view(&model, defaults_, nullptr);
  view.setContent(catalogContent());
  EXPECT_TRUE(view.list()->isExpanded(view.indexOf(Kind::catalogParts)));
  // This group was never opened; it staying closed shows that the state is kept for each group and
  // not for the list as a whole.
  EXPECT_FALSE(view.list()->isExpanded(view.indexOf(Kind::catalogAll)));
}

// Two long names that differ only at the end read the same once cut short: hovering shows them
// in full, and only where they were cut.
TEST_F(SidebarViewTest, NamesCutShortShowInFullOnHover) {
  SidebarViewModel model(defaults_, {});
  SidebarView view(&model, defaults_, nullptr);
  SidebarContent content;
  content.categories = {{11, QStringLiteral("Bricks")},
                        {12, QStringLiteral("Technic Bricks, Beams and Liftarms with Pin Holes, Round")},
                        {13, QStringLiteral("Technic Bricks, Beams and Liftarms with Pin Holes, Square")}};
  view.setContent(content);
  // Rows inside a closed group have no place on the screen, so without this there would be no
  // width to measure the names against.
  view.list()->expand(view.indexOf(Kind::catalogParts));
  view.resize(220, 900);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

  EXPECT_EQ(view.fullNameTip(view.indexOf(SidebarItem::catalogPartCategory(11, QStringLiteral("Bricks")))), QString());
  for (const auto& [id, name] :
       {std::pair{12, QStringLiteral("Technic Bricks, Beams and Liftarms with Pin Holes, Round")},
        std::pair{13, QStringLiteral("Technic Bricks, Beams and Liftarms with Pin Holes, Square")}}) {
    const QModelIndex row = view.indexOf(SidebarItem::catalogPartCategory(id, name));
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(view.fullNameTip(row), name);
  }
  // At 1400 pixels the same name fits, so the tip must go. The events are processed first so that
  // the list is laid out at the new width before the tip is asked for.
  view.resize(1400, 900);
  QCoreApplication::processEvents();
  EXPECT_EQ(view.fullNameTip(view.indexOf(SidebarItem::catalogPartCategory(
                13, QStringLiteral("Technic Bricks, Beams and Liftarms with Pin Holes, Square")))),
            QString());
}

// The sidebar lays a row's name out once and draws it from there; a row reads as the style draws
// an item: a short name and one cut short, selected and not.
TEST_F(SidebarViewTest, RowsDrawTheirNamesAsTheStyleDrawsAnItem) {
  SidebarViewModel model(defaults_, {});
  SidebarView view(&model, defaults_, nullptr);
  SidebarContent content;
  content.categories = {{11, QStringLiteral("Bricks")},
                        {12, QStringLiteral("Technic Bricks, Beams and Liftarms with Pin Holes, Round")}};
  view.setContent(content);
  view.list()->expand(view.indexOf(Kind::catalogParts));
  view.resize(220, 900);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const QModelIndex bricks = view.indexOf(SidebarItem::catalogPartCategory(11, QStringLiteral("Bricks")));
  const QModelIndex technic = view.indexOf(
      SidebarItem::catalogPartCategory(12, QStringLiteral("Technic Bricks, Beams and Liftarms with Pin Holes, Round")));
  ASSERT_TRUE(bricks.isValid() && technic.isValid());
  // Selects the short name, so the two grabbed rows are a selected whole name and an unselected
  // one that is cut at the narrow widths.
  model.setSelectedItem(SidebarItem::catalogPartCategory(11, QStringLiteral("Bricks")));
  // Asks for visualRect() on each call, since the rows change their size with the view's width.
  const auto drawn = [&] {
    QList<QImage> rows;
    for (const QModelIndex& index : {bricks, technic})
      rows.append(view.list()->viewport()->grab(view.list()->visualRect(index)).toImage());
    return rows;
  };
  // A view does not own its delegate. The sidebar's own one is remembered here and put back after
  // each comparison, or the next width would compare the style with itself.
  QAbstractItemDelegate* sidebarDelegate = view.list()->itemDelegate();
  QStyledItemDelegate styled;
  // A name laid out at one width is cut again, or shown whole, at the next.
  for (const int width : {220, 170, 400, 220}) {
    view.resize(width, 900);
    QCoreApplication::processEvents();
    const QList<QImage> own = drawn();
    view.list()->setItemDelegate(&styled);
    const QList<QImage> byStyle = drawn();
    view.list()->setItemDelegate(sidebarDelegate);
    ASSERT_EQ(own.size(), byStyle.size());
    for (int row = 0; row < own.size(); ++row)
      EXPECT_TRUE(sameLook(own[row], byStyle[row])) << "row " << row << " at width " << width;
  }
}

TEST_F(SidebarViewTest, BadgesShowCountsAndTheNewCollectionRowAsks) {
  SidebarViewModel model(defaults_, {});
  SidebarView view(&model, defaults_, nullptr);
  SidebarContent content;
  content.counts.favorites = 2;
  view.setContent(content);
  // A count of 0 is written out for all sets but leaves the trash without a badge.
  EXPECT_EQ(view.badgeText(Kind::allSets), QStringLiteral("0"));
  EXPECT_EQ(view.badgeText(Kind::favorites), QStringLiteral("2"));
  EXPECT_EQ(view.badgeText(Kind::trash), QString());

  QSignalSpy asked(&view, &SidebarView::newSmartCollectionRequested);
  const QModelIndex section = view.model()->index(3, 0);
  const QModelIndex add = view.model()->index(view.model()->rowCount(section) - 1, 0, section);
  view.show();
  // The click is sent to a point in the viewport, so the row has to be scrolled into it first.
  view.list()->scrollTo(add);
  QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, view.list()->visualRect(add).center());
  EXPECT_EQ(asked.count(), 1);
  // The click asked for a new collection and left the selected item alone.
  EXPECT_EQ(model.selectedItem(), SidebarItem(Kind::allSets));
}

// The place that is shown stays highlighted whatever is clicked or pressed in the list: a group's
// title and the new-collection row are no places, and the arrows go on past them.
TEST_F(SidebarViewTest, TheShownPlaceStaysHighlightedWhateverIsClickedOrPressed) {
  SidebarViewModel model(defaults_, {});
  SidebarView view(&model, defaults_, nullptr);
  view.setContent(catalogContent());
  view.resize(240, 900);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QTreeView* list = view.list();
  const QModelIndex section = view.model()->index(3, 0);
  const QModelIndex add = view.model()->index(view.model()->rowCount(section) - 1, 0, section);
  const QModelIndex shown = view.indexOf(Kind::allMinifigs);
  // Gives an invalid index unless exactly one row is selected, so a lost highlight and a second
  // highlighted row both fail the comparison.
  const auto highlighted = [&] {
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first() : QModelIndex();
  };
  struct Case {
    const char* label;
    std::function<void()> press;
  };
  const QList<Case> cases{
      {"a click on the new-collection row",
       [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(add).center()); }},
      {"a click on a group's title",
       [&] {
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(view.model()->index(1, 0)).center());
       }},
      {"a click below the rows",
       [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, list->viewport()->height() - 5)); }},
      {"a Ctrl+click on the shown place",
       [&] {
         // In an ordinary list a Ctrl+click on the selected row deselects it.
         QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualRect(shown).center());
       }},
      {"Up from the first place of a group", [&] { QTest::keyClick(list, Qt::Key_Up); }},
  };
  // The Up key has to stay the last case: it leaves the keyboard position on the group's title,
  // and the key press after the loop goes on from there.
  for (const Case& c : cases) {
    model.setSelectedItem(SidebarItem(Kind::allMinifigs));
    // The model already holds this item after an earlier case, while the list's current index may
    // have moved to a title. Setting the index itself gives each case the same start.
    list->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect);
    list->setFocus();
    c.press();
    EXPECT_EQ(highlighted(), shown) << c.label;
    EXPECT_EQ(model.selectedItem(), SidebarItem(Kind::allMinifigs)) << c.label;
  }
  // From the group's title, the next arrow goes on to the place above it.
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(highlighted(), view.indexOf(Kind::trash));
  EXPECT_EQ(model.selectedItem(), SidebarItem(Kind::trash));
}

// What the window holds of the rows around `item` (the row, and a row above and below), as the
// screen shows it: the window system's copy, which only repaints what the view marks as changed.
QImage shownAround(SidebarView& view, const SidebarItem& item) {
  // Lets pending repaints reach the window before its pixels are read.
  QCoreApplication::processEvents();
  const QModelIndex index = view.indexOf(item);
  QRect rows = view.list()->visualRect(index);
  // One row's height is added above and below: a row 24 high at y 100 becomes a strip from 76 that
  // is 72 high. A leftover that spills into a neighbouring row is caught too.
  rows.adjust(0, -rows.height(), 0, rows.height());
  // visualRect() counts from the viewport's corner, but grabWindow() counts from the window's, so
  // the strip is moved by the distance between them.
  rows.translate(view.list()->viewport()->mapTo(&view, QPoint()));
  // QWidget::grab() would render the rows afresh and so hide a leftover that was never repainted.
  return view.screen()->grabWindow(view.winId(), rows.x(), rows.y(), rows.width(), rows.height()).toImage();
}

// A badge whose count drops to 0 leaves nothing of its pill behind (a one-pixel arc of it stayed
// painted beside the Wishlist after a removal and the Trash after a restore): the rows look as
// those of a sidebar that never had the badge.
TEST_F(SidebarViewTest, ABadgeThatGoesLeavesNothingOfItsPill) {
  for (const Kind kind : {Kind::wishlist, Kind::trash, Kind::favorites}) {
    SCOPED_TRACE(int(kind));
    SidebarViewModel model(defaults_, {});
    SidebarContent content;
    QImage emptied;
    {
      SidebarView view(&model, defaults_, nullptr);
      // A four-digit count makes a wide pill, and all three rows get one, whichever kind is being
      // looked at.
      content.counts.wishlist = content.counts.trash = content.counts.favorites = 1234;
      view.setContent(content);
      view.resize(220, 700);
      view.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
      ASSERT_FALSE(view.badgeText(kind).isEmpty());
      (void)shownAround(view, kind);
      // The grab just before has brought the pill onto the screen. Without it the badge could be
      // gone before it was ever painted, and there would be nothing to leave behind.
      content.counts = {};
      view.setContent(content);
      ASSERT_TRUE(view.badgeText(kind).isEmpty());
      emptied = shownAround(view, kind);
    }
    // Uses the same model, content and size as the first view, so the badge's past is the only
    // difference. The first view is already destroyed and cannot cover this one.
    SidebarView never(&model, defaults_, nullptr);
    never.setContent(content);
    never.resize(220, 700);
    never.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&never));
    // Compared exactly and not with sameLook(), whose tolerance could let a faint remnant pass.
    EXPECT_EQ(emptied, shownAround(never, kind));
  }
}

}  // namespace
