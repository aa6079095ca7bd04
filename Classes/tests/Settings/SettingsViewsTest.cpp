/*
 * Shows the settings pages, the credential sheets and the onboarding as real widgets, works them
 * with clicks and keys, and checks what is visible and what was stored. Credentials go through a
 * CredentialEnvironment with the real adapters, preferences through a defaults file in a temporary
 * folder. Saving, measuring and removing finish on workers, so those results are awaited with
 * waitFor. The save panel, the shell's view factories and the layout direction belong to the whole
 * process, so a test that changes one has to put it back for the next.
 */
#include "Localization.h"
#include "Settings/CredentialEditorSupport.h"
#include "TimeBounds.h"
#include "ViewModels/Settings/BrickLinkCredentialEditorViewModel.h"
#include "ViewModels/Settings/CredentialEditorViewModel.h"
#include "Views/Settings/APIKeysSettingsTab.h"
#include "Views/Settings/AboutSettingsTab.h"
#include "Views/Settings/BrickLinkCredentialEditorSheet.h"
#include "Views/Settings/CacheSettingsTab.h"
#include "Views/Settings/CredentialEditorSheet.h"
#include "Views/Settings/CredentialInputRow.h"
#include "Views/Settings/GeneralSettingsTab.h"
#include "Views/Settings/OnboardingView.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Shell/FilePanels.h"
#include "Views/Shell/SceneWindows.h"
#include "Views/Shell/WindowManager.h"
#include "support/FakeCatalogDatabaseService.h"
#include "support/StoreReadFailure.h"
#include "support/WrittenFileAlert.h"

#include <gtest/gtest.h>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMutex>
#include <QProgressBar>
#include <QScrollArea>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace pellworth;
using test::await;

namespace {

// Digits and letters in both cases, so the search for leaked secrets has to look for the key as
// typed and in lower case.
const QString kKey = QStringLiteral("0123456789abcdef0123456789ABCDEF");
const QString kToken = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");

// Selecting everything first makes the typed text replace what is there. Key events are sent
// instead of setText() so that the row reacts as it does to a user.
void type(CredentialInputRow* row, const QString& text) {
  row->field()->setFocus();
  row->field()->selectAll();
  QTest::keyClicks(row->field(), text);
}

// The button of that text on a visible alert, if one is open.
QAbstractButton* alertButton(const QString& key) {
  // Returns null while no such alert is up, so tests poll it after the click that opens one.
  // Hidden boxes are passed over, as a closed alert may not be deleted yet.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box == nullptr || !box->isVisible()) continue;
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() == localized(key)) return button;
    }
  }
  return nullptr;
}

// A settings window over credentials and a catalog of the test's own.
struct SettingsWindowParts {
  // The window refers to these members, so the parts have to be declared before it and outlive it.
  test::CredentialEnvironment env;
  test::FakeCatalogDatabaseService catalog;
  SettingsViewModel::Environment cache;

  explicit SettingsWindowParts(const QString& folder) : catalog(folder) {
    cache.catalogService = &catalog;
    // The functions for clearing, resetting and exporting stay empty; the tests using these parts
    // do not press those buttons.
    cache.imageCacheUsage = [] { return qint64(0); };
  }
  // The caller owns the window and keeps it in a unique_ptr.
  SettingsView* window(UserDefaults& defaults) {
    return new SettingsView(new GeneralSettingsTab(defaults), new APIKeysSettingsTab(env.store, *env.registry, defaults),
                            new CacheSettingsTab(cache), new AboutSettingsTab(nullptr));
  }
};

class SettingsViewsTest : public testing::Test {
 protected:
  // The real panel comes back for the tests after this one.
  ~SettingsViewsTest() override { FilePanels::savePanel() = savedSave_; }
  // Taken before the test body runs, so it still is the real panel when the destructor puts it
  // back.
  FilePanels::SavePanel savedSave_ = FilePanels::savePanel();
  QTemporaryDir folder_;
  UserDefaults defaults_{folder_.filePath("defaults.json")};
};

