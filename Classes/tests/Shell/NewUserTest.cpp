#include "AppSupportDirectory.h"
#include "CatalogService/CatalogDumpServer.h"
#include "EventuallyAssertions.h"
#include "NotificationCenter.h"
#include "RebrickableCDN.h"
#include "RebrickableKitSettingsKeys.h"
#include "Services/CatalogBuildPipeline.h"
#include "TestEnvironment.h"
#include "TestPaths.h"
#include "ViewModels/Sets/SetListViewModel.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "Views/Settings/CatalogSetupView.h"
#include "Views/Settings/CatalogUpdateStatusBar.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/SidebarView.h"
#include "support/ClosedPictureHost.h"
#include "support/CollectionStoreFixture.h"
#include "support/ShellFixture.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace pellworth;
using State = CatalogDatabaseService::State;

namespace {

// The first indented code block under the README's heading `heading`.
QString readmeCommands(const QString& heading) {
  QFile readme(QStringLiteral(PELLWORTH_SOURCE_DIR) + QStringLiteral("/README.md"));
  if (!readme.open(QIODevice::ReadOnly)) return {};
  const QStringList lines = QString::fromUtf8(readme.readAll()).split(u'\n');
  QStringList block;
  bool underHeading = false;
  for (const QString& line : lines) {
    if (line.startsWith(QStringLiteral("## "))) underHeading = line.mid(3) == heading;
    if (!underHeading) continue;
    if (line.startsWith(QStringLiteral("    "))) {
      block.append(line.mid(4));
    } else if (!block.isEmpty()) {
      break;
    }
  }
  return block.join(u'\n');
}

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
    NotificationCenter::defaultCenter().post(CatalogDatabaseService::kDidUpdateNotification);
  };

  TolvanMacApp app(shell.services());
  app.start();
  MainWindow* window = app.mainWindows().first();
  ASSERT_EVENTUALLY(setupSheet() != nullptr);
  CatalogSetupView* sheet = setupSheet();
  EXPECT_EQ(sheet->parentWidget(), window);
  EXPECT_EQ(window->contentView()->model()->sidebarVM()->selectedItem(), SidebarItem(SidebarItem::Kind::allSets));

  QTest::mouseClick(sheet->startButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_WITHIN(setupSheet() == nullptr, 3000);
  EXPECT_FALSE(app.flags()->showCatalogSetup());

  ContentViewModel* model = window->contentView()->model();
  ASSERT_EVENTUALLY_EQ(model->sidebarVM()->selectedItem(), SidebarItem(SidebarItem::Kind::catalogAll));
  ASSERT_EVENTUALLY(!model->sidebarVM()->themeTree().isEmpty());
  SidebarView* sidebar = window->contentView()->sidebar();
  ASSERT_EVENTUALLY(sidebar->indexOf(SidebarItem::catalogTheme(1, QStringLiteral("Town"))).isValid());
  ASSERT_EVENTUALLY(!model->listVM()->catalogResults().isEmpty());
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
    test::useClosedPictureHost();
  }
  static void removeCatalog() {
    RebrickableCatalog::resetShared();
    const CatalogBuildPipeline::Files files{AppSupportDirectory::url()};
    QFile::remove(files.liveFile());
    QFile::remove(files.buildingFile());
    QDir(files.tableFolder()).removeRecursively();
  }

  // A new user's application: the real catalog service in the profile's application folder.
  TolvanMacApp::Services newUserServices() {
    shell_.defaults->remove(QStringLiteral("hasSeenOnboarding"));
    service_ = std::make_unique<CatalogDatabaseService>(AppSupportDirectory::url());
    TolvanMacApp::Services services = shell_.services();
    services.catalogService = service_.get();
    services.catalog = sharedCatalogSource();
    services.viewContext = &store_.view();
    return services;
  }

  test::CollectionStoreFixture store_;
  test::ShellFixture shell_;
  std::unique_ptr<CatalogDatabaseService> service_;
};

