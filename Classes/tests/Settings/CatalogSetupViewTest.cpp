/*
 * Tests the catalog setup sheet and the update status bar, two widgets that follow the state of
 * one catalog database service. A fake service stands behind them: tests set its state by hand and
 * check which block, texts and progress the widget shows, or click a button and count the builds
 * started. Going from idle through working to completed or failed decides what the sheet offers
 * and when it closes. Clicks and closing take effect later, so those results are awaited.
 */
#include "EventuallyAssertions.h"
#include "Localization.h"
#include "TimeBounds.h"
#include "Views/Settings/CatalogSetupView.h"
#include "Views/Settings/CatalogUpdateStatusBar.h"
#include "support/FakeCatalogDatabaseService.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

using pellworth::CatalogSetupView;
using pellworth::CatalogUpdateStatusBar;
using pellworth::localized;
using State = pellworth::CatalogDatabaseService::State;
using pellworth::test::FakeCatalogDatabaseService;

namespace {

// The sheet works on service_, so TearDown deletes it before the members go. GoogleTest runs
// TearDown even if an assertion in SetUp failed, so the sheet is freed then too.
class CatalogSetupViewTest : public testing::Test {
 protected:
  void SetUp() override {
    sheet_ = new CatalogSetupView(service_);
    sheet_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet_));
  }
  void TearDown() override { delete sheet_; }

  QTemporaryDir folder_;
  FakeCatalogDatabaseService service_{folder_.path()};
  CatalogSetupView* sheet_ = nullptr;
};

