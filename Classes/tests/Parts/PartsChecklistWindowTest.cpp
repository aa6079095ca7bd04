#include "ChecklistFixture.h"
#include "CompletionRing.h"
#include "Concurrency/ServiceThreads.h"
#include "FilterChip.h"
#include "FilterChipStrip.h"
#include "ImageHost.h"
#include "Images/ImageCacheService.h"
#include "Localization.h"
#include "Model/AppSettingsKeys.h"
#include "PdfText.h"
#include "PlatformAdjustments.h"
#include "QtPrinters.h"
#include "ShortNetworkTimeouts.h"
#include "SilentServer.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "ViewModels/Inventory/InventoryTabViewModel.h"
#include "Views/Parts/MissingPartsPrefetch.h"
#include "Views/Parts/MissingPartsPrintJob.h"
#include "Views/Parts/PartLinesView.h"
#include "Views/Parts/PartsChecklistWindow.h"
#include "Views/Parts/PartsTab.h"
#include "Views/Shell/ContentUnavailableView.h"
#include "Views/Shell/SceneWindows.h"
#include "Views/Shell/ShellViews.h"
#include "Views/Shell/WindowManager.h"
#include "support/ClosedPictureHost.h"
#include "support/StoreReadFailure.h"
#include "support/WrittenFileAlert.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QStackedWidget>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

using namespace pellworth;

namespace {

// Depth first: the first interface under `root` with that role and name.
QAccessibleInterface* findAccessible(QAccessibleInterface* root, QAccessible::Role role, const QString& name) {
  if (!root) return nullptr;
  if (root->role() == role && root->text(QAccessible::Name) == name) return root;
  for (int index = 0; index < root->childCount(); ++index) {
    if (QAccessibleInterface* found = findAccessible(root->child(index), role, name)) return found;
  }
  return nullptr;
}

QStringList childNames(QAccessibleInterface* parent) {
  QStringList names;
  for (int index = 0; index < parent->childCount(); ++index)
    names.append(parent->child(index)->text(QAccessible::Name));
  return names;
}

// A PDF writer whose painting off the main thread waits until the test opens the gate, and which
// notes that it was painted there.
class GatedPdfWriter : public QPdfWriter {
 public:
  GatedPdfWriter(const QString& path, std::shared_ptr<QSemaphore> gate) : QPdfWriter(path), gate_(std::move(gate)) {
    setPageSize(QPageSize(QPageSize::Letter));
  }
  bool wasPaintedOffTheMainThread() const { return paintedOffMain_; }

 protected:
  int metric(PaintDeviceMetric id) const override {
    if (QThread::currentThread() != qApp->thread() && !paintedOffMain_.exchange(true)) gate_->acquire();
    return QPdfWriter::metric(id);
  }

 private:
  std::shared_ptr<QSemaphore> gate_;
  mutable std::atomic<bool> paintedOffMain_ = false;
};

// A printout into a gated PDF writer, started and held at the gate once its painting has begun.
struct GatedPrint {
  QTemporaryDir folder;
  QString path = folder.filePath(QStringLiteral("missing.pdf"));
  std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
  std::weak_ptr<GatedPdfWriter> chosen;

  void start(PartsChecklistWindow& window) {
    window.setPrintDeviceChooser([this](QWidget*) {
      auto writer = std::make_shared<GatedPdfWriter>(path, gate);
      chosen = writer;
      return writer;
    });
    window.printMissingParts();
    ASSERT_TRUE(test::waitFor([&] { return window.isPrinting(); }, 20000));
    ASSERT_TRUE(test::waitFor(
        [&] {
          const auto writer = chosen.lock();
          return writer && writer->wasPaintedOffTheMainThread();
        },
        20000));
  }
};

class PartsChecklistWindowTest : public testing::Test {
 protected:
  test::ChecklistFixture f_;
  std::unique_ptr<PartsChecklistWindow> window_;

  void SetUp() override { UserDefaults::standard().set(AppSettingsKeys::kChecklistIsGridView, false); }
  // A test that served the pictures from a host of its own puts the closed one back.
  void TearDown() override { test::useClosedPictureHost(); }