TEST_F(SettingsViewsTest, GeneralTabOffersTheTenCurrenciesAndStoresTheChoiceAtOnce) {
  GeneralSettingsTab tab(defaults_);
  QStringList offered;
  for (int index = 0; index < tab.currencyPicker()->count(); ++index)
    offered.append(tab.currencyPicker()->itemText(index));
  EXPECT_EQ(offered, (QStringList{"USD", "EUR", "GBP", "CAD", "AUD", "JPY", "CHF", "SEK", "DKK", "NOK"}));
  EXPECT_EQ(tab.currencyPicker()->currentText(), QStringLiteral("USD"));
  tab.currencyPicker()->setCurrentText(QStringLiteral("JPY"));
  EXPECT_EQ(defaults_.get<QString>("preferredCurrency"), QStringLiteral("JPY"));
  // A second tab on the same defaults shows that the choice was stored and not just kept in the
  // first tab's picker.
  GeneralSettingsTab reopened(defaults_);
  EXPECT_EQ(reopened.currencyPicker()->currentText(), QStringLiteral("JPY"));
}

TEST_F(SettingsViewsTest, SettingsWindowHasTheFourTabsInOrder) {
  SettingsWindowParts parts(folder_.path());
  const std::unique_ptr<SettingsView> window(parts.window(defaults_));
  SettingsView& view = *window;
  ASSERT_EQ(view.tabs()->count(), 4);
  const QStringList keys{"settings.tab.general", "settings.tab.apiKeys", "settings.tab.cache", "settings.tab.about"};
  for (int index = 0; index < 4; ++index) EXPECT_EQ(view.tabs()->tabText(index), localized(keys[index]));

  // Tab from the tab bar goes to a control of the page: no stop of the chain is an unseen page.
  view.show();
  // Keyboard focus needs an active window; without one focusWidget() would be null below.
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  for (int index = 0; index < 4; ++index) {
    view.tabs()->setCurrentIndex(index);
    view.tabs()->tabBar()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(view.tabs()->tabBar(), Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr) << index;
    // Each page sits inside a scroll area, which can take the focus itself. A user pressing Tab
    // would then land on something with no visible focus.
    EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(next), nullptr)
        << index << ": " << next->metaObject()->className() << " takes the first Tab";
  }
}

// A price card's link opens the one settings window on its API keys, whichever page it was left on.
TEST_F(SettingsViewsTest, TheSettingsWindowOpensOnThePageAsked) {
  SettingsWindowParts parts(folder_.path());
  // The factories are shared by the process, so they are copied here and restored right after the
  // first opening, before any ASSERT can leave the test. Later openings find the existing window
  // and do not need the factory.
  const ShellViews saved = ShellViews::shared();
  ShellViews::shared().settingsView = [&]() -> QWidget* { return parts.window(defaults_); };
  WindowManager windows;
  auto* view = qobject_cast<SettingsView*>(SceneWindows::openSettings(SettingsPage::apiKeys, windows));
  ShellViews::shared() = saved;
  ASSERT_NE(view, nullptr);
  // Declared after the manager and the parts, so the window is deleted before either of them.
  const std::unique_ptr<QWidget> owned(view);
  // The tab widget holds the scroll area, so the page itself is one level further down.
  const auto page = [&] { return qobject_cast<QScrollArea*>(view->tabs()->currentWidget())->widget(); };
  EXPECT_NE(qobject_cast<APIKeysSettingsTab*>(page()), nullptr);
  view->tabs()->setCurrentIndex(0);
  EXPECT_EQ(SceneWindows::openSettings(std::nullopt, windows), view);  // the Settings command leaves the page
  EXPECT_NE(qobject_cast<GeneralSettingsTab*>(page()), nullptr);
  // The same pointer again: asking for a page switches the open window and makes no second one.
  EXPECT_EQ(SceneWindows::openSettings(SettingsPage::apiKeys, windows), view);
  EXPECT_NE(qobject_cast<APIKeysSettingsTab*>(page()), nullptr);
}