TEST_F(NewUserEndToEnd, AnEmptyProfileGetsItsCatalogFromTheSetUpSheet) {
  test::CatalogDumpServer server(test::CatalogDump::small());
  UserDefaults::standard().set(RebrickableKitSettingsKeys::kCatalogOrigin, server.origin());
  TolvanMacApp app(newUserServices());
  CatalogDatabaseService& service = *service_;
  app.start();
  MainWindow* window = app.mainWindows().first();
  ASSERT_EVENTUALLY(setupSheet() != nullptr);
  CatalogSetupView* sheet = setupSheet();
  EXPECT_FALSE(window->contentView()->statusBar()->isVisible());

  // The sheet shows the build's progress as the service reports it.
  double mostProgress = 0;
  QObject::connect(&service, &CatalogDatabaseService::stateChanged, sheet, [&] {
    if (sheet->currentBlock() == sheet->progressBar()->parentWidget())
      mostProgress = std::max(mostProgress, sheet->progressBar()->value() / double(sheet->progressBar()->maximum()));
  });
  QTest::mouseClick(sheet->startButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_WITHIN(setupSheet() == nullptr, 30000);
  EXPECT_EQ(service.state(), CatalogDatabaseService::State::completed());
  EXPECT_GT(mostProgress, 0.5);
  EXPECT_TRUE(server.requests().contains(QStringLiteral("GET sets")));

  ContentViewModel* model = window->contentView()->model();
  ASSERT_EVENTUALLY_EQ(model->sidebarVM()->selectedItem(), SidebarItem(SidebarItem::Kind::catalogAll));
  SidebarView* sidebar = window->contentView()->sidebar();
  ASSERT_EVENTUALLY(sidebar->indexOf(SidebarItem::catalogTheme(1, QStringLiteral("Town"))).isValid());
  EXPECT_EQ(sidebar->list()->currentIndex(), sidebar->indexOf(SidebarItem(SidebarItem::Kind::catalogAll)));
  ASSERT_EVENTUALLY_EQ(model->listVM()->catalogResults().size(), 4);
  EXPECT_EQ(window->contentView()->currentContentPlace(), ContentPlace::setList);
  ASSERT_EVENTUALLY(!window->contentView()->statusBar()->isVisible());
}

// A new user without network follows the README's offline steps on an empty profile: the tables
// in a folder, the README's commands run as they stand, the first start's set-up sheet builds the
// catalog from that folder.
TEST_F(NewUserEndToEnd, TheReadmesOfflineStepsWorkOnAnEmptyProfile) {
  const QString home = qEnvironmentVariable("HOME");
  ASSERT_TRUE(home.startsWith(test::temporaryProfileRoot() + '/'));
  const QString settingsFile = AppSupportDirectory::url() + QStringLiteral("/UserDefaults.json");
  UserDefaults::standard().sync();  // nothing left pending to write over the new file
  QFile::remove(settingsFile);
  ASSERT_FALSE(QFile::exists(settingsFile));

  const QString commands = readmeCommands(QStringLiteral("A catalog without the internet"));
  ASSERT_TRUE(commands.contains(QStringLiteral("folder=$HOME/rebrickable"))) << commands.toStdString();
  const QString tables = home + QStringLiteral("/rebrickable/media/downloads");
  ASSERT_TRUE(QDir().mkpath(tables));
  const test::CatalogDump dump = test::CatalogDump::small();
  for (auto it = dump.tables.begin(); it != dump.tables.end(); ++it) {
    QFile file(tables + u'/' + it.key() + QStringLiteral(".csv.gz"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(test::gzip(it.value()));
  }
  QProcess terminal;
  terminal.start(QStringLiteral("bash"), {QStringLiteral("-euc"), commands});
  ASSERT_TRUE(terminal.waitForFinished(10000));
  ASSERT_EQ(terminal.exitCode(), 0) << terminal.readAllStandardError().toStdString();
  ASSERT_TRUE(QFile::exists(settingsFile));

  // The application reads its settings from that file as it starts.
  UserDefaults::standard().sync();
  EXPECT_EQ(RebrickableCDN::origin(), QStringLiteral("file://") + home + QStringLiteral("/rebrickable"));
  TolvanMacApp app(newUserServices());
  const CatalogDatabaseService& service = *service_;
  app.start();
  ASSERT_EVENTUALLY(setupSheet() != nullptr);
  QTest::mouseClick(setupSheet()->startButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY_WITHIN(setupSheet() == nullptr, 30000);
  EXPECT_EQ(service.state(), CatalogDatabaseService::State::completed()) << service.state().text().toStdString();
  ContentViewModel* model = app.mainWindows().first()->contentView()->model();
  ASSERT_EVENTUALLY_EQ(model->listVM()->catalogResults().size(), 4);
}

}  // namespace
