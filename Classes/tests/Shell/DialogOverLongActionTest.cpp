#include "ImageHost.h"
#include "Model/BrickSet.h"
#include "Model/PersistenceController.h"
#include "ParameterNames.h"
#include "Parts/ChecklistFixture.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "Views/CollectionFiles/CollectionFileCommands.h"
#include "Views/CollectionFiles/ExportOptionsView.h"
#include "Views/Parts/PartsChecklistWindow.h"
#include "Views/Settings/CatalogSetupView.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/FilePanels.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/ShellViews.h"
#include "support/ClosedPictureHost.h"
#include "support/HeldWriteTransaction.h"
#include "support/ShellFixture.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPdfWriter>
#include <QProgressBar>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <ostream>

using namespace pellworth;

namespace {

// A long action of the application, held under way until `release`: `ended` says its end has
// come and what it made is there (a file written, the rows stored, its alert shown).
class Scene;
struct LongAction {
  const char* name;
  std::function<void(Scene&)> start;
  std::function<void(Scene&)> release;
  std::function<bool(Scene&)> ended;
};

// A main window over a store of its own, with the collection-file commands of the application.
class Scene {
 public:
  Scene() {
    shell_.viewContext = &persistence_.viewContext();
    installCollectionFileCommands(ShellViews::shared(),
                                  {[this] { return persistence_.newBackgroundContext(); },
                                   [this] {
                                     return MinifigSyncEnvironment{shell_.openCatalog, shell_.defaults.get(), {}};
                                   }});
    TolvanMacApp::Services services = shell_.services();
    services.workerPools = [] { return sharedPools(); };
    services.releaseServices = [] {};
    app_ = std::make_unique<TolvanMacApp>(services);
    app_->start();
  }
  ~Scene() {
    checklist.reset();
    worker_.reset();
    app_->shutDown();
    ShellViews::shared() = savedViews_;
    FilePanels::savePanel() = savedPanel_;
  }

  MainWindow* window() const { return app_->mainWindows().first(); }
  test::FakeCatalogDatabaseService& catalogService() { return *shell_.catalogService; }
  QString path(const QString& name) const { return folder_.filePath(name); }
  int storedCopies() {
    return persistence_.newBackgroundContext()->count(FetchRequest(BrickSet::entityName()));
  }
  // Holds the store's write lock until released: an import waits for it.
  void holdTheStore() { worker_ = test::holdWriteTransaction(persistence_); }
  void releaseTheStore() { worker_->release(); }
  // A visible alert over the main window titled `title`.
  bool showsAlert(const QString& title) const {
    for (auto* box : window()->findChildren<QMessageBox*>())
      if (box->isVisible() && box->text() == title) return true;
    return false;
  }

  test::ImageHost pictures;
  test::ChecklistFixture checklistFixture;
  std::unique_ptr<PartsChecklistWindow> checklist;
  QPointer<CatalogSetupView> catalogSetup;

