/*
 * Checks a parts view model and the widget built on it against a small catalogue that the fixture
 * supplies. Loading is asynchronous, so a test starts a load, waits for isLoading() to turn false
 * and then reads the rows, groups, totals or texts. The view-model tests mostly go through one
 * helper that loads and waits, while the widget tests build a tab over the same source and read
 * what it shows. The user defaults and the application palette are shared by the whole process, so
 * the tests that depend on them set them before building a tab.
 */
#include "ChecklistFixture.h"
#include "FilterChipStrip.h"
#include "Model/AppSettingsKeys.h"
#include "PlatformAdjustments.h"
#include "QtPrinters.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "ViewModels/Parts/PartsTabViewModel.h"
#include "Views/Parts/PartsTab.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

using namespace pellworth;
using GroupMode = PartsTabViewModel::GroupMode;
using SortMode = PartsTabViewModel::SortMode;

namespace {

// Runs `action` each time `object` gets an event of `type`.
class OnEvent : public QObject {
 public:
  // The filter stays installed until this object is destroyed, so whatever `action` captures by
  // reference has to live at least as long.
  OnEvent(QObject* object, QEvent::Type type, std::function<void()> action) : type_(type), action_(std::move(action)) {
    object->installEventFilter(this);
  }

 protected:
  // A filter runs before the watched object handles the event, so the action sees the state in
  // which the event is about to be handled. Returning false lets the event go on to the object.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) action_();
    return false;
  }

 private:
  QEvent::Type type_;
  std::function<void()> action_;
};

// Keeps the order and any duplicates, so comparing the result with a literal list checks the sort
// and the number of lines at once.
QStringList ids(const QList<PartLine>& rows) {
  QStringList result;
  for (const auto& row : rows) result.append(row.id);
  return result;
}

class PartsTabTest : public testing::Test {
 protected:
  test::ChecklistFixture f_;

  // Starts a load and turns the event loop until it ends. A load still running after five seconds
  // gives nullptr, which is why callers assert the pointer before they use it.
  std::unique_ptr<PartsTabViewModel> loaded(const QString& number) {
    auto model = std::make_unique<PartsTabViewModel>(number, f_.source());
    model->loadParts();
    if (!test::waitFor([&] { return !model->isLoading(); }, 5000)) return nullptr;
    return model;
  }
};

TEST(PartLinesSearch, MatchesExactlyWhatTheLowerCasedTextsContain) {
  const struct {
    QString text;
    QString needle;  // lower-cased, as the filters pass it
  } cases[] = {
      {QStringLiteral("Brick 2 x 4"), QStringLiteral("brick 2")},
      {QStringLiteral("Brick 2 x 4"), QStringLiteral("bricks")},
      {QStringLiteral("TECHNIC Pin"), QStringLiteral("nic p")},
      {QStringLiteral("Plate"), QStringLiteral("")},
      {QStringLiteral("Plate"), QStringLiteral("é")},
      {QStringLiteral("Écusson"), QStringLiteral("écu")},
      {QStringLiteral("Écusson"), QStringLiteral("ecu")},
      {QStringLiteral("Straße"), QStringLiteral("aße")},
      {QStringLiteral("Straße"), QStringLiteral("ss")},
      // Letters whose case folding differs from their lower case: K (Kelvin) lowers to k, long s
      // stays itself, dotted capital I lowers to i and a combining dot.
      {QStringLiteral("\u212A-Stone"), QStringLiteral("k-s")},
      {QStringLiteral("Cla\u017Fp"), QStringLiteral("clasp")},
      {QStringLiteral("\u0130stanbul"), QStringLiteral("i")},
  };
  // The reference answer is the plain one: lower the whole text, then search it. An empty needle
  // is therefore found in any text, "ecu" is not found in "Écusson" because lowering keeps the
  // accent, and "ss" is not found in "Straße" because lowering keeps the ß.
  for (const auto& c : cases) {
    SCOPED_TRACE((c.text + u'/' + c.needle).toStdString());
    const bool expected = c.text.toLower().contains(c.needle);
    // The last argument tells the search whether the needle is plain ASCII, so the cases hold
    // needles of both kinds. An ASCII needle can still meet a non-ASCII text, as "k-s" does with
    // the Kelvin sign.
    EXPECT_EQ(PartLines::containsLowered(c.text, c.needle, PartLines::isAscii(c.needle)), expected);
    PartLine row;
    row.partName = c.text;
    EXPECT_EQ(PartLines::matchesSearch(row, c.needle), expected);
    // Emptied first, so that a match now can come from the category and not from the name set
    // above.
    row = {};
    row.category = c.text;
    EXPECT_EQ(PartLines::matchesSearch(row, c.needle), expected);
  }
}