TEST_F(SettingsViewsTest, GenericEditorMasksItsFieldAndShowsTheRequiredMessageOnSave) {
  test::CredentialEnvironment env;
  CredentialEditorSheet sheet(test::providerInfo("brickeconomy"), nullptr, env.store, *env.registry);
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  EXPECT_EQ(sheet.row(CredentialFormModel::kNameKey)->field()->text(), QStringLiteral("BrickEconomy"));
  CredentialInputRow* token = sheet.row("api_token");
  ASSERT_TRUE(token);
  EXPECT_EQ(token->field()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(sheet.saveButton()->text(), localized("settings.apiKeys.editor.verifyAndAdd"));
  // The token is still empty, so this click stops at the form's own check and the sheet stays open
  // with the message under the field.
  QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
  EXPECT_TRUE(token->messageLabel()->isVisible());
  EXPECT_TRUE(sheet.isVisible());
  // Typing takes the message away at once, without another save. The spaces around the token must
  // be gone from the stored value.
  type(token, "  secret-token-value ");
  EXPECT_FALSE(token->messageLabel()->isVisible());
  QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitFor([&] { return !sheet.isVisible(); }, 15000));
  EXPECT_EQ(await(env.store.credentialValue("brickeconomy", "api_token")), QStringLiteral("secret-token-value"));
}

TEST_F(SettingsViewsTest, BrickLinkEditorShowsTheAddressCopiesItAndKeepsSecretsOutOfTitlesAndSettings) {
  test::CredentialEnvironment env;
  BrickLinkCredentialEditorSheet sheet(test::providerInfo("bricklink"), nullptr, env.store, *env.registry,
                                       [] { return std::optional<QString>("192.0.2.99"); });
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  // The address is not looked up while the sheet is being built, so its label appears a little
  // later.
  ASSERT_TRUE(test::waitFor([&] { return sheet.addressLabel()->isVisible(); }));
  EXPECT_EQ(sheet.addressLabel()->text(), QStringLiteral("192.0.2.99"));
  QTest::mouseClick(sheet.copyButton(), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("192.0.2.99"));
  EXPECT_TRUE(sheet.model()->didCopyIP());

  // A new credential starts with one empty token. Its rows have no fixed keys like consumer_key
  // and are found by the draft's id and the field.
  ASSERT_EQ(sheet.model()->draftTokens().size(), 1);
  const QUuid draft = sheet.model()->draftTokens().first().id;
  using Field = BrickLinkCredentialEditorSheet::TokenField;
  // The preset mask covers exactly one address.
  EXPECT_EQ(sheet.tokenRow(draft, Field::mask)->field()->text(), QStringLiteral("255.255.255.255"));
  for (const auto field : {Field::tokenValue, Field::tokenSecret})
    EXPECT_EQ(sheet.tokenRow(draft, field)->field()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(sheet.row("consumer_key")->field()->echoMode(), QLineEdit::Password);

  type(sheet.row("consumer_key"), kKey);
  type(sheet.row("consumer_secret"), kKey);
  type(sheet.tokenRow(draft, Field::tokenValue), kToken);
  type(sheet.tokenRow(draft, Field::tokenSecret), kToken);
  // The first save fails on purpose: a range in the address field has to be refused there, since
  // the mask has a field of its own.
  type(sheet.tokenRow(draft, Field::ip), "192.0.2.99/24");
  QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
  EXPECT_TRUE(sheet.tokenRow(draft, Field::ip)->messageLabel()->isVisible());  // "/" refused in the address
  type(sheet.tokenRow(draft, Field::ip), "192.0.2.99");
  QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitFor([&] { return !sheet.isVisible(); }, 15000));
  ASSERT_TRUE(env.store.activeCredential("bricklink"));

  // Compares the key without regard to case, because a title could show it in another case than it
  // was typed.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(window->windowTitle().contains(kKey, Qt::CaseInsensitive));
    EXPECT_FALSE(window->windowTitle().contains(kToken));
  }
  // Values still in memory would be missed by a search of the files, so both stores are written
  // out first.
  UserDefaults::standard().sync();
  env.brickLink.defaults.sync();
  for (const QString& path : {UserDefaults::standard().filePath(), env.brickLink.defaults.filePath()}) {
    QFile file(path);
    // A store that never wrote a file has nothing to search.
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains(kKey.toLower().toUtf8()) || text.contains(kKey.toUtf8())) << path.toStdString();
    EXPECT_FALSE(text.contains(kToken.toUtf8())) << path.toStdString();
  }
}