 private:
  QTemporaryDir folder_;
  PersistenceController persistence_{folder_.filePath(QStringLiteral("Pellworth.sqlite"))};
  test::ShellFixture shell_;
  const ShellViews savedViews_ = ShellViews::shared();
  const FilePanels::SavePanel savedPanel_ = FilePanels::savePanel();
  std::unique_ptr<TolvanMacApp> app_;
  std::unique_ptr<test::HeldWorker> worker_;
};

void PrintTo(const LongAction& action, std::ostream* out) { *out << action.name; }

const LongAction kActions[] = {
      {"printMissingParts",
       [](Scene& scene) {
         // Pictures that wait: the progress box shows.
         scene.pictures.hold();
         UserDefaults::standard().set(RebrickableKitSettingsKeys::kCatalogOrigin, scene.pictures.baseUrl());
         test::ChecklistFixture& f = scene.checklistFixture;
         scene.checklist = std::make_unique<PartsChecklistWindow>(
             std::make_unique<PartsChecklistViewModel>(f.copyOf(QStringLiteral("6000-1")), f.view(), f.source()),
             UserDefaults::standard());
         scene.checklist->setAttribute(Qt::WA_DeleteOnClose, false);
         scene.checklist->setPrintDeviceChooser([&scene](QWidget*) {
           return std::make_shared<QPdfWriter>(scene.path(QStringLiteral("missing.pdf")));
         });
         scene.checklist->show();
         ASSERT_TRUE(test::waitFor([&] { return !scene.checklist->viewModel().isLoading(); }, 5000));
         scene.checklist->printMissingParts();
         ASSERT_TRUE(test::waitFor(
             [&] {
               auto* progress = scene.checklist->findChild<QProgressDialog*>();
               return progress && progress->isVisible();
             },
             5000));
       },
       [](Scene& scene) { scene.pictures.release(); },
       [](Scene& scene) {
         return !scene.checklist->isPrefetchingForPrint() && !scene.checklist->isPrinting() &&
                QFile(scene.path(QStringLiteral("missing.pdf"))).size() > 0;
       }},
      {"importCollectionFile",
       [](Scene& scene) {
         QFile file(scene.path(QStringLiteral("copies.csv")));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write("id,set_number,notes,entry_type\nA,6000-1,boxed,owned\nB,6000-1,,owned\n");
         file.close();
         scene.holdTheStore();
         scene.window()->contentView()->handleDroppedFiles({file.fileName()});
       },
       [](Scene& scene) { scene.releaseTheStore(); },
       [](Scene& scene) {
         return scene.showsAlert(localized(QStringLiteral("import.complete.title"))) && scene.storedCopies() == 2;
       }},
      {"exportCollection",
       [](Scene& scene) {
         FilePanels::savePanel() = [&scene](QWidget*, const QString&, const QString&) {
           return scene.path(QStringLiteral("export.csv"));
         };
         ShellViews::shared().exportInventory(*scene.window()->contentView());
         auto* sheet = scene.window()->findChild<ExportOptionsView*>();
         ASSERT_NE(sheet, nullptr);
         // The sheet closes at once; the export follows it a moment later.
         QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
       },
       [](Scene&) {},
       [](Scene& scene) { return QFile(scene.path(QStringLiteral("export.csv"))).size() > 0; }},
      {"catalogRebuild",
       [](Scene& scene) {
         scene.catalogSetup = new CatalogSetupView(scene.catalogService(), scene.window());
         scene.catalogSetup->setAttribute(Qt::WA_DeleteOnClose);
         scene.catalogSetup->open();
         QTest::mouseClick(scene.catalogSetup->startButton(), Qt::LeftButton);
         ASSERT_TRUE(test::waitFor([&] { return scene.catalogSetup->progressBar()->isVisible(); }, 5000));
       },
       [](Scene& scene) {
         scene.catalogService().setState(CatalogDatabaseService::State::completed());
       },
       // The sheet shows that it is done, and soon closes by itself.
       [](Scene& scene) {
         return scene.catalogService().state().kind() == CatalogDatabaseService::State::Kind::completed &&
                (!scene.catalogSetup || !scene.catalogSetup->progressBar()->isVisible());
       }},
};

class DialogOverLongActionTest : public testing::TestWithParam<LongAction> {
 protected:
  void TearDown() override { test::useClosedPictureHost(); }
};

// An alert opened in a loop of its own (as the About box is) while a long action runs, the
// action ending behind it: its end still comes and shows, what it made is kept, and no progress
// box is left behind, under the alert or after it.
TEST_P(DialogOverLongActionTest, TheActionEndsAndShowsBehindTheDialogAndLeavesNoProgressBox) {
  Scene scene;
  const LongAction& action = GetParam();
  action.start(scene);
  ASSERT_FALSE(testing::Test::HasFatalFailure());

  bool endedUnderTheDialog = false;
  QTimer::singleShot(0, [&] {
    QMessageBox dialog(QMessageBox::Information, QStringLiteral("About"), QStringLiteral("Pellworth"));
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!action.ended(scene)) return;
      endedUnderTheDialog = true;
      dialog.done(0);
    });
    QTimer::singleShot(50, [&] {
      action.release(scene);
      poll.start();
    });
    // Never past the bound: the test fails instead of waiting.
    QTimer::singleShot(test::timeBound(10'000), &dialog, [&] { dialog.done(0); });
    dialog.exec();
  });
  ASSERT_TRUE(test::waitFor([&] { return endedUnderTheDialog; }, 15'000)) << "the action's end never came";
  QTest::qWait(500);  // a progress box's pending show would come due now
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* progress = qobject_cast<QProgressDialog*>(widget);
    EXPECT_FALSE(progress && progress->isVisible()) << "a progress box outlived its work";
  }
  EXPECT_TRUE(action.ended(scene)) << "what the action made is gone";
}

INSTANTIATE_TEST_SUITE_P(EveryLongAction, DialogOverLongActionTest,
                         testing::ValuesIn(kActions), test::NamedCase());

}  // namespace