TEST_F(PartsTabTest, SpareLinesStayApartAndFiguresKeepPerFigureQuantities) {
  const auto tab = loaded(QStringLiteral("6000-1"));
  ASSERT_TRUE(tab);
  // A fixed sort makes the order of the ids below predictable. An id is the part number and the
  // colour number joined by a hyphen.
  tab->setSortBy(SortMode::partNumber);
  EXPECT_EQ(ids(tab->regularParts()), (QStringList{"3001-4", "3003-14", "3024-4", "3039-1", "sticker1-0"}));
  EXPECT_EQ(ids(tab->spareParts()), (QStringList{"3001-4"})) << "the spare of the same part and colour, listed apart";
  // One term for each of the five regular lines, 24 in all. The spare 3001-4 adds nothing to the
  // total.
  EXPECT_EQ(tab->totalPieces(), 12 + 2 + 3 + 6 + 1);
  ASSERT_EQ(tab->minifigGroups().size(), 1);
  const auto& figure = tab->minifigGroups().first();
  EXPECT_EQ(figure.name, "Police Officer");
  EXPECT_EQ(figure.quantity, 2);
  // Lines inside a figure carry its number as a prefix, which keeps the figure's 3024-4 distinct
  // from the set's own 3024-4.
  EXPECT_EQ(ids(figure.parts), (QStringList{"fig-000001:3024-4", "fig-000001:973pr1-1"}));
  EXPECT_EQ(figure.parts.first().quantity, 1) << "per figure, not times two";
  // The total does multiply by the figure's quantity: two lines of one piece each, times two
  // figures, make 4.
  EXPECT_EQ(tab->minifigPieces(), 4);

  // The same model also loads a figure by its number; its lines then come as ordinary parts.
  const auto figureTab = loaded(QStringLiteral("fig-000001"));
  ASSERT_TRUE(figureTab);
  EXPECT_EQ(ids(figureTab->parts()), (QStringList{"3024-4", "973pr1-1"})) << "a figure's own lines have no prefix";
  EXPECT_TRUE(figureTab->minifigGroups().isEmpty());
}

TEST_F(PartsTabTest, SearchingAFigureNameKeepsAllItsPartsAndEmptiedFiguresGo) {
  const auto tab = loaded(QStringLiteral("6000-1"));
  ASSERT_TRUE(tab);
  // Typed in capitals, so the model has to lower the text before it compares. The word stands in
  // the figure's name, which is enough to keep both of its lines.
  tab->setSearchText(QStringLiteral("OFFICER"));
  EXPECT_TRUE(tab->regularParts().isEmpty());
  ASSERT_EQ(tab->filteredMinifigGroups().size(), 1);
  EXPECT_EQ(tab->filteredMinifigGroups().first().parts.size(), 2);
  EXPECT_EQ(tab->minifigPieces(), 4);

  // This word matches a part and not the figure's name, so the figure stays with that one line,
  // and its pieces fall to one torso times two figures.
  tab->setSearchText(QStringLiteral("torso"));
  ASSERT_EQ(tab->filteredMinifigGroups().size(), 1);
  EXPECT_EQ(ids(tab->filteredMinifigGroups().first().parts), (QStringList{"fig-000001:973pr1-1"}));
  EXPECT_EQ(tab->minifigPieces(), 2);

  // No line of the figure matches, so the figure itself leaves the filtered list instead of
  // staying as an empty group.
  tab->setSearchText(QStringLiteral("slope"));
  EXPECT_TRUE(tab->filteredMinifigGroups().isEmpty());
  EXPECT_EQ(tab->minifigPieces(), 0);
  EXPECT_EQ(ids(tab->regularParts()), (QStringList{"3039-1"}));
}