TEST_F(SettingsViewsTest, APIKeysTabListsRowsOffersTheAddMenuAndConfirmsRemoval) {
  test::CredentialEnvironment env;
  await(env.store.add("brickeconomy", "Mine", {{"api_token", "t"}}));
  // The account name contains the record's id, so it is worked out now; after the removal there is
  // no credential left to ask.
  const QString secret =
      CredentialStore::fieldAccount("brickeconomy", *env.store.activeCredential("brickeconomy")->id(), "api_token");
  APIKeysSettingsTab tab(env.store, *env.registry, defaults_);
  QList<QString> opened;
  // Returning null opens no dialog, so the test sees which sheet was asked for without having to
  // close one.
  tab.setSheetFactory([&](const APIKeysSettingsViewModel::SheetTarget& target, QWidget*) -> QDialog* {
    opened.append(target.id);
    return nullptr;
  });
  tab.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
  const auto actions = tab.addMenuButton()->menu()->actions();
  // With a BrickEconomy key stored, one of the two entries is disabled, and the other asks for the
  // sheet that adds BrickLink.
  ASSERT_EQ(actions.size(), 2);
  EXPECT_TRUE(actions[0]->isEnabled());
  EXPECT_FALSE(actions[1]->isEnabled());
  actions[0]->trigger();
  EXPECT_EQ(opened, QStringList{"add-bricklink"});

  tab.autoRefreshSwitch()->click();
  EXPECT_EQ(defaults_.get<bool>("pricing.autoRefresh.enabled"), true);

  auto* remove = tab.rowsWidget()->findChild<QPushButton*>("remove");
  ASSERT_TRUE(remove);
  remove->click();
  QAbstractButton* confirm = nullptr;
  // The lambda keeps the button it found, so the wait also delivers it for the click.
  ASSERT_TRUE(test::waitFor([&] { return (confirm = alertButton("settings.apiKeys.remove")) != nullptr; }));
  confirm->click();
  // Both halves have to go: the record in the store and the secret in the keyring.
  ASSERT_TRUE(test::waitFor([&] { return env.store.credentials().isEmpty() && !env.stored(secret); }, 15000));
  // The row is waited for separately, as the list may be rebuilt after the store has changed.
  ASSERT_TRUE(test::waitFor([&] { return tab.rowsWidget()->findChild<QPushButton*>("remove") == nullptr; }));
}

// Credentials that cannot be read are said on the tab, which would otherwise list none.
TEST_F(SettingsViewsTest, APIKeysTabSaysWhenTheCredentialsCannotBeRead) {
  test::CredentialEnvironment env;
  // A store on disk, unlike the environment's in-memory one, because failReads() works on the
  // store's file path.
  PersistenceController persistence(folder_.filePath(QStringLiteral("Pellworth.sqlite")));
  CredentialStore store(persistence, env.keychain, [] { return test::builtInProviderInfos(); }, {});
  APIKeysSettingsTab tab(store, *env.registry, defaults_);
  tab.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
  EXPECT_FALSE(tab.readFailureLabel()->isVisible());
  test::failReads(persistence.container().storePath(), APICredentialRecord::entityName());
  tab.hide();
  tab.show();  // each showing reads the records again
  EXPECT_TRUE(tab.readFailureLabel()->isVisible());
  // Only the beginning is compared, since the text goes on after this sentence.
  EXPECT_TRUE(tab.readFailureLabel()->text().startsWith(
      QStringLiteral("The stored credentials could not be read, so this list may be out of date. ")));
}