  // Shows the copy's window as it starts its load; its model.
  PartsChecklistViewModel& showLoading(const QString& setNumber, const QString& name = {}) {
    auto model = std::make_unique<PartsChecklistViewModel>(f_.copyOf(setNumber, name), f_.view(), f_.source());
    PartsChecklistViewModel& m = *model;
    window_ = std::make_unique<PartsChecklistWindow>(std::move(model), UserDefaults::standard());
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->resize(900, 700);
    window_->show();
    return m;
  }
  PartsChecklistWindow& open(const QString& setNumber, const QString& name = QStringLiteral("Police Station")) {
    showLoading(setNumber, name);
    EXPECT_TRUE(test::waitFor([&] { return !window_->viewModel().isLoading(); }, 5000));
    return *window_;
  }
  void click(const QRect& rect) {
    QTest::mouseClick(window_->linesView()->viewport(), Qt::LeftButton, {}, rect.center());
  }
  // A loaded window of 6000-1 whose pictures come from `pictureHost` through `images`.
  std::unique_ptr<PartsChecklistWindow> openWithPictures(ImageCacheService& images, const QString& pictureHost) {
    UserDefaults::standard().set(QStringLiteral("catalog.cdnOrigin"), pictureHost);
    auto model = std::make_unique<PartsChecklistViewModel>(
        f_.copyOf(QStringLiteral("6000-1"), QStringLiteral("Police")), f_.view(), f_.source());
    auto window = std::make_unique<PartsChecklistWindow>(std::move(model), UserDefaults::standard(), &images);
    window->show();
    EXPECT_TRUE(test::waitFor([&] { return !window->viewModel().isLoading(); }, 5000));
    return window;
  }
};

// The colour the header's percentage is drawn in.
QColor percentageColour(PartsChecklistWindow& w) {
  return QColor(w.percentageLabel()->styleSheet().section(u' ', 1).chopped(1));
}

// Orange "3/5" read at 2.2:1 and green "1/1" at 2.2:1 on a light palette: the counts' colours,
// untouched, begun and complete, read at 4.5:1 on the window, the list, and a complete card's
// green tint, in light and dark.
TEST(PartsChecklistColours, CountsReadOnWhatTheyAreDrawnOnInLightAndDark) {
  const QPalette saved = QApplication::palette();
  const auto over = [](const QColor& tint, double alpha, const QColor& ground) {
    return QColor::fromRgbF(float(tint.redF() * alpha + ground.redF() * (1 - alpha)),
                            float(tint.greenF() * alpha + ground.greenF() * (1 - alpha)),
                            float(tint.blueF() * alpha + ground.blueF() * (1 - alpha)));
  };
  for (const QPalette& palette : {QApplication::style()->standardPalette(), QPalette(QColor(53, 53, 53))}) {
    QApplication::setPalette(palette);
    const QColor window = palette.color(QPalette::Window), list = palette.color(QPalette::Base);
    for (const double fraction : {0.0, 0.4, 1.0}) {
      SCOPED_TRACE(window.name().toStdString() + " at " + std::to_string(fraction));
      const QColor colour = completionTextColour(fraction);
      QList<QColor> grounds{window, list};
      if (fraction >= 1) grounds << over(systemGreen(), 0.08, list) << over(systemGreen(), 0.08, window);
      for (const QColor& ground : grounds)
        EXPECT_GE(contrastRatio(colour, ground), 4.5)
            << colour.name().toStdString() << " on " << ground.name().toStdString();
    }
  }
  QApplication::setPalette(saved);
}

TEST_F(PartsChecklistWindowTest, ShowsTheLinesAndCountsWithTheStepper) {
  auto& w = open(QStringLiteral("6000-1"));
  EXPECT_EQ(w.windowTitle(), "6000 Police Station");
  EXPECT_EQ(w.currentContent(), w.linesView());
  EXPECT_EQ(w.linesView()->headerTitles(), (QStringList{"Black", "Blue", "Red", "Yellow"}));
  EXPECT_EQ(w.percentageLabel()->text(), "0%");
  EXPECT_EQ(w.percentageLabel()->styleSheet(),
            QStringLiteral("color: %1;").arg(secondaryForeground().name(QColor::HexArgb)));

  PartLinesView& lines = *w.linesView();
  const QString brick = QStringLiteral("3001-4");
  EXPECT_FALSE(lines.isMinusEnabled(brick));
  EXPECT_TRUE(lines.isPlusEnabled(brick));
  click(lines.plusRect(brick));
  click(lines.plusRect(brick));
  EXPECT_EQ(lines.countText(brick), "2/12");
  EXPECT_TRUE(lines.isMinusEnabled(brick));
  EXPECT_EQ(w.piecesSummary()->text(), "2 of 28 pieces");
  EXPECT_NE(percentageColour(w), secondaryForeground()) << "begun, not untouched";
  EXPECT_GE(contrastRatio(percentageColour(w), w.palette().color(QPalette::Window)), 4.5);
  click(lines.minusRect(brick));
  EXPECT_EQ(lines.countText(brick), "1/12");

  w.markAllAction()->trigger();
  ASSERT_TRUE(test::bulkActionEnded(w.viewModel()));
  EXPECT_EQ(w.percentageLabel()->text(), "100%");
  EXPECT_GE(contrastRatio(percentageColour(w), w.palette().color(QPalette::Window)), 4.5);
  EXPECT_EQ(w.completionRing()->fraction(), 1.0);
  EXPECT_FALSE(lines.isPlusEnabled(brick));
  EXPECT_FALSE(w.printButton()->isEnabled()) << "nothing is missing";
  w.resetAllAction()->trigger();
  ASSERT_TRUE(test::bulkActionEnded(w.viewModel()));
  EXPECT_EQ(w.partsSummary()->text(), "0 of 7 part-and-color lines");
  EXPECT_TRUE(w.printButton()->isEnabled());
}

// A checklist left open while its copy goes to the Trash or is deleted (in another window) says
// so, and none of its counting steps writes or raises an alert; a restored copy counts again.
enum class CopyLeaves { toTrash, deleted };
void PrintTo(CopyLeaves way, std::ostream* out) { *out << (way == CopyLeaves::toTrash ? "toTrash" : "deleted"); }

class ChecklistFollowsItsCopyTest : public PartsChecklistWindowTest, public testing::WithParamInterface<CopyLeaves> {
 protected:
  qint64 storedPieces() {
    qint64 pieces = 0;
    for (const ObjectPtr& entry : f_.view().fetch(FetchRequest(PartInventoryEntry::entityName())))
      pieces += entry->value(QStringLiteral("quantityOwned")).toLongLong();
    return pieces;
  }
  static QMessageBox* openAlert() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
    }
    return nullptr;
  }
};

TEST_P(ChecklistFollowsItsCopyTest, SaysWhereTheCopyWentAndWritesNothing) {
  auto& w = open(QStringLiteral("6000-1"));
  PartLinesView& lines = *w.linesView();
  const QString brick = QStringLiteral("3001-4");
  click(lines.plusRect(brick));
  click(lines.plusRect(brick));
  ASSERT_EQ(storedPieces(), 2);
  EXPECT_FALSE(w.copyNote()->isVisible());

  const std::shared_ptr<BrickSet> copy = w.viewModel().brickSet();
  if (GetParam() == CopyLeaves::toTrash) {
    copy->setIsTrashed(true);
  } else {
    f_.view().deleteObject(copy.get());
  }
  f_.view().save();
  const qint64 left = storedPieces();
  EXPECT_TRUE(w.copyNote()->isVisible());
  EXPECT_EQ(w.copyNote()->text(),
            localized(GetParam() == CopyLeaves::toTrash ? QStringLiteral("detail.parts.copyTrashed")
                                                        : QStringLiteral("detail.parts.copyGone")));
  EXPECT_FALSE(w.markAllAction()->isEnabled());
  EXPECT_FALSE(w.resetAllAction()->isEnabled());
  EXPECT_FALSE(lines.isMinusEnabled(brick)) << "the buttons look as they act";
  EXPECT_FALSE(lines.isPlusEnabled(brick));

  click(lines.plusRect(brick));
  click(lines.minusRect(brick));
  w.viewModel().markAllComplete();
  w.viewModel().resetAll();
  ASSERT_TRUE(test::bulkActionEnded(w.viewModel()));
  QApplication::processEvents();
  EXPECT_EQ(storedPieces(), left) << "a step wrote to a copy that left";
  EXPECT_EQ(openAlert(), nullptr) << openAlert()->text().toStdString();
  if (GetParam() == CopyLeaves::deleted) {
    EXPECT_EQ(lines.countText(brick), "0/12") << "the deleted copy's counts went with it";
    return;
  }
  EXPECT_EQ(lines.countText(brick), "2/12");
  copy->setIsTrashed(false);
  f_.view().save();
  EXPECT_FALSE(w.copyNote()->isVisible());
  EXPECT_TRUE(lines.isMinusEnabled(brick));
  EXPECT_TRUE(lines.isPlusEnabled(brick));
  click(lines.plusRect(brick));
  EXPECT_EQ(storedPieces(), 3) << "restored, it counts again";
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, ChecklistFollowsItsCopyTest,
                         testing::Values(CopyLeaves::toTrash, CopyLeaves::deleted),
                         [](const testing::TestParamInfo<CopyLeaves>& info) {
                           return info.param == CopyLeaves::toTrash ? std::string("toTrash") : std::string("deleted");
                         });