TEST_F(PartsTabTest, GroupingByColourOffersThreeSortsAndResetsAColourSort) {
  const auto tab = loaded(QStringLiteral("6000-1"));
  ASSERT_TRUE(tab);
  // Grouping is switched off first because sorting by colour is not offered while lines are
  // grouped by colour. Grouping by colour afterwards takes the active sort away, and the model
  // falls back to name.
  tab->setGroupBy(GroupMode::none);
  tab->setSortBy(SortMode::color);
  tab->setGroupBy(GroupMode::color);
  EXPECT_EQ(tab->sortBy(), SortMode::name);
  EXPECT_EQ(tab->availableSortModes(), (QList<SortMode>{SortMode::name, SortMode::quantity, SortMode::partNumber}));
  tab->setSortBy(SortMode::quantity);
  tab->setGroupBy(GroupMode::category);
  EXPECT_EQ(tab->sortBy(), SortMode::quantity) << "an offered sort stays";

  QStringList keys;
  for (const auto& [key, lines] : tab->groupedRegularPositions()) keys.append(key);
  // The keys come in alphabetical order and cover the set's regular lines only: the torso's
  // category, which the chips do offer, makes no group here.
  EXPECT_EQ(keys, (QStringList{"Bricks", "Bricks Sloped", "Plates", "Stickers"}));
  tab->setGroupBy(GroupMode::color);
  keys.clear();
  for (const auto& [key, lines] : tab->groupedRegularPositions()) keys.append(key);
  EXPECT_EQ(keys, (QStringList{"Black", "Blue", "Red", "Yellow"}));
}

TEST_F(PartsTabTest, CategoryChipsNarrowTheColoursAndPruneTheOtherSelection) {
  const auto tab = loaded(QStringLiteral("6000-1"));
  ASSERT_TRUE(tab);
  // The figure's lines count towards the choices too, which is how the torso's category gets in.
  EXPECT_EQ(tab->availableCategories(),
            (QStringList{"Bricks", "Bricks Sloped", "Minifig Upper Body", "Plates", "Stickers"}));
  tab->toggleCategory(QStringLiteral("Plates"));
  ASSERT_EQ(tab->availableColors().size(), 1);
  EXPECT_EQ(tab->availableColors().first().name, "Red") << "set and figure plates are red";
  // A second category joins the first, so Plates and Bricks are both selected when the colour is
  // chosen.
  tab->toggleCategory(QStringLiteral("Bricks"));
  // Yellow occurs among the bricks but not among the plates, so Plates drops out of the selection
  // and Bricks stays.
  tab->selectOnlyColor(14);  // yellow: bricks only
  EXPECT_EQ(tab->selectedCategories(), QSet<QString>{"Bricks"});
  tab->clearColorSelection();
  EXPECT_EQ(tab->selectedCategories(), QSet<QString>{"Bricks"}) << "clearing one selection keeps the other";
  // No brick is blue, so Bricks is pruned as well. An empty selection filters nothing, which is
  // why the slope and the figure both show although neither is a brick.
  tab->selectOnlyColor(1);  // blue: a slope and the figure's torso
  EXPECT_TRUE(tab->selectedCategories().isEmpty());
  EXPECT_TRUE(tab->regularParts().size() == 1 && tab->filteredMinifigGroups().size() == 1);
}

TEST_F(PartsTabTest, ALoadOvertakenByANewerOneIsDroppedAndLoadingEnds) {
  PartsTabViewModel tab(QStringLiteral("6000-1"), f_.source());
  QStringList seen;
  // Gathers the ids present at each change, so that rows which appear briefly and are then
  // replaced still leave a trace.
  QObject::connect(&tab, &PartsTabViewModel::changed, [&] {
    for (const auto& row : tab.parts()) seen.append(row.id);
  });
  tab.loadParts();
  // Called before the event loop has turned, so the second load starts before a result of the
  // first can be delivered here.
  tab.setSetNum(QStringLiteral("6001-1"));
  ASSERT_TRUE(test::waitFor([&] { return !tab.isLoading(); }, 5000));
  // Waiting for isLoading() is not enough, since an overtaken result could arrive after it. The
  // extra turns of the event loop give such a result time to show itself before the rows are
  // checked.
  QTest::qWait(50);
  EXPECT_EQ(ids(tab.parts()), (QStringList{"3020-0", "3024-14", "p50-15"}));
  EXPECT_FALSE(seen.contains(QStringLiteral("3001-4"))) << "the first set's lines never showed";

  // A source that yields null must still end the load. This is checked straight after the call,
  // without a wait, so the model has to finish within loadParts() itself.
  PartsTabViewModel none(QStringLiteral("6000-1"), [] { return nullptr; });
  none.loadParts();
  EXPECT_FALSE(none.isLoading());
  EXPECT_TRUE(none.parts().isEmpty());
}