// Adds a logged Environment to the settings fixture. Its functions capture the fixture, so a tab
// built from them must not outlive the test body.
class CacheTabTest : public SettingsViewsTest {
 protected:
  test::FakeCatalogDatabaseService catalog_{folder_.path()};
  SettingsViewModel::Environment environment() {
    SettingsViewModel::Environment environment;
    environment.catalogService = &catalog_;
    environment.imageCacheUsage = [] { return qint64(12'500'000); };
    environment.clearImageCache = [] {};
    environment.resetCollection = [this] { record("reset"); };
    environment.collectionCSV = [this](bool minifigures) {
      record(QStringLiteral("csv %1").arg(minifigures));
      return QStringLiteral("header");
    };
    return environment;
  }
  // The calls are made on a worker while the test polls them.
  void record(const QString& call) {
    const QMutexLocker lock(&callsLock_);
    calls_.append(call);
  }
  // Returns a copy made under the lock, so the caller can compare it while a worker appends.
  QStringList calls() {
    const QMutexLocker lock(&callsLock_);
    return calls_;
  }

 private:
  QMutex callsLock_;
  QStringList calls_;
};

TEST_F(CacheTabTest, ShowsTheMeasuredSizeTheBuildAndAFailedCheck) {
  CacheSettingsTab tab(environment());
  // Nothing is measured until the tab is shown, so the placeholder is still there after
  // construction.
  EXPECT_EQ(tab.imageCacheLabel()->text(), QStringLiteral("Calculating..."));
  tab.show();
  ASSERT_TRUE(
      test::waitFor([&] { return tab.imageCacheLabel()->text() == SettingsViewModel::formatByteCount(12'500'000); }));
  EXPECT_EQ(tab.databaseLabel()->text(), localized("settings.cache.notDownloaded"));

  // A check without an answer gets its own text, and the next successful one replaces it.
  catalog_.updateAvailable = std::nullopt;
  tab.checkButton()->click();
  EXPECT_EQ(tab.updateCheckLabel()->text(), localized("settings.cache.updateCheckFailed"));
  catalog_.updateAvailable = false;
  tab.checkButton()->click();
  EXPECT_TRUE(tab.updateCheckLabel()->text().contains(localized("settings.cache.upToDate")));

  // The state is pushed by the service and not caused by a click here, so the row has to follow
  // builds that were started elsewhere.
  catalog_.setState(CatalogDatabaseService::State::working("Downloading sets.csv...", 0.25));
  EXPECT_TRUE(tab.cancelButton()->isVisible());
  EXPECT_FALSE(tab.rebuildButton()->isVisible());
  EXPECT_FALSE(tab.updateCheckLabel()->isVisible());
  EXPECT_EQ(tab.statusLabel()->text(), QStringLiteral("Downloading sets.csv..."));
  // The fraction is scaled by a thousand for the bar: 0.25 becomes 250.
  EXPECT_EQ(tab.progressBar()->value(), 250);
  catalog_.setState(CatalogDatabaseService::State::idle());
  EXPECT_FALSE(tab.cancelButton()->isVisible());
  EXPECT_TRUE(tab.checkButton()->isVisible());
}