// The parts tab and the checklist of one copy say what they count in the same words: lines of a part
// in one colour, the tab's of the set alone (its figures' pieces apart), the checklist's with the
// figures' lines; the tab's "unique parts" and the checklist's "parts" read as two counts of one thing.
TEST_F(PartsChecklistWindowTest, TheChecklistAndThePartsTabCountLinesInTheSameWords) {
  auto& w = open(QStringLiteral("6000-1"));
  UserDefaults::standard().set(AppSettingsKeys::kPartsTabIsGridView, false);
  PartsTab tab(QStringLiteral("6000-1"), UserDefaults::standard(), f_.source());
  tab.show();
  ASSERT_TRUE(test::waitFor([&] { return !tab.viewModel().isLoading(); }, 5000));
  EXPECT_EQ(tab.summaryTexts().value(0), "5 part-and-color lines");
  EXPECT_EQ(tab.summaryTexts().value(3), "4 minifigure pieces");
  EXPECT_EQ(w.partsSummary()->text(), "0 of 7 part-and-color lines");
  w.groupPicker()->setCurrentIndex(w.groupPicker()->findText("None"));
  EXPECT_EQ(w.linesView()->headerTitles(), (QStringList{"7 part-and-color lines"}));
}

TEST_F(PartsChecklistWindowTest, ThePaintedButtonsAndCheckMarkAreReachableByScreenReaders) {
  auto& w = open(QStringLiteral("6000-1"));
  PartLinesView& lines = *w.linesView();
  const QString brick = QStringLiteral("3001-4");
  const auto rowOf = [&] {
    return findAccessible(QAccessible::queryAccessibleInterface(&w), QAccessible::ListItem, "Brick 2 x 4");
  };
  QAccessibleInterface* row = rowOf();
  ASSERT_TRUE(row) << "the painted row is reached from the window";
  EXPECT_EQ(row->parent()->child(row->parent()->indexOfChild(row)), row);
  EXPECT_EQ(childNames(row), (QStringList{"Brick 2 x 4", "Remove one", "0/12", "Add one"}));
  QAccessibleInterface* minus = row->child(1);
  QAccessibleInterface* plus = row->child(3);
  EXPECT_EQ(minus->role(), QAccessible::Button);
  EXPECT_TRUE(minus->state().disabled);
  EXPECT_FALSE(plus->state().disabled);
  EXPECT_EQ(plus->rect().center(), lines.viewport()->mapToGlobal(lines.plusRect(brick).center()));
  EXPECT_EQ(row->childAt(plus->rect().center().x(), plus->rect().center().y()), plus);

  plus->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(w.viewModel().quantityOwned(*test::findItem(w.viewModel(), "3001-4")), 1);
  EXPECT_EQ(row->child(2)->text(QAccessible::Name), "1/12");
  EXPECT_FALSE(minus->state().disabled);

  w.markAllAction()->trigger();
  ASSERT_TRUE(test::bulkActionEnded(w.viewModel()));
  ASSERT_EQ(childNames(row), (QStringList{"Brick 2 x 4", "Complete", "Remove one", "12/12", "Add one"}));
  EXPECT_EQ(row->child(1)->role(), QAccessible::Graphic);
  EXPECT_TRUE(row->child(4)->state().disabled);
  EXPECT_TRUE(row->child(4)->actionInterface()->actionNames().isEmpty()) << "a disabled button cannot be pressed";

  // The grid cell shows completion by its colours; its buttons are reached the same way.
  w.setGridView(true);
  row = rowOf();
  ASSERT_TRUE(row);
  EXPECT_EQ(childNames(row), (QStringList{"Brick 2 x 4", "Remove one", "12/12", "Add one"}));
  EXPECT_EQ(row->child(1)->rect().center(), lines.viewport()->mapToGlobal(lines.minusRect(brick).center()));
  row->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(lines.countText(brick), "11/12");

  // A line that the filters take away is no longer reachable.
  w.searchField()->setText(QStringLiteral("plate"));
  EXPECT_FALSE(row->isValid());
  EXPECT_FALSE(rowOf());
}

TEST_F(PartsChecklistWindowTest, RowsFillUnderThePointerAndOnlyTheListsPictureShowsTheHand) {
  auto& w = open(QStringLiteral("6000-1"));
  PartLinesView& lines = *w.linesView();
  QWidget* viewport = lines.viewport();
  const QString brick = QStringLiteral("3001-4");
  // A point of the row that nothing but its fill covers.
  const QPoint blank(lines.cellRect(brick).left() + 3, lines.cellRect(brick).center().y());
  const QColor resting = viewport->grab().toImage().pixelColor(blank);
  QTest::mouseMove(viewport, lines.imageRect(brick).center());
  EXPECT_EQ(viewport->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_NE(viewport->grab().toImage().pixelColor(blank), resting) << "the hovered row is filled";
  QTest::mouseMove(viewport, lines.cellRect(brick).center());
  EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor) << "the hand is for the picture only";
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(viewport, &leave);
  EXPECT_EQ(viewport->grab().toImage().pixelColor(blank), resting);

  // A click on the picture opens its preview beside it.
  click(lines.imageRect(brick));
  ASSERT_TRUE(lines.previewPopup());
  EXPECT_TRUE(lines.previewPopup()->isVisible());
  lines.previewPopup()->close();

  w.setGridView(true);
  QTest::mouseMove(viewport, lines.imageRect(brick).center());
  EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor) << "the grid's pictures keep the ordinary cursor";
  // The cell turns green once complete.
  const QPoint corner = lines.cellRect(brick).topLeft() + QPoint(6, 6);
  const QColor open = viewport->grab().toImage().pixelColor(corner);
  w.markAllAction()->trigger();
  ASSERT_TRUE(test::bulkActionEnded(w.viewModel()));
  const QColor done = viewport->grab().toImage().pixelColor(corner);
  EXPECT_GT(done.green() - done.red(), open.green() - open.red());
}