// The end of a load shows the chips in the same turn as the rows, and the chip rows have their
// room from the rows' first paint: the rows stand below them as they stay.
TEST_F(PartsTabTest, TheRowsAndTheChipsComeTogetherAndStayInPlace) {
  // Points the catalogue's CDN setting at the local machine before the tab is built, so a fetch
  // through that origin does not reach the network.
  UserDefaults::standard().set(QStringLiteral("catalog.cdnOrigin"), QStringLiteral("http://127.0.0.1:9"));
  PartsTab tab(QStringLiteral("6000-1"), UserDefaults::standard(), f_.source());
  tab.resize(700, 600);
  tab.show();
  bool loadTaken = false;
  // Connected after the tab: it runs once the tab has taken the end of the load.
  QObject::connect(&tab.viewModel(), &PartsTabViewModel::changed, &tab, [&] {
    // The signal can also come while the load is running, and again afterwards. The flag limits
    // the checks to the first change that finds the load finished, and tells the paint watcher
    // below that the rows are in.
    if (tab.viewModel().isLoading() || loadTaken) return;
    loadTaken = true;
    // Four colours (black, blue, red, yellow) and five categories, the figure's torso included,
    // have to be there already in this turn.
    EXPECT_EQ(tab.colorChips()->cardCount(), 4);
    EXPECT_EQ(tab.categoryChips()->cardCount(), 5);
    // isHidden() reads the widget's own flag, so the answer does not depend on whether its parents
    // are on screen yet.
    EXPECT_FALSE(tab.chipRows()->isHidden());
    EXPECT_FALSE(tab.categoryRow()->isHidden());
    EXPECT_EQ(tab.currentContent(), tab.linesView());
  });
  // How far below the top of the chip rows the rows stand.
  const auto rowsBelowChips = [&] {
    // Both tops are mapped into the tab's coordinates before they are subtracted, so the distance
    // is unaffected by where the chip rows themselves stand.
    return tab.linesView()->mapTo(&tab, QPoint()).y() - tab.chipRows()->mapTo(&tab, QPoint()).y();
  };
  int firstPainted = -1;
  // The viewport is watched because a scroll area paints its content there. The filter runs ahead
  // of the painting, so the distance is the one the rows are first painted at, and paints before
  // the end of the load are ignored.
  OnEvent firstPaint(tab.linesView()->viewport(), QEvent::Paint, [&] {
    if (loadTaken && firstPainted < 0) firstPainted = rowsBelowChips();
  });
  ASSERT_TRUE(test::waitFor([&] { return firstPainted >= 0; }, 5000));
  // Leaves time for a late layout pass. If the chip rows took their height only now, the distance
  // would differ from the one recorded at the first paint.
  QTest::qWait(50);
  EXPECT_EQ(tab.colorChips()->cardCount(), 4);
  EXPECT_EQ(rowsBelowChips(), firstPainted);
}