TEST_F(CatalogSetupViewTest, IdleWordingFollowsWhetherACatalogFileExistsAndBothButtonsBuild) {
  // Each block is the parent widget of its buttons, so a button's parent tells which block is
  // showing.
  EXPECT_EQ(sheet_->currentBlock(), sheet_->startButton()->parentWidget());
  EXPECT_EQ(sheet_->startButton()->text(), localized(QStringLiteral("catalogSetup.download.button")));
  EXPECT_TRUE(sheet_->explanationLabel()->text().contains(localized(QStringLiteral("app.title"))));
  // Keeps the fake from going to working when a build starts, so the sheet stays on its idle block
  // and the start button can be clicked a second time.
  service_.enterWorkingOnBuild = false;
  QTest::mouseClick(sheet_->startButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(service_.buildsStarted, 1);

  // An unusable file still counts as present: the rebuild wording, the same build.
  QFile file(service_.catalogPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // The service is idle already, so it goes to failed and back: the sheet sees a change of state
  // and looks for the file again.
  service_.setState(State::failed(QStringLiteral("x")));
  service_.setState(State::idle());
  EXPECT_EQ(sheet_->startButton()->text(), localized(QStringLiteral("catalogSetup.rebuild.button")));
  QTest::mouseClick(sheet_->startButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(service_.buildsStarted, 2);
}

// While the catalog is not ready the sheet offers only what can be done: stopping the build.
TEST_F(CatalogSetupViewTest, WorkingShowsTheStatusVerbatimUnderTheBarAndOnlyCancelWhichStopsTheBuild) {
  QTest::mouseClick(sheet_->startButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(service_.buildsStarted, 1);
  // Kept here so that the task can still be asked about its cancellation after the click.
  const auto task = service_.currentTask();
  ASSERT_TRUE(task);
  service_.setState(State::working(QStringLiteral("Downloading sets.csv..."), 0.0));
  EXPECT_EQ(sheet_->currentBlock(), sheet_->cancelButton()->parentWidget());
  EXPECT_EQ(sheet_->statusLabel()->text(), QStringLiteral("Downloading sets.csv..."));
  EXPECT_EQ(sheet_->progressBar()->value(), 0);
  service_.setState(State::working(QStringLiteral("Done"), 1.0));
  EXPECT_EQ(sheet_->progressBar()->value(), sheet_->progressBar()->maximum());
  QStringList offered;
  // isVisibleTo() tells whether a button would show with the sheet, so buttons hidden inside the
  // block are left out.
  for (const QPushButton* button : sheet_->currentBlock()->findChildren<QPushButton*>())
    if (button->isVisibleTo(sheet_)) offered.append(button->text());
  EXPECT_EQ(offered, QStringList{localized(QStringLiteral("general.cancel"))});

  QTest::mouseClick(sheet_->cancelButton(), Qt::LeftButton);
  // Cancelling only asks the task to stop. The service is still working, so the sheet stays open
  // on this block, now without its button, until the service reports idle.
  EXPECT_TRUE(task->isCancelled());
  EXPECT_TRUE(sheet_->isVisible());
  EXPECT_FALSE(sheet_->cancelButton()->isVisibleTo(sheet_));
  // The stopped build leaves the service idle: the sheet offers to start again.
  service_.setState(State::idle());
  EXPECT_EQ(sheet_->currentBlock(), sheet_->startButton()->parentWidget());
  EXPECT_TRUE(sheet_->isVisible());
}

// A check for updates shows as work too, with nothing to stop.
TEST_F(CatalogSetupViewTest, ACheckWithoutABuildOffersNoButton) {
  // The state is set directly and no build was started, so there is no task that Cancel could
  // stop.
  service_.setState(State::working(QStringLiteral("Checking for updates..."), 0.0));
  EXPECT_EQ(sheet_->currentBlock(), sheet_->cancelButton()->parentWidget());
  EXPECT_FALSE(sheet_->cancelButton()->isVisibleTo(sheet_));
}

TEST_F(CatalogSetupViewTest, ClosesItselfHalfASecondAfterTheBuildCompletes) {
  // The sheet has to see work before completion: one that opens on a completed state stays open,
  // as a later test shows.
  service_.setState(State::working(QStringLiteral("Finalizing..."), 0.95));
  service_.setState(State::completed());
  EXPECT_TRUE(sheet_->isVisible());
  EXPECT_EQ(sheet_->currentBlock()->findChildren<QPushButton*>().size(), 0);
  // Half the delay has passed, so the sheet must still be there; the line after next then allows
  // it ample time to go.
  QTest::qWait(CatalogSetupView::kCloseDelayMs / 2);
  EXPECT_TRUE(sheet_->isVisible());
  ASSERT_EVENTUALLY_WITHIN(!sheet_->isVisible(), 2000);
}

TEST_F(CatalogSetupViewTest, AFailureShowsTheMessageAndRetryStartsAgain) {
  service_.setState(State::failed(QStringLiteral("The catalog database was built but contains no sets.")));
  EXPECT_EQ(sheet_->currentBlock(), sheet_->retryButton()->parentWidget());
  EXPECT_EQ(sheet_->failureLabel()->text(), QStringLiteral("The catalog database was built but contains no sets."));
  QTest::mouseClick(sheet_->retryButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_EQ(service_.buildsStarted, 1);
  // Here the fake does go to working when the build starts, so the failure gives way to the block
  // with Cancel.
  EXPECT_EQ(sheet_->currentBlock(), sheet_->cancelButton()->parentWidget());
}

TEST_F(CatalogSetupViewTest, EscapeAndTheCloseButtonDoNotCloseIt) {
  QTest::keyClick(sheet_, Qt::Key_Escape);
  EXPECT_TRUE(sheet_->isVisible());
  // close() returns false when the widget refuses the close event, which covers the window's close
  // button as well.
  EXPECT_FALSE(sheet_->close());
  EXPECT_TRUE(sheet_->isVisible());
  service_.setState(State::working(QStringLiteral("Importing sets..."), 0.6));
  QTest::keyClick(sheet_, Qt::Key_Escape);
  EXPECT_TRUE(sheet_->isVisible());
}

// A sheet of the main window: a dialog over it with a title and no window buttons.
TEST(CatalogSetupViewOpening, IsADialogOfItsWindowWithoutWindowButtons) {
  QTemporaryDir folder;
  FakeCatalogDatabaseService service(folder.path());
  QWidget window;
  // Declared after its parent, so it is destroyed first and leaves the window's list of children.
  // The other way round the window would delete an object that lives on the stack.
  CatalogSetupView sheet(service, &window);
  EXPECT_EQ(sheet.windowType(), Qt::Dialog);
  EXPECT_EQ(sheet.parentWidget(), &window);
  EXPECT_TRUE(sheet.windowFlags() & Qt::WindowTitleHint);
  // Tested one flag at a time, so a failure prints the flag that is set.
  for (const Qt::WindowType button : {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                      Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
    EXPECT_FALSE(sheet.windowFlags() & button) << int(button);
}

TEST(CatalogSetupViewOpening, TheStateItOpensWithNeverClosesIt) {
  QTemporaryDir folder;
  FakeCatalogDatabaseService service(folder.path());
  // Set before the sheet is made, so the sheet sees no change to completed, only a state that was
  // there from the start.
  service.setState(State::completed());
  CatalogSetupView sheet(service);
  sheet.show();
  // Waits longer than the closing delay, so a closing timer started on opening would have fired by
  // now.
  QTest::qWait(CatalogSetupView::kCloseDelayMs + pellworth::test::timeBound(200));
  EXPECT_TRUE(sheet.isVisible());
}

TEST(CatalogUpdateStatusBar, ShowsOnlyWhileWorkingWithProgressAboveZero) {
  QTemporaryDir folder;
  FakeCatalogDatabaseService service(folder.path());
  CatalogUpdateStatusBar bar(service);
  struct Case {
    State state;
    bool shown;
  };
  // NaN is not above zero, so it must count as no progress and keep the bar hidden.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c :
       {Case{State::idle(), false}, Case{State::working(QStringLiteral("Checking for updates..."), 0.0), false},
        Case{State::working(QStringLiteral("NaN"), nan), false},
        Case{State::working(QStringLiteral("Downloading themes.csv..."), 0.01), true}, Case{State::completed(), false},
        Case{State::failed(QStringLiteral("boom")), false}}) {
    service.setState(c.state);
    EXPECT_EQ(bar.wantsToShow(), c.shown) << c.state.text().toStdString();
    if (c.shown) {
      EXPECT_TRUE(bar.isVisibleTo(nullptr) || !bar.isHidden());
      EXPECT_EQ(bar.statusLabel()->text(), c.state.status());
      // Progress is shown in thousandths: 0.01 gives 10, as 0.9 gives 900 in the next test.
      EXPECT_EQ(bar.progressBar()->value(), 10);
    }
  }
}

TEST(CatalogUpdateStatusBar, FollowsProgressWithoutReinsertingAndLeavesWhenWorkEnds) {
  QTemporaryDir folder;
  FakeCatalogDatabaseService service(folder.path());
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  // The window owns the bar and deletes it, hence the reference to an object made with new. The
  // service is declared before the window and so outlives both.
  auto& bar = *new CatalogUpdateStatusBar(service, &window);
  layout->addWidget(&bar);  // as in the main window, where a layout gives the bar its height
  window.show();
  EXPECT_TRUE(bar.isHidden());
  service.setState(State::working(QStringLiteral("Importing parts..."), 0.5));
  EXPECT_FALSE(bar.isHidden());
  // The layout gives the bar its height only once events have run, so the height is read after it
  // has settled.
  ASSERT_EVENTUALLY(bar.height() > 0);
  const int settled = bar.height();
  service.setState(State::working(QStringLiteral("Creating indexes..."), 0.9));
  EXPECT_EQ(bar.statusLabel()->text(), QStringLiteral("Creating indexes..."));
  EXPECT_EQ(bar.progressBar()->value(), 900);
  // The same height after a second working state shows that the bar was updated in place.
  EXPECT_EQ(bar.height(), settled);
  service.setState(State::completed());
  // Hiding may come a little after the state changes, so it is awaited.
  ASSERT_EVENTUALLY_WITHIN(bar.isHidden(), 2000);
}

}  // namespace