TEST_F(PartsChecklistWindowTest, FiltersLeadToTheNoMatchStateAndChipsPruneEachOther) {
  auto& w = open(QStringLiteral("6000-1"));
  EXPECT_EQ(w.colorChips()->cardCount(), 4);
  ASSERT_EQ(w.categoryChips()->cardCount(), 5);
  EXPECT_FALSE(w.clearColorsButton()->isVisible());

  // A long press on red keeps only red.
  const QPoint red = w.colorChips()->cardRect(2).center();
  QTest::mousePress(w.colorChips(), Qt::LeftButton, {}, red);
  QTest::qWait(FilterChipBase::kLongPressMs + test::timeBound(100));
  QTest::mouseRelease(w.colorChips(), Qt::LeftButton, {}, red);
  EXPECT_EQ(w.viewModel().selectedColors(), QSet<int>{4});
  EXPECT_TRUE(w.colorChips()->isSelected(2));
  EXPECT_TRUE(w.clearColorsButton()->isVisible());
  EXPECT_EQ(w.categoryChips()->cardCount(), 2) << "red comes in bricks and plates";
  EXPECT_EQ(w.linesView()->lineIDs(), (QStringList{"3001-4", "3024-4", "fig-000001:3024-4"}));

  w.searchField()->setText(QStringLiteral("no such part"));
  EXPECT_EQ(w.currentContent()->findChild<ContentUnavailableView*>(), w.noMatchView());
  w.clearFiltersButton()->click();
  EXPECT_TRUE(w.viewModel().selectedColors().isEmpty());
  EXPECT_EQ(w.currentContent()->findChild<ContentUnavailableView*>(), w.noMatchView())
      << "the search still excludes every line";
  w.searchField()->clear();
  EXPECT_EQ(w.currentContent(), w.linesView());
}

// The end of a load shows the rows and makes the chips in one turn: neither waits for a turn of
// its own, and the rows do not move once they are shown.
TEST_F(PartsChecklistWindowTest, TheRowsAndTheChipsComeTogetherAndStayInPlace) {
  PartsChecklistViewModel& m = showLoading(QStringLiteral("6000-1"));
  PartsChecklistWindow& w = *window_;
  int rowsTop = -1;
  // Connected after the window: it runs once the window has taken the end of the load.
  QObject::connect(&m, &PartsChecklistViewModel::loaded, &w, [&] {
    EXPECT_EQ(w.currentContent(), w.linesView());
    EXPECT_EQ(w.colorChips()->cardCount(), 4);
    EXPECT_EQ(w.categoryChips()->cardCount(), 5);
    EXPECT_FALSE(w.categoryRow()->isHidden());
    // The layouts the turn asked for are done before its paint.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    rowsTop = w.linesView()->mapTo(&w, QPoint()).y();
  });
  ASSERT_TRUE(test::waitFor([&] { return !m.isLoading(); }, 5000));
  ASSERT_GE(rowsTop, 0);
  QTest::qWait(20);
  EXPECT_EQ(w.colorChips()->cardCount(), 4);
  EXPECT_EQ(w.linesView()->mapTo(&w, QPoint()).y(), rowsTop);
}

// A filter changed as soon as a load ends offers the chips it leaves.
TEST_F(PartsChecklistWindowTest, AColourPickedAsTheLoadEndsPrunesTheCategoriesOffered) {
  PartsChecklistViewModel& m = showLoading(QStringLiteral("6000-1"));
  PartsChecklistWindow& w = *window_;
  bool picked = false;
  QObject::connect(&m, &PartsChecklistViewModel::loaded, &w, [&] {
    m.selectOnlyColor(4);
    picked = true;
  });
  ASSERT_TRUE(test::waitFor([&] { return !m.isLoading(); }, 5000));
  ASSERT_TRUE(picked);
  QStringList offered;
  for (const FilterChipStrip::Chip& chip : w.categoryChips()->chips()) offered.append(chip.name);
  EXPECT_EQ(offered, m.availableCategories()) << "red comes in bricks and plates";
  EXPECT_EQ(offered.size(), 2);
}

TEST_F(PartsChecklistWindowTest, GroupingSortingAndTheGridForm) {
  auto& w = open(QStringLiteral("6000-1"));
  w.groupPicker()->setCurrentIndex(w.groupPicker()->findText("None"));
  EXPECT_EQ(w.linesView()->headerTitles(), (QStringList{"7 part-and-color lines"}));
  w.sortPicker()->setCurrentIndex(w.sortPicker()->findText("Quantity"));
  EXPECT_EQ(w.linesView()->lineIDs().first(), "3001-4");
  w.groupPicker()->setCurrentIndex(w.groupPicker()->findText("Category"));
  EXPECT_EQ(w.linesView()->headerTitles(),
            (QStringList{"Bricks", "Bricks Sloped", "Minifig Upper Body", "Plates", "Stickers"}));

  w.setGridView(true);
  EXPECT_EQ(UserDefaults::standard().get<bool>(AppSettingsKeys::kChecklistIsGridView), true);
  PartLinesView& grid = *w.linesView();
  EXPECT_EQ(grid.form(), PartLinesView::Form::grid);
  ASSERT_GE(grid.columnCount(), 4);
  // Headers take a cell of the flow: Bricks, its two lines, then Bricks Sloped in the same row.
  EXPECT_EQ(grid.gridPosition("Bricks"), QPoint(0, 0));
  EXPECT_EQ(grid.gridPosition("Bricks Sloped"), QPoint(3, 0));
  const QRect first = grid.cellRect("3001-4");
  const QRect figure = grid.cellRect("fig-000001:3024-4");
  EXPECT_EQ(first.width(), figure.width());
  click(grid.plusRect("fig-000001:3024-4"));
  EXPECT_EQ(grid.countText("fig-000001:3024-4"), "1/2");
  EXPECT_EQ(grid.imageMenu("3001-4").size(), 1) << "the grid cell copies the part number only";
  w.setGridView(false);
  ASSERT_EQ(w.linesView()->imageMenu("3001-4").size(), 2);
  EXPECT_EQ(w.linesView()->imageMenu("3001-4")[1].second, "3001:4");
}