TEST_F(PartsTabTest, TheTabShowsFiguresSummaryAndNoDataStates) {
  UserDefaults::standard().set(QStringLiteral("catalog.cdnOrigin"), QStringLiteral("http://127.0.0.1:9"));
  // Fixes the list layout, because the headers and counts below are read from the list of lines
  // and the stored preference could choose the grid.
  UserDefaults::standard().set(AppSettingsKeys::kPartsTabIsGridView, false);
  PartsTab tab(QStringLiteral("6000-1"), UserDefaults::standard(), f_.source());
  tab.resize(700, 600);
  tab.show();
  ASSERT_TRUE(test::waitFor([&] { return !tab.viewModel().isLoading(); }, 5000));
  // The 24 pieces leave out the spare and the figures, which have entries of their own: one spare
  // piece, and two officers of two pieces each.
  EXPECT_EQ(tab.summaryTexts(), (QStringList{"5 part-and-color lines", "24 pieces", "1 spare piece", "4 minifigure pieces"}));
  EXPECT_TRUE(tab.chipRows()->isVisible());
  // The colour groups hold the regular lines; the spares and then the figure follow under headers
  // of their own.
  EXPECT_EQ(tab.linesView()->headerTitles(),
            (QStringList{"Black", "Blue", "Red", "Yellow", "Spare Parts", "Police Officer"}));
  EXPECT_EQ(tab.linesView()->countText("3039-1"), "×6");
  // With no grouping, sorting by colour is on offer again, which makes four sorts instead of
  // three.
  tab.groupPicker()->setCurrentIndex(tab.groupPicker()->findText("None"));
  EXPECT_EQ(tab.sortPicker()->count(), 4);
  tab.searchField()->setText(QStringLiteral("nothing like it"));
  EXPECT_EQ(tab.currentContent(), tab.linesView()) << "a search that finds nothing shows the empty list";
  EXPECT_EQ(tab.linesView()->headerTitles(), (QStringList{"Parts"}));

  // The chips stay although the search matches nothing: their choices do not shrink with the
  // search text.
  EXPECT_GT(tab.colorChips()->cardCount(), 0);

  // A tab on a single figure keeps its search and sort controls but shows no chips.
  PartsTab figure(QStringLiteral("fig-000001"), UserDefaults::standard(), f_.source());
  figure.show();
  ASSERT_TRUE(test::waitFor([&] { return !figure.viewModel().isLoading(); }, 5000));
  EXPECT_FALSE(figure.chipRows()->isVisible());
  EXPECT_TRUE(figure.controlsRow()->isVisible());

  // With an empty number the load still has to end, and the tab then shows something other than
  // the list.
  PartsTab empty(QString(), UserDefaults::standard(), f_.source());
  empty.show();
  ASSERT_TRUE(test::waitFor([&] { return !empty.viewModel().isLoading(); }, 5000));
  EXPECT_NE(empty.currentContent(), empty.linesView());
}