TEST_F(CacheTabTest, ExportFirstWritesTheFileThenResetsAndACancelledPanelDoesNeither) {
  CacheSettingsTab tab(environment());
  tab.show();
  // The panel reads this when it is opened. Empty stands for a cancelled panel, which is the first
  // round; the second sets a path.
  QString answer;
  FilePanels::savePanel() = [&](QWidget*, const QString& name, const QString&) {
    EXPECT_TRUE(name.endsWith(" Export.csv"));
    return answer;
  };
  const auto chooseExportFirst = [&] {
    tab.resetButton()->click();
    QAbstractButton* exportFirst = nullptr;
    ASSERT_TRUE(
        test::waitFor([&] { return (exportFirst = alertButton("settings.cache.exportDataFirst")) != nullptr; }));
    exportFirst->click();
  };
  chooseExportFirst();
  // Cancelling gives no signal, so the test allows 50 ms in which neither an export nor a reset
  // may be logged.
  QTest::qWait(50);
  EXPECT_TRUE(calls().isEmpty());

  answer = folder_.filePath("before-reset.csv");
  chooseExportFirst();
  // Waits for both calls, since the reset follows the export on its own once the file is written.
  ASSERT_TRUE(test::waitFor([&] { return calls().size() == 2; }));
  EXPECT_EQ(calls(), (QStringList{"csv 1", "reset"}));
  EXPECT_TRUE(QFile::exists(answer));
  EXPECT_TRUE(test::writtenFileAlert(&tab, answer));
}

TEST(AboutSettingsTab, VersionStringFallsBackForMissingParts) {
  EXPECT_EQ(AboutSettingsTab::versionString("2.3", "415"), QStringLiteral("2.3 (415)"));
  // Version and build fall back separately: an empty build becomes 1 beside a real version, and an
  // empty version becomes 1.0.
  EXPECT_EQ(AboutSettingsTab::versionString("2.3", ""), QStringLiteral("2.3 (1)"));
  EXPECT_EQ(AboutSettingsTab::versionString("", ""), QStringLiteral("1.0 (1)"));
}

TEST_F(SettingsViewsTest, OnboardingPagesThroughAndOnlyGetStartedRecordsIt) {
  {
    OnboardingView sheet(defaults_);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_FALSE(sheet.backButton()->isVisible());
    EXPECT_TRUE(sheet.nextButton()->isVisible());
    EXPECT_TRUE(sheet.dots().first()->property("isCurrent").toBool());
    // Five pages take four clicks, from step 0 to step 4.
    for (int step = 1; step < 5; ++step) sheet.nextButton()->click();
    EXPECT_EQ(sheet.currentStep(), 4);
    EXPECT_TRUE(sheet.backButton()->isVisible());
    EXPECT_FALSE(sheet.nextButton()->isVisible());
    EXPECT_TRUE(sheet.getStartedButton()->isVisible());
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    // No value at all, not false: closing with Escape writes nothing, so the onboarding counts as
    // unseen.
    EXPECT_EQ(defaults_.get<bool>("hasSeenOnboarding"), std::nullopt);
  }
  OnboardingView sheet(defaults_);
  // The closed sheet had reached step 4, but its position is not remembered.
  EXPECT_EQ(sheet.currentStep(), 0);
  sheet.show();
  // These clicks do not wait for the page animations, so a running transition must not swallow
  // one.
  for (int step = 1; step < 5; ++step) sheet.nextButton()->click();
  sheet.backButton()->click();
  // Back from step 4 to 3, then Next to 4 again, where the button that records the onboarding is.
  EXPECT_EQ(sheet.currentStep(), 3);
  sheet.nextButton()->click();
  QSignalSpy accepted(&sheet, &QDialog::accepted);
  sheet.getStartedButton()->click();
  EXPECT_EQ(accepted.count(), 1);
  EXPECT_EQ(defaults_.get<bool>("hasSeenOnboarding"), true);
}

// Each page has a default button: Return goes to the next page, and on the last one gets started.
TEST_F(SettingsViewsTest, OnboardingReturnPressesEachPagesForwardButton) {
  OnboardingView sheet(defaults_);
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  for (int step = 1; step < 5; ++step) {
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(sheet.currentStep(), step);
  }
  // The default button has to change on the last page, or Return would still press the hidden
  // Next.
  EXPECT_TRUE(sheet.getStartedButton()->isDefault());
  QSignalSpy accepted(&sheet, &QDialog::accepted);
  QTest::keyClick(&sheet, Qt::Key_Return);
  EXPECT_EQ(accepted.count(), 1);
  EXPECT_EQ(defaults_.get<bool>("hasSeenOnboarding"), true);
}