// The shapes a view draws once and then copies follow the counts and the palette: after a step and
// after a palette change, each form looks exactly as a window opened afresh does.
TEST_F(PartsChecklistWindowTest, AfterAStepAndAPaletteChangeTheLinesLookAsInAFreshWindow) {
  auto& w = open(QStringLiteral("6000-1"));
  const auto fresh = [&] {
    auto model = std::make_unique<PartsChecklistViewModel>(w.viewModel().brickSet(), f_.view(), f_.source());
    auto other = std::make_unique<PartsChecklistWindow>(std::move(model), UserDefaults::standard());
    other->setAttribute(Qt::WA_DeleteOnClose, false);
    other->resize(w.size());
    other->show();
    EXPECT_TRUE(test::waitFor([&] { return !other->viewModel().isLoading(); }, 5000));
    return other;
  };
  const auto looksFresh = [&] {
    // The pointer leaves the line it stepped, whose row it would fill.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w.linesView()->viewport(), &leave);
    const auto other = fresh();
    // Both views keep the room of a scroll bar, so that both lay their lines out in one width.
    for (PartsChecklistWindow* window : {&w, other.get()})
      window->linesView()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return w.linesView()->viewport()->grab().toImage() == other->linesView()->viewport()->grab().toImage();
  };
  const QPalette original = QApplication::palette();
  for (const bool grid : {false, true}) {
    SCOPED_TRACE(grid ? "grid" : "list");
    w.setGridView(grid);
    (void)w.linesView()->viewport()->grab();
    const QString brick = QStringLiteral("3001-4");
    while (w.linesView()->isPlusEnabled(brick)) click(w.linesView()->plusRect(brick));
    EXPECT_TRUE(looksFresh()) << "after the steps that completed a line";
    QPalette dark = original;
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    QApplication::setPalette(dark);
    EXPECT_TRUE(looksFresh()) << "after the palette changed";
    QApplication::setPalette(original);
  }
}

TEST_F(PartsChecklistWindowTest, TheShownLinesAreTheFilteredLinesInTheirOrderUnderEveryGroupingAndSort) {
  auto& w = open(QStringLiteral("6000-1"));
  PartsChecklistViewModel& m = w.viewModel();
  m.increment(m.items().first());
  for (const char* search : {"", "brick", "4"}) {
    w.searchField()->setText(QString::fromLatin1(search));
    for (const char* group : {"None", "Color", "Category"}) {
      w.groupPicker()->setCurrentIndex(w.groupPicker()->findText(QString::fromLatin1(group)));
      for (const char* sort : {"Name", "Quantity", "Part Number", "Completion"}) {
        w.sortPicker()->setCurrentIndex(w.sortPicker()->findText(QString::fromLatin1(sort)));
        SCOPED_TRACE(QStringLiteral("%1 / %2 / %3").arg(search, group, sort).toStdString());
        // Each section holds its lines in the list's order; the sections come in their own order.
        QStringList expected;
        for (const auto& item : m.filteredItems()) expected.append(item.id);
        QStringList shown = w.linesView()->lineIDs();
        ASSERT_EQ(shown.size(), expected.size());
        if (QStringLiteral("None") == QLatin1String(group)) {
          EXPECT_EQ(shown, expected);
        }
        for (const PartLineSection& section : w.linesView()->sections()) {
          qsizetype previous = -1;
          for (const qsizetype at : section.lines) {
            const qsizetype order = expected.indexOf(w.linesView()->lines()[at].id);
            EXPECT_GT(order, previous);
            previous = order;
          }
        }
        for (const QString& id : shown) EXPECT_FALSE(w.linesView()->countText(id).isEmpty());
      }
    }
  }
  w.searchField()->clear();
  w.groupPicker()->setCurrentIndex(w.groupPicker()->findText(QStringLiteral("None")));
  w.sortPicker()->setCurrentIndex(w.sortPicker()->findText(QStringLiteral("Part Number")));
  // A click reaches the line drawn where it lands, whatever its position in the inventory.
  const QString last = w.linesView()->lineIDs().last();
  w.linesView()->scrollToLine(last);
  const int owned = w.linesView()->countText(last).section(u'/', 0, 0).toInt();
  click(w.linesView()->plusRect(last));
  EXPECT_EQ(w.linesView()->countText(last).section(u'/', 0, 0).toInt(), owned + 1);
}

TEST_F(PartsChecklistWindowTest, OneWindowPerCopyKeyedByItsObjectIDNotItsTitle) {
  RebrickableCatalog::replaceShared(f_.catalog);
  WindowManager windows;
  ShellViews::shared().partsChecklistWindow = [&](const ObjectID& copy) {
    return makePartsChecklistWindow(copy, f_.view());
  };
  const auto first = f_.copyOf(QStringLiteral("6000-1"), QStringLiteral("Police Station"));
  const auto second = f_.copyOf(QStringLiteral("6000-1"), QStringLiteral("Police Station"));
  QWidget* a = SceneWindows::openPartsChecklist(first->objectID(), windows, &f_.view());
  QWidget* b = SceneWindows::openPartsChecklist(second->objectID(), windows, &f_.view());
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b) << "two copies of one set have two windows, though their titles are equal";
  EXPECT_EQ(a->windowTitle(), b->windowTitle());
  EXPECT_EQ(SceneWindows::openPartsChecklist(first->objectID(), windows, &f_.view()), a);
  EXPECT_TRUE(qobject_cast<PartsChecklistWindow*>(a));
  a->close();
  b->close();
  QTest::qWait(20);  // the closed windows go with their loads still on the pool
  ShellViews::shared().partsChecklistWindow = nullptr;
  RebrickableCatalog::resetShared();
}

TEST_F(PartsChecklistWindowTest, APreviewClosedByAClickOutsideIsForgottenAndTheNextOneOpens) {
  auto& w = open(QStringLiteral("6000-1"));
  PartLinesView& lines = *w.linesView();
  click(lines.imageRect(QStringLiteral("3001-4")));
  QWidget* first = lines.previewPopup();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(-20, -20));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(lines.previewPopup(), nullptr);
  click(lines.imageRect(QStringLiteral("3024-4")));
  ASSERT_NE(lines.previewPopup(), nullptr);
  EXPECT_TRUE(lines.previewPopup()->isVisible());
}

TEST_F(PartsChecklistWindowTest, ACopyWithoutInventoryShowsTheNoDataState) {
  auto& w = open(QStringLiteral("9999-1"), QString());
  EXPECT_EQ(w.windowTitle(), "9999 9999-1");
  EXPECT_NE(w.currentContent(), w.linesView());
  EXPECT_EQ(w.percentageLabel()->text(), "0%");
  EXPECT_FALSE(w.printButton()->isEnabled());
}