// A set with spares of its own and a figure (twice) with spares of its own: the tab leaves every
// spare out of its totals, as the checklist does, and names the spares as pieces.
TEST_F(PartsTabTest, TheTabCountsSparesAsTheChecklistDoes) {
  // Added before the load so that the model reads it. The set has 5 regular pieces and spares of 2
  // and 3; its figure, present twice, has one torso and a spare line of 2.
  f_.catalogFile.execute(QStringLiteral(R"sql(
INSERT INTO sets VALUES ('7003-1', 'Spare Kit', 2022, 1, 7, NULL);
INSERT INTO minifigs VALUES ('fig-000777', 'Spare Pilot', 1, NULL);
INSERT INTO inventories VALUES (33, 1, '7003-1'), (34, 1, 'fig-000777');
INSERT INTO inventory_parts VALUES
  (33, '3001', 4, 5, 0, NULL), (33, '3001', 4, 2, 1, NULL), (33, '3024', 4, 3, 1, NULL),
  (34, '973pr1', 1, 1, 0, NULL), (34, '3024', 14, 2, 1, NULL);
INSERT INTO inventory_minifigs VALUES (33, 'fig-000777', 2);
)sql"));
  const auto tab = loaded(QStringLiteral("7003-1"));
  ASSERT_TRUE(tab);
  // The checklist is built from a copy of the same set, so the comparison below sets two separate
  // counts of the same catalogue rows against each other.
  const auto checklist = f_.loadedModel(f_.copyOf(QStringLiteral("7003-1")));
  ASSERT_TRUE(checklist);
  EXPECT_EQ(tab->totalPieces(), 5);
  EXPECT_EQ(tab->minifigPieces(), 2) << "the figure's spares are not its pieces";
  // 5 set pieces and 2 torsos make 7, the number the checklist requires.
  EXPECT_EQ(tab->totalPieces() + tab->minifigPieces(), checklist->totalRequired());
  EXPECT_EQ(tab->sparePieces(), 2 + 3 + 2 * 2) << "pieces, not lines; the figures' spares too";
  ASSERT_EQ(tab->minifigGroups().size(), 1);
  EXPECT_EQ(ids(tab->minifigGroups().first().parts), (QStringList{"fig-000777:973pr1-1"}));
  tab->setSortBy(SortMode::partNumber);
  // A figure's spare moves from its group to the common spare list and keeps its prefix. Both 3024
  // lines have the same part number, and the set's own comes first.
  EXPECT_EQ(ids(tab->spareParts()), (QStringList{"3001-4", "3024-4", "fig-000777:3024-14"}));

  UserDefaults::standard().set(AppSettingsKeys::kPartsTabIsGridView, false);
  PartsTab view(QStringLiteral("7003-1"), UserDefaults::standard(), f_.source());
  view.show();
  ASSERT_TRUE(test::waitFor([&] { return !view.viewModel().isLoading(); }, 5000));
  // The unit follows the count: "line" for 1, "pieces" for 5. The 9 spare pieces are the set's 5
  // and the figures' 4.
  EXPECT_EQ(view.summaryTexts(), (QStringList{"1 part-and-color line", "5 pieces", "9 spare pieces", "2 minifigure pieces"}));
}

// The summary writes its counts in the locale's grouping ("1,202", as the checklist does), and its
// fainter counts (spares, minifigure pieces) read at 4.5:1 on light and dark palettes: drawn in a
// tenth of the text colour, they read at 1.24:1.
TEST_F(PartsTabTest, TheSummaryGroupsItsCountsAndReadsOnLightAndDarkPalettes) {
  UserDefaults::standard().set(QStringLiteral("catalog.cdnOrigin"), QStringLiteral("http://127.0.0.1:9"));
  // Two police officers of 601 pieces each.
  f_.catalogFile.execute(
      QStringLiteral("UPDATE inventory_parts SET quantity = 600 WHERE inventory_id = 5 AND part_num = '973pr1'"));
  // The palette belongs to the whole application, so it is kept here and put back at the end for
  // the tests that follow.
  const QPalette saved = QApplication::palette();
  // The second palette is derived by Qt from one dark grey, which gives a dark window with light
  // text.
  for (const QPalette& palette : {QApplication::style()->standardPalette(), QPalette(QColor(53, 53, 53))}) {
    // Set before the tab is built, so that its labels are coloured from this palette.
    QApplication::setPalette(palette);
    PartsTab tab(QStringLiteral("6000-1"), UserDefaults::standard(), f_.source());
    tab.resize(700, 600);
    tab.show();
    ASSERT_TRUE(test::waitFor([&] { return !tab.viewModel().isLoading(); }, 5000));
    // 600 torsos and one other piece make 601 per officer, and two officers make 1,202: large
    // enough to need a grouping separator.
    EXPECT_EQ(tab.summaryTexts(),
              (QStringList{"5 part-and-color lines", "24 pieces", "1 spare piece", "1,202 minifigure pieces"}));
    const QColor window = palette.color(QPalette::Window);
    for (const QLabel* label : tab.findChildren<QLabel*>()) {
      // The tab has other labels as well; those whose text is not a summary entry are passed over.
      if (!tab.summaryTexts().contains(label->text())) continue;
      static const QRegularExpression colour(QStringLiteral("color: (#[0-9a-fA-F]+)"));
      // The hex form may carry an alpha value in front, which QColor reads too. If the style sheet
      // names no such colour, the capture is empty and the colour invalid, which fails the next
      // check instead of measuring a wrong colour.
      const QColor ink(colour.match(label->styleSheet()).captured(1));
      ASSERT_TRUE(ink.isValid()) << label->text().toStdString();
      // Drawn over the window.
      const auto mix = [&](float a, float b) { return a * ink.alphaF() + b * (1 - ink.alphaF()); };
      // Contrast is measured between opaque colours, so a translucent ink is first blended with
      // the window channel by channel. At an alpha of 0.25 a channel is a quarter ink and three
      // quarters window.
      const QColor drawn = QColor::fromRgbF(mix(ink.redF(), window.redF()), mix(ink.greenF(), window.greenF()),
                                            mix(ink.blueF(), window.blueF()));
      EXPECT_GE(contrastRatio(drawn, window), 4.5)
          << label->text().toStdString() << " on " << window.name().toStdString();
    }
  }
  QApplication::setPalette(saved);
}

}  // namespace

