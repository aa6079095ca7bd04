#include "AppSupportDirectory.h"
#include "CatalogService/CatalogDumpServer.h"
#include "NotificationCenter.h"
#include "RebrickableCDN.h"
#include "Services/CatalogBuildPipeline.h"
#include "TestEnvironment.h"
#include "ViewModels/Sets/SetListViewModel.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "Views/Settings/CatalogSetupView.h"
#include "Views/Settings/CatalogUpdateStatusBar.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/SidebarView.h"
#include "support/CollectionStoreFixture.h"
#include "support/ShellFixture.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace pellworth;
using State = CatalogDatabaseService::State;

namespace {

CatalogSetupView* setupSheet() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* sheet = qobject_cast<CatalogSetupView*>(widget); sheet && sheet->isVisible()) return sheet;
  }
  return nullptr;
}

// A new user: empty profile, no catalog. The set-up sheet appears over the main window, the build
// runs (here a stand-in that puts a small catalog in place the way the service does), the sheet
// closes by itself, and the sidebar shows the catalog, selected because the collection is empty.
TEST(NewUser, BuildsTheCatalogFromTheSetUpSheetAndLandsInIt) {
  test::CollectionStoreFixture store;
  test::ShellFixture shell;
  shell.defaults->remove(QStringLiteral("hasSeenOnboarding"));
  shell.viewContext = &store.view();
  std::shared_ptr<RebrickableCatalog> catalog;
  shell.catalog = [&catalog] { return catalog; };
  shell.catalogService->build = [&](test::FakeCatalogDatabaseService& service) {
    service.setState(State::working(QStringLiteral("Downloading themes.csv..."), 0.05));
    catalog = shell.catalogFile.open();
    service.setState(State::working(QStringLiteral("Done"), 1.0));
    service.setState(State::completed());
    NotificationCenter::defaultCenter().post(CatalogDatabaseService::didUpdateNotification);
  };

  TolvanMacApp app(shell.services());
  app.start();
  MainWindow* window = app.mainWindows().first();
  QTRY_VERIFY(setupSheet() != nullptr);
  CatalogSetupView* sheet = setupSheet();
  EXPECT_EQ(sheet->parentWidget(), window);
  EXPECT_EQ(window->contentView()->model()->sidebarVM()->selectedItem(), SidebarItem(SidebarItem::Kind::allSets));

  QTest::mouseClick(sheet->startButton(), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(setupSheet() == nullptr, 3000);
  EXPECT_FALSE(app.flags()->showCatalogSetup());

  ContentViewModel* model = window->contentView()->model();
  QTRY_COMPARE(model->sidebarVM()->selectedItem(), SidebarItem(SidebarItem::Kind::catalogAll));
  QTRY_VERIFY(!model->sidebarVM()->themeTree().isEmpty());
  SidebarView* sidebar = window->contentView()->sidebar();
  QTRY_VERIFY(sidebar->indexOf(SidebarItem::catalogTheme(1, QStringLiteral("Town"))).isValid());
  QTRY_VERIFY(!model->listVM()->catalogResults().isEmpty());
  EXPECT_EQ(window->contentView()->currentContentPlace(), ContentPlace::setList);
}

// The same path end to end: the real catalog service downloads the tables from a loopback server,
// builds the catalog in the profile's application folder and swaps it in; the shell reads the
// shared catalog like the application does.
class NewUserEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AppSupportDirectory::url().startsWith(test::temporaryProfileRoot() + '/'));
    removeCatalog();
  }
  void TearDown() override {
    removeCatalog();
    UserDefaults::standard().remove(QString::fromLatin1(RebrickableCDN::originKey));
  }
  static void removeCatalog() {
    RebrickableCatalog::resetShared();
    const CatalogBuildPipeline::Files files{AppSupportDirectory::url()};
    QFile::remove(files.liveFile());
    QFile::remove(files.buildingFile());
    QDir(files.tableFolder()).removeRecursively();
  }
};

TEST_F(NewUserEndToEnd, AnEmptyProfileGetsItsCatalogFromTheSetUpSheet) {
  test::CatalogDumpServer server(test::CatalogDump::small());
  UserDefaults::standard().set(QString::fromLatin1(RebrickableCDN::originKey), server.origin());
  test::CollectionStoreFixture store;
  test::ShellFixture shell;
  shell.defaults->remove(QStringLiteral("hasSeenOnboarding"));
  CatalogDatabaseService service(AppSupportDirectory::url());
  TolvanMacApp::Services services = shell.services();
  services.catalogService = &service;
  services.catalog = sharedCatalogSource();
  services.viewContext = &store.view();

  TolvanMacApp app(services);
  app.start();
  MainWindow* window = app.mainWindows().first();
  QTRY_VERIFY(setupSheet() != nullptr);
  CatalogSetupView* sheet = setupSheet();
  EXPECT_FALSE(window->contentView()->statusBar()->isVisible());

  // The sheet shows the build's progress as the service reports it.
  double mostProgress = 0;
  QObject::connect(&service, &CatalogDatabaseService::stateChanged, sheet, [&] {
    if (sheet->currentBlock() == sheet->progressBar()->parentWidget())
      mostProgress = std::max(mostProgress, sheet->progressBar()->value() / double(sheet->progressBar()->maximum()));
  });
  QTest::mouseClick(sheet->startButton(), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(setupSheet() == nullptr, 30000);
  EXPECT_EQ(service.state(), CatalogDatabaseService::State::completed());
  EXPECT_GT(mostProgress, 0.5);
  EXPECT_TRUE(server.requests().contains(QStringLiteral("GET sets")));

  ContentViewModel* model = window->contentView()->model();
  QTRY_COMPARE(model->sidebarVM()->selectedItem(), SidebarItem(SidebarItem::Kind::catalogAll));
  SidebarView* sidebar = window->contentView()->sidebar();
  QTRY_VERIFY(sidebar->indexOf(SidebarItem::catalogTheme(1, QStringLiteral("Town"))).isValid());
  EXPECT_EQ(sidebar->list()->currentIndex(), sidebar->indexOf(SidebarItem(SidebarItem::Kind::catalogAll)));
  QTRY_COMPARE(model->listVM()->catalogResults().size(), 4);
  EXPECT_EQ(window->contentView()->currentContentPlace(), ContentPlace::setList);
  QTRY_VERIFY(!window->contentView()->statusBar()->isVisible());
}

}  // namespace