TEST_F(PartsChecklistWindowTest, PrintsTheMissingPartsToAPdf) {
  auto& w = open(QStringLiteral("6000-1"));
  w.viewModel().increment(*test::findItem(w.viewModel(), "sticker1-0"));
  w.viewModel().increment(*test::findItem(w.viewModel(), "3001-4"));
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("missing.pdf"));
  int runs = 0;
  w.setPrintRunner([&](QWidget*, const MissingPartsDocument& document) {
    ++runs;
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    printMissingParts(writer, document);
  });
  w.printMissingParts();
  EXPECT_TRUE(w.isPrefetchingForPrint());
  EXPECT_FALSE(w.printButton()->isEnabled()) << "one print job at a time";
  w.printMissingParts();
  ASSERT_TRUE(test::waitFor([&] { return runs > 0; }, 20000));
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(w.isPrefetchingForPrint());

  const QString text = test::pdfText(path);
  for (const char* expected : {"Missing Parts", "6000 — Police Station", "6 parts, 26 pieces needed", "Brick 2 x 4",
                               "×11", "Plate 1 x 1", "Torso Police", "1/1"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  }
  EXPECT_FALSE(text.contains(QStringLiteral("Sticker Sheet"))) << "complete lines are not printed";
}

// The printout is painted off the main thread while the window shows that it prints.
TEST_F(PartsChecklistWindowTest, PaintsThePrintoutInTheBackground) {
  auto& w = open(QStringLiteral("6000-1"));
  w.viewModel().increment(*test::findItem(w.viewModel(), "sticker1-0"));
  w.viewModel().increment(*test::findItem(w.viewModel(), "3001-4"));
  GatedPrint print;
  print.start(w);
  EXPECT_FALSE(w.printButton()->isEnabled()) << "one print job at a time";
  // Counts changed while the pages are painted do not reach them.
  w.viewModel().increment(*test::findItem(w.viewModel(), "3001-4"));
  print.gate->release();
  ASSERT_TRUE(test::waitFor([&] { return !w.isPrinting() && print.chosen.expired(); }, 20000));
  EXPECT_TRUE(w.printButton()->isEnabled());

  const QString text = test::pdfText(print.path);
  for (const char* expected : {"Missing Parts", "6000 — Police Station", "6 parts, 26 pieces needed", "Brick 2 x 4",
                               "×11", "Plate 1 x 1", "Torso Police", "1/1"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  }
  EXPECT_FALSE(text.contains(QStringLiteral("Sticker Sheet"))) << "complete lines are not printed";
}

// A screen of 800 points (1600 pixels at scale 2) holds the window and its frame: the header's
// actions go under its counts rather than widen the window. While a print waits the search field
// keeps its width and room for its prompt, and the window its least width.
TEST_F(PartsChecklistWindowTest, TheHeaderWrapsAndTheSearchFieldKeepsItsWidthWhileAPrintWaits) {
  auto& w = open(QStringLiteral("6000-1"));
  w.viewModel().increment(*test::findItem(w.viewModel(), "3001-4"));
  const int leastWidth = w.minimumSizeHint().width();
  EXPECT_LE(leastWidth, 780);
  w.resize(leastWidth, 700);
  QApplication::processEvents();
  const QLineEdit* search = w.searchField();
  const int width = search->width();
  EXPECT_GE(width, search->fontMetrics().horizontalAdvance(search->placeholderText()) + 16);
  GatedPrint print;
  print.start(w);
  QApplication::processEvents();
  EXPECT_EQ(search->width(), width);
  EXPECT_EQ(w.minimumSizeHint().width(), leastWidth);
  print.gate->release();
  ASSERT_TRUE(test::waitFor([&] { return !w.isPrinting() && print.chosen.expired(); }, 20000));
}

TEST_F(PartsChecklistWindowTest, AWindowClosedWhilePrintingLetsThePrintoutFinish) {
  open(QStringLiteral("6000-1"));
  GatedPrint print;
  print.start(*window_);
  window_.reset();
  EXPECT_FALSE(print.chosen.expired()) << "the job holds the printer";
  print.gate->release();
  ASSERT_TRUE(test::waitFor([&] { return print.chosen.expired(); }, 20000));
  QTest::qWait(50);  // the finished job's answer finds no window
  EXPECT_TRUE(test::pdfText(print.path).contains(QStringLiteral("Missing Parts")));
}

// With no network the pictures cannot arrive: the job fails them at once instead of waiting for a
// server that would never answer, and prints their lines with the missing-picture look.
TEST_F(PartsChecklistWindowTest, WithNoNetworkThePrintoutStartsAtOnceWithoutPictures) {
  test::SilentServer silent;
  QTemporaryDir folder;
  ImageCacheConfiguration configuration;
  configuration.applicationFolder = folder.path();
  configuration.isOffline = [] { return true; };
  ImageCacheService images(configuration);
  const auto opened = openWithPictures(images, silent.baseUrl());
  PartsChecklistWindow& window = *opened;
  std::optional<MissingPartsDocument> printed;
  window.setPrintRunner([&](QWidget*, const MissingPartsDocument& document) { printed = document; });

  QElapsedTimer clock;
  clock.start();
  window.printMissingParts();
  ASSERT_TRUE(test::waitFor([&] { return printed.has_value(); }, 10000)) << "the job waited for the server";
  EXPECT_LT(clock.elapsed(), test::timeBound(2000));
  EXPECT_FALSE(printed->lines.isEmpty());
  EXPECT_TRUE(printed->partImages.isEmpty());
  EXPECT_TRUE(printed->setImage.isNull());
  silent.close();
}

// The print dialog opens as the wait for the pictures ends. No progress box outlives that wait
// (left for a later turn, it came due inside the dialog's own event loop and stood over it, and
// Print did nothing until it was cancelled), and the dialog has the keyboard at once: Escape,
// sent where the keyboard is, cancels it.
TEST_F(PartsChecklistWindowTest, ThePrintDialogOpensWithNoProgressBoxLeftAndTakesTheKeyboard) {
  auto& w = open(QStringLiteral("6000-1"));
  QApplication::setActiveWindow(&w);
  bool chosen = false;
  int boxesLeft = -1;
  bool dialogHadTheKeyboard = false;
  w.setPrintDeviceChooser([&](QWidget* parent) {
    chosen = true;
    boxesLeft = int(w.findChildren<QProgressDialog*>().size());
    QTimer poll;
    poll.setInterval(20);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      QWidget* keyboard = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
      if (keyboard && keyboard->window() == dialog) {
        dialogHadTheKeyboard = true;
        QTest::keyClick(keyboard, Qt::Key_Escape);
      } else if (waited.elapsed() > 2000) {
        dialog->reject();  // the keyboard never came to it
      }
    });
    poll.start();
    return chooseMissingPartsPrinter(parent, QStringLiteral("6000 Police Station"));
  });
  w.printMissingParts();
  ASSERT_TRUE(test::waitFor([&] { return chosen && !w.isPrefetchingForPrint() && !w.isPrinting(); }, 20000));
  EXPECT_EQ(boxesLeft, 0);
  EXPECT_TRUE(dialogHadTheKeyboard);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Escape closed the dialog";
  EXPECT_TRUE(w.printButton()->isEnabled());
}