// The shown lines are positions sorted through the rows they name: each sort orders the regular
// lines by its key, keeps the load's order between equal keys, and each group keeps that order.
TEST_F(PartsTabTest, EverySortOrdersTheShownLinesByItsKeyAndKeepsTiesInLoadOrder) {
  using Key = std::function<std::pair<qint64, qint64>(const PartLine&)>;
  // Each key restates one sort as a pair compared left to right. Sorting by colour falls back on
  // the name's rank, while a second value of 0 leaves ties to the load order. The quantity is
  // negated so that larger amounts come first: 12 becomes -12, which is below -6.
  const struct {
    SortMode sort;
    Key key;
  } cases[] = {
      {SortMode::name,
       [](const PartLine& r) {
         return std::pair<qint64, qint64>{r.nameRank, 0};
       }},
      {SortMode::color,
       [](const PartLine& r) {
         return std::pair<qint64, qint64>{r.colorNameRank, r.nameRank};
       }},
      {SortMode::quantity,
       [](const PartLine& r) {
         return std::pair<qint64, qint64>{-r.quantity, 0};
       }},
      {SortMode::partNumber,
       [](const PartLine& r) {
         return std::pair<qint64, qint64>{r.partNumRank, 0};
       }},
  };
  for (const QString& number : {QStringLiteral("6000-1"), QStringLiteral("7000-1")}) {
    const auto tab = loaded(number);
    ASSERT_TRUE(tab);
    // Grouping by category leaves the colour sort available; grouping by colour would replace it
    // with name and spoil that case.
    tab->setGroupBy(GroupMode::category);
    // Taken from the loaded rows and not from the shown ones, so it gives an independent list of
    // what has to appear.
    QStringList regularIDs;
    for (const auto& row : tab->parts()) {
      if (!row.isSpare) regularIDs.append(row.id);
    }
    for (const auto& c : cases) {
      SCOPED_TRACE((number + u'/' + QString::number(int(c.sort))).toStdString());
      tab->setSortBy(c.sort);
      const QList<PartLine> rows = tab->regularParts();
      // Both lists are sorted by id before they are compared, so this check concerns which lines
      // are present and not their order.
      QStringList sortedIDs = ids(rows);
      sortedIDs.sort();
      QStringList expectedIDs = regularIDs;
      expectedIDs.sort();
      EXPECT_EQ(sortedIDs, expectedIDs) << "every regular line once";
      for (qsizetype i = 1; i < rows.size(); ++i) {
        EXPECT_LE(c.key(rows[i - 1]), c.key(rows[i])) << rows[i].id.toStdString();
        // For equal keys the position in the load has to rise strictly, which holds only if the
        // sort is stable.
        if (c.key(rows[i - 1]) == c.key(rows[i])) {
          EXPECT_LT(rows[i - 1].position, rows[i].position);
        }
      }
      QList<qsizetype> grouped;
      for (const auto& [key, lines] : tab->groupedRegularPositions()) {
        // A group holds indexes into allRows(), not rows, so the row has to be looked up there.
        for (const qsizetype at : lines) EXPECT_EQ(tab->allRows()[at].category, key);
        // The indexes themselves need not rise. What has to rise is their place in
        // regularPositions(), the order the sort produced.
        EXPECT_TRUE(std::is_sorted(lines.cbegin(), lines.cend(), [&](qsizetype a, qsizetype b) {
          return tab->regularPositions().indexOf(a) < tab->regularPositions().indexOf(b);
        }));
        grouped.append(lines);
      }
      // Equal sizes show that grouping neither loses a line nor lists one twice, given that each
      // group has been checked above.
      EXPECT_EQ(grouped.size(), rows.size());
    }
  }
}

// Filtering, sorting and grouping name positions in the rows: however often the shown lines are
// made again, the model holds no copy of a row beside its own.
TEST_F(PartsTabTest, TheShownLinesAreMadeWithoutCopyingARow) {
  const auto tab = loaded(QStringLiteral("6000-1"));
  ASSERT_TRUE(tab);
  // The holders of the first row's name, this one included: one more for each copy of the row.
  QString name = tab->allRows().first().partName;
  // QString shares its data between copies and counts the holders. Reading that count shows a
  // copied row, since copying a row copies its name and raises the number by one.
  const auto holders = [&] { return name.data_ptr().d_ptr()->ref_.loadRelaxed(); };
  // Taken after `name` has become a holder itself, so later counts compare with it directly.
  const int held = holders();
  // The changes are applied to one model in turn and build on each other. The search uses the
  // start of the first row's own name, so that something is still found.
  const struct {
    const char* change;
    std::function<void()> apply;
  } cases[] = {
      {"counted", [&] { (void)tab->totalPieces(); }},
      {"sorted by quantity", [&] { tab->setSortBy(SortMode::quantity); }},
      {"grouped by category", [&] { tab->setGroupBy(GroupMode::category); }},
      {"searched", [&] { tab->setSearchText(name.left(3)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    c.apply();
    // Asking for the totals makes the model work out its shown lines before the holders are
    // counted; otherwise the count might be taken before the work was done.
    EXPECT_GT(tab->totalPieces() + tab->minifigPieces(), 0) << "the shown lines were made";
    EXPECT_EQ(holders(), held);
  }
}