TEST_F(SettingsViewsTest, OnboardingBackAndNextStandApart) {
  OnboardingView sheet(defaults_);
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  sheet.nextButton()->click();
  // The back button has just become visible, and the layout has to place it before the positions
  // mean anything.
  QCoreApplication::processEvents();
  ASSERT_TRUE(sheet.backButton()->isVisible() && sheet.nextButton()->isVisible());
  // QRect's right() is the last pixel inside, hence the extra 1: a back button ending at pixel 99
  // and a next button starting at 106 leave 106 - 99 - 1 = 6 pixels between them.
  EXPECT_GE(sheet.nextButton()->geometry().left() - sheet.backButton()->geometry().right() - 1, 6);
}

// The widgets shown in the onboarding's page area: the pages and the picture of a leaving page.
QList<QWidget*> shownInPageArea(const OnboardingView& sheet) {
  QList<QWidget*> shown;
  // Direct children only; otherwise the labels inside a page would be counted as well.
  for (QWidget* child : sheet.pageArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isVisible()) shown.append(child);
  }
  return shown;
}

qreal opacityOf(const QWidget* widget) {
  const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
  // A widget without an effect is drawn fully opaque, which is the state of a page at rest.
  return effect ? effect->opacity() : 1.0;
}

TEST_F(SettingsViewsTest, OnboardingPageComesInFromItsEdgeWhileTheLeavingPageFades) {
  struct Case {
    int from;
    bool next;
    Qt::LayoutDirection direction;
    bool fromLeft;
  };
  // The edge depends on the page that comes in, not on the button pressed. Going back from 1 shows
  // page 0, which enters from the left; going back from 2 shows page 1, which enters from the
  // right like the later ones. A right-to-left layout mirrors both, so page 1 then comes from the
  // left.
  const Case cases[] = {
      {0, true, Qt::LeftToRight, false},  {1, false, Qt::LeftToRight, true}, {2, false, Qt::LeftToRight, false},
      {3, false, Qt::LeftToRight, false}, {3, true, Qt::LeftToRight, false}, {0, true, Qt::RightToLeft, true},
      {1, false, Qt::RightToLeft, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << (c.next ? " next" : " back") << " rtl "
                                    << (c.direction == Qt::RightToLeft));
    // Set before the sheet is made, so that it is built in this direction.
    qApp->setLayoutDirection(c.direction);
    OnboardingView sheet(defaults_);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    for (int step = 0; step < c.from; ++step) sheet.nextButton()->click();
    // The clicks that lead to the starting page animate too, and their pictures would spoil the
    // count of shown widgets below.
    ASSERT_TRUE(test::waitFor([&] { return !sheet.isTransitionRunning(); }, 2000));

    (c.next ? sheet.nextButton() : sheet.backButton())->click();
    const int to = c.from + (c.next ? 1 : -1);
    // The step and the buttons change at once; the pages are still on their way.
    EXPECT_EQ(sheet.currentStep(), to);
    EXPECT_EQ(sheet.backButton()->isVisible(), to > 0);
    QWidget* incoming = sheet.page(to);
    // A negative x means the page still lies partly beyond the left edge; the next check rules out
    // that it is already in place.
    EXPECT_EQ(incoming->x() < 0, c.fromLeft);
    EXPECT_NE(incoming->x(), 0);
    EXPECT_LT(opacityOf(incoming), 1.0);
    const QList<QWidget*> shown = shownInPageArea(sheet);
    ASSERT_EQ(shown.size(), 2) << "the incoming page and the picture of the leaving one";
    QWidget* leaving = shown[0] == incoming ? shown[1] : shown[0];
    EXPECT_GT(opacityOf(leaving), 0.0);
    EXPECT_EQ(leaving->geometry(), sheet.pageArea()->rect()) << "the leaving page fades where it was";

    // Halfway through, the exact opacities depend on timing, so the checks only ask that both
    // fades have begun and that the page has not crossed to the other side.
    QTest::qWait(OnboardingView::kAnimationMs / 2);
    EXPECT_GT(opacityOf(incoming), 0.0);
    EXPECT_LT(opacityOf(leaving), 1.0);
    EXPECT_EQ(incoming->x() < 0, c.fromLeft);
    ASSERT_TRUE(test::waitFor([&] { return !sheet.isTransitionRunning(); }, 2000));
    EXPECT_EQ(shownInPageArea(sheet), QList<QWidget*>{incoming});
    EXPECT_EQ(incoming->pos(), QPoint(0, 0));
    // The effect is removed at the end and not just set to full opacity.
    EXPECT_EQ(incoming->graphicsEffect(), nullptr);
  }
  // The direction belongs to the application, so later tests would otherwise run mirrored.
  qApp->setLayoutDirection(Qt::LeftToRight);
}