// Printing to a file proposes the set's number and name (a slash in a name cannot stand in a file's
// name) in the folder the file panels open in, never the same "print.pdf" that a second printout
// would replace.
TEST_F(PartsChecklistWindowTest, PrintingToAFileProposesTheSetsNumberAndNameInTheLastFolder) {
  QTemporaryDir folder;
  const std::optional<QString> saved = UserDefaults::standard().get<QString>(AppSettingsKeys::kFilePanelsLastFolder);
  UserDefaults::standard().set(AppSettingsKeys::kFilePanelsLastFolder, folder.path());
  auto& w = open(QStringLiteral("6000-1"), QStringLiteral("Police Station 1/2"));
  QString proposed;
  bool shown = false;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    shown = true;
    for (const QLineEdit* field : dialog->findChildren<QLineEdit*>()) {
      if (field->text().endsWith(QStringLiteral(".pdf"))) proposed = field->text();
    }
    dialog->reject();
  });
  poll.start();
  w.printMissingParts();
  ASSERT_TRUE(test::waitFor([&] { return shown && !w.isPrefetchingForPrint(); }, 20000));
  EXPECT_EQ(proposed, QDir(folder.path()).filePath(QStringLiteral("6000 Police Station 1-2.pdf")));
  if (saved)
    UserDefaults::standard().set(AppSettingsKeys::kFilePanelsLastFolder, *saved);
  else
    UserDefaults::standard().remove(AppSettingsKeys::kFilePanelsLastFolder);
}

// `count` lines whose pictures `host` serves.
QList<PartLine> linesPicturedAt(const test::SilentServer& host, int count) {
  QList<PartLine> lines;
  for (int i = 0; i < count; ++i) {
    PartLine line;
    line.id = QStringLiteral("line%1").arg(i);
    line.imgURL = host.baseUrl() + QStringLiteral("/parts/%1.png").arg(i);
    lines.append(line);
  }
  return lines;
}

// On a silent picture host all the pictures together wait no longer than one download's request
// time-out (here a fiftieth of the real one); the printout gets the pictures that were kept and a
// placeholder for the rest.
TEST(MissingPartsPrefetch, ASilentHostHoldsAllThePicturesNoLongerThanOneRequestTimeOut) {
  const test::ShortNetworkTimeouts timeouts(0.02);
  test::SilentServer silent;
  QTemporaryDir folder;
  ImageCacheConfiguration configuration;
  configuration.applicationFolder = folder.path();
  ImageCacheService images(configuration);
  QList<PartLine> lines = linesPicturedAt(silent, 200);
  for (const int keptLine : {0, 150}) {
    QFile kept(QDir(images.diskCacheFolder()).filePath(ImageCacheService::cacheKey(*lines[keptLine].imgURL)));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write(test::encodedPicture({40, 30}, Qt::blue));
  }

  MissingPartsPrefetch prefetch(images, silent.baseUrl() + QStringLiteral("/set.png"), lines);
  std::optional<QHash<QString, QImage>> printed;
  QObject::connect(&prefetch, &MissingPartsPrefetch::finished,
                   [&](const QImage&, const QHash<QString, QImage>& parts) { printed = parts; });
  // One download after another, eight at a time, would take 25 request time-outs (7.5 s here).
  ASSERT_TRUE(test::waitFor([&] { return printed.has_value(); }, 3000));
  EXPECT_EQ(QSet<QString>(printed->keyBegin(), printed->keyEnd()),
            (QSet<QString>{QStringLiteral("line0"), QStringLiteral("line150")}));
  EXPECT_FALSE(prefetch.isRunning());
  silent.close();
}

// A cancelled prefetch stops its downloads at once rather than after their time-outs, and reports
// nothing.
TEST(MissingPartsPrefetch, CancellingEndsItsDownloadsAtOnce) {
  test::SilentServer silent;
  QTemporaryDir folder;
  ImageCacheConfiguration configuration;
  configuration.applicationFolder = folder.path();
  ImageCacheService images(configuration);
  QList<PartLine> lines = linesPicturedAt(silent, 20);
  MissingPartsPrefetch prefetch(images, silent.baseUrl() + QStringLiteral("/set.png"), lines);
  bool finished = false;
  QObject::connect(&prefetch, &MissingPartsPrefetch::finished, [&] { finished = true; });
  ASSERT_TRUE(test::waitFor([&] { return images.isWorking(); }, 2000));
  QTest::qWait(100);  // the downloads are under way

  prefetch.cancel();
  for (QThreadPool* pool : images.pools()) EXPECT_TRUE(waitForPool(*pool, test::timeBound(2000)));
  QTest::qWait(50);
  EXPECT_FALSE(finished);
  EXPECT_FALSE(prefetch.isRunning());
  silent.close();
}

// The wait for the printout's pictures shows its progress and ends on Cancel, which prints nothing.
// (The rows' own pictures still load: the window is open.)
TEST_F(PartsChecklistWindowTest, PrintMissingShowsItsProgressAndCanBeCancelled) {
  test::SilentServer silent;
  QTemporaryDir folder;
  ImageCacheConfiguration configuration;
  configuration.applicationFolder = folder.path();
  ImageCacheService images(configuration);
  const auto opened = openWithPictures(images, silent.baseUrl());
  PartsChecklistWindow& window = *opened;
  bool printed = false;
  window.setPrintRunner([&](QWidget*, const MissingPartsDocument&) { printed = true; });

  window.printMissingParts();
  QProgressDialog* progress = nullptr;
  ASSERT_TRUE(test::waitFor(
      [&] {
        progress = window.findChild<QProgressDialog*>();
        return progress && progress->isVisible();
      },
      5000));
  EXPECT_EQ(progress->labelText(), localized(QStringLiteral("detail.parts.fetchingPictures")));
  EXPECT_TRUE(window.isPrefetchingForPrint());
  auto* cancel = progress->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  QTest::mouseClick(cancel, Qt::LeftButton);  // as the user cancels
  EXPECT_FALSE(window.isPrefetchingForPrint());
  EXPECT_TRUE(window.printButton()->isEnabled());
  QTest::qWait(50);
  EXPECT_FALSE(printed);
  EXPECT_EQ(window.findChild<QProgressDialog*>(), nullptr);
  silent.close();
}

