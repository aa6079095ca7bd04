#include "NotificationCenter.h"
#include "ViewModels/Sets/SetListViewModel.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "Views/Settings/CatalogSetupView.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/SidebarView.h"
#include "support/CollectionStoreFixture.h"
#include "support/ShellFixture.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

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

}  // namespace