TEST_F(SettingsViewsTest, RapidOnboardingClicksLeaveOneOpaquePage) {
  OnboardingView sheet(defaults_);
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  sheet.nextButton()->click();
  // Comes while page 1 is still moving in, so that page has to turn from incoming to leaving in
  // the middle of its animation.
  sheet.nextButton()->click();
  EXPECT_LE(shownInPageArea(sheet).size(), 2) << "never two leaving pages";
  // The fade is carried by a picture of the leaving page, so the page itself can be reset at once
  // and is ready if the user comes back to it.
  EXPECT_EQ(sheet.page(1)->graphicsEffect(), nullptr) << "the interrupted page is not left half faded";
  EXPECT_EQ(sheet.page(1)->pos(), QPoint(0, 0));
  // Back and Next during the same animation: the steps go 1, 2, 1, 2, and the dots and buttons
  // must match the last one.
  sheet.backButton()->click();
  sheet.nextButton()->click();
  EXPECT_EQ(sheet.currentStep(), 2);
  EXPECT_TRUE(sheet.backButton()->isVisible());
  EXPECT_TRUE(sheet.nextButton()->isVisible());
  EXPECT_TRUE(sheet.dots()[2]->property("isCurrent").toBool());
  EXPECT_LE(shownInPageArea(sheet).size(), 2);

  ASSERT_TRUE(test::waitFor([&] { return !sheet.isTransitionRunning(); }, 2000));
  EXPECT_EQ(shownInPageArea(sheet), QList<QWidget*>{sheet.page(2)});
  EXPECT_EQ(sheet.page(2)->graphicsEffect(), nullptr);
  // After all the interruptions the last page fills the area exactly, with no offset left over.
  EXPECT_EQ(sheet.page(2)->geometry(), sheet.pageArea()->rect());
}

TEST(OnboardingSteps, FivePagesAndOnlyTheFirstEntersFromTheLeadingEdge) {
  const auto steps = OnboardingView::steps();
  ASSERT_EQ(steps.size(), 5);
  EXPECT_EQ(steps[0].iconView, OnboardingView::OnboardingStep::IconView::appIcon);
  EXPECT_EQ(steps[0].title, localized("onboarding.welcome.title"));
  EXPECT_EQ(steps[3].symbol, QStringLiteral("folder.badge.gearshape"));
  // The edges are given for a left-to-right layout, where leading means left; the mirrored cases
  // are covered by the test of the moving pages.
  EXPECT_EQ(OnboardingView::incomingEdge(0), Qt::LeftEdge);
  for (int step = 1; step < 5; ++step) EXPECT_EQ(OnboardingView::incomingEdge(step), Qt::RightEdge);
}

}  // namespace