// A printout printed to a file says where the file is, and opens its folder when asked.
TEST_F(PartsChecklistWindowTest, APrintoutToAFileSaysWhereItWent) {
  auto& w = open(QStringLiteral("6000-1"));
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("6000 Police Station.pdf"));
  w.setPrintDeviceChooser([&](QWidget*) {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return printer;
  });
  w.printMissingParts();
  ASSERT_TRUE(test::waitFor([&] { return !w.isPrefetchingForPrint() && !w.isPrinting() && QFile::exists(path); },
                            20000));
  EXPECT_GT(QFile(path).size(), 0);
  EXPECT_TRUE(test::writtenFileAlert(&w, path));
}

TEST_F(PartsChecklistWindowTest, AFailedPrintoutIsShown) {
  auto& w = open(QStringLiteral("6000-1"));
  QTemporaryDir folder;
  bool chosen = false;
  w.setPrintDeviceChooser([&](QWidget*) {
    chosen = true;
    return std::make_shared<QPdfWriter>(folder.filePath(QStringLiteral("no/such/folder/missing.pdf")));
  });
  w.printMissingParts();
  // The failing printout can start and end within one turn of the wait: wait for its end.
  ASSERT_TRUE(test::waitFor([&] { return chosen && !w.isPrefetchingForPrint() && !w.isPrinting(); }, 20000));
  const auto alerts = w.findChildren<QMessageBox*>();
  ASSERT_EQ(alerts.size(), 1);
  EXPECT_EQ(alerts.first()->informativeText(), localized(QStringLiteral("detail.parts.printFailed")));
  EXPECT_TRUE(w.printButton()->isEnabled());
}

TEST(PartsChecklistWindowSaveFailure, AMarkAllWhoseSaveIsRefusedShowsItsAlertWhenTheSaveHasEnded) {
  QTemporaryDir folder;
  test::ChecklistFixture f(folder.filePath(QStringLiteral("Pellworth.sqlite")));
  UserDefaults::standard().set(QStringLiteral("catalog.cdnOrigin"), QStringLiteral("http://127.0.0.1:9"));
  PartsChecklistWindow w(
      std::make_unique<PartsChecklistViewModel>(f.copyOf(QStringLiteral("6000-1")), f.view(), f.source()),
      UserDefaults::standard());
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  w.show();
  ASSERT_TRUE(test::waitFor([&] { return !w.viewModel().isLoading(); }, 5000));
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(f.container->storePath().toUtf8().constData(), &raw), SQLITE_OK);
  test::executeOrFail(raw, QStringLiteral("CREATE TRIGGER refuseNew BEFORE INSERT ON PartInventoryEntry BEGIN "
                                          "SELECT RAISE(ABORT, 'refused'); END"));
  sqlite3_close(raw);

  w.markAllAction()->trigger();
  EXPECT_TRUE(w.findChildren<QMessageBox*>().isEmpty()) << "the save is still running";
  ASSERT_TRUE(test::bulkActionEnded(w.viewModel()));
  const auto alerts = w.findChildren<QMessageBox*>();
  ASSERT_EQ(alerts.size(), 1);
  // The reason in words of ours, not the store's own text ("refused").
  EXPECT_TRUE(alerts.first()->informativeText().contains(
      QStringLiteral("the change conflicts with what the collection already holds.")))
      << alerts.first()->informativeText().toStdString();
  EXPECT_FALSE(alerts.first()->informativeText().contains(QStringLiteral("refused")));
  EXPECT_EQ(w.percentageLabel()->text(), "0%") << "the counts are the stored ones";
  EXPECT_EQ(f.view().count(FetchRequest(PartInventoryEntry::entityName())), 0);
}

// 943 of 944 pieces: the header, the ring and the copy's row count it alike, as short of complete;
// the header and the ring write one percentage, which never rounds up to 100.
TEST_F(PartsChecklistWindowTest, AChecklistOnePieceShortReadsShortOfCompleteInHeaderRingAndRow) {
  auto& w = open(QStringLiteral("7002-1"), QStringLiteral("Nearly Kit"));
  PartsChecklistViewModel& m = w.viewModel();
  w.markAllAction()->trigger();
  ASSERT_TRUE(test::bulkActionEnded(m));
  m.decrement(*test::findItem(m, QStringLiteral("3024-4")));
  ASSERT_TRUE(test::waitFor([&] { return w.piecesSummary()->text() == "943 of 944 pieces"; }, 5000));
  EXPECT_EQ(w.percentageLabel()->text(), "99%");
  EXPECT_EQ(CompletionRing::percentageText(w.completionRing()->fraction()), w.percentageLabel()->text());
  EXPECT_LT(w.completionRing()->fraction(), 1.0);
  EXPECT_EQ(w.percentageLabel()->styleSheet(),
            QStringLiteral("color: %1;").arg(completionTextColour(0.5).name(QColor::HexArgb)))
      << "the colour of a begun checklist";

  OwnedCopyListModel rows(f_.view(), QStringLiteral("7002-1"), f_.source());
  ASSERT_TRUE(test::waitFor([&] { return rows.rowCount() == 1 && rows.checklistLines(); }, 5000));
  const PartsChecklistViewModel::Completion window = m.completion();
  const ChecklistCompletion row = checklistCompletion(*m.brickSet(), rows.checklistLines());
  EXPECT_EQ(std::tuple(row.completeLines, row.lines, row.owned, row.required),
            std::tuple(window.completeLines, window.lines, window.owned, window.required));
  const ChecklistProgress badge = rows.content(0).checklist;
  EXPECT_EQ(badge.completed, 1);
  EXPECT_EQ(badge.total, 2);
  EXPECT_FALSE(badge.isComplete());
}

}  // namespace
