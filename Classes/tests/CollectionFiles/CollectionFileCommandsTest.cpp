/*
 * Exercises the import and export of collection files, from the option sheet and the summary texts
 * up to a running app with its window, menu and alerts. The plain tests call a view or text
 * function directly. The fixture tests start a TolvanMacApp over a store in a temporary folder, so
 * that rows travel from a file through a background context into the view context, and in one test
 * out to a file again. The shell's views and the save panel are shared by the process, so the
 * fixture keeps copies and puts them back. Results that arrive later are awaited by polling, and
 * each wait is checked by an assertion or a null test.
 */
#include "Localization.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "Model/PersistenceController.h"
#include "Model/SmartCollection.h"
#include "SmartCollections/SmartCollectionCodec.h"
#include "TimeBounds.h"
#include "TolvanMacApp.h"
#include "UserDefaults.h"
#include "Views/CollectionFiles/CollectionFileCommands.h"
#include "Views/CollectionFiles/ExportOptionsView.h"
#include "Views/CollectionFiles/ImportProgressView.h"
#include "Views/Shell/AppCommands.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/FilePanels.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/ShellViews.h"
#include "support/ShellAlertsSupport.h"
#include "support/ShellFixture.h"
#include "support/WrittenFileAlert.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSemaphore>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace pellworth;

namespace {

using Mode = CSVExportOptions::PartsListMode;

// The sheet works on the caller's options object, so the choices have to outlive the sheet. The
// first sheet is cancelled and destroyed at the end of the inner scope, and a second one built on
// the same options must start from what the first left there.
TEST(ExportOptionsView, EditsThePresentersOptionsInPlaceAndAsksForTheExportOnce) {
  CSVExportOptions options;
  {
    ExportOptionsView sheet(options);
    EXPECT_EQ(sheet.size(), QSize(400, 280));
    EXPECT_FALSE(sheet.includeIDsToggle()->isChecked());
    EXPECT_EQ(sheet.partsModePicker()->currentText(), localized(QStringLiteral("export.options.parts.none")));
    const Mode modes[] = {Mode::none, Mode::present, Mode::missing, Mode::combined};
    // Counts down because the picker starts at index 0: setting 0 first would change nothing and
    // so prove nothing. From 3 to 0 each step is a real change, and the last one shows that the
    // mode can return to none.
    for (int i = 3; i >= 0; --i) {
      sheet.partsModePicker()->setCurrentIndex(i);
      EXPECT_EQ(options.partsListMode, modes[i]);
    }
    sheet.includeIDsToggle()->setChecked(true);
    sheet.partsModePicker()->setCurrentIndex(2);
    // The spy is connected before the key press, since it only counts signals sent after it was
    // made.
    QSignalSpy exports(&sheet, &ExportOptionsView::exportRequested);
    sheet.show();
    QTest::keyClick(&sheet, Qt::Key_Escape);  // Cancel keeps what was chosen
    EXPECT_EQ(exports.count(), 0);
    EXPECT_FALSE(sheet.isVisible());
  }
  // Read after the sheet is gone: the ticked box gives true and index 2 gives Mode::missing, both
  // written before Escape was pressed.
  EXPECT_EQ(options, (CSVExportOptions{true, Mode::missing}));
  ExportOptionsView again(options);
  EXPECT_TRUE(again.includeIDsToggle()->isChecked());
  EXPECT_EQ(again.partsModePicker()->currentIndex(), 2);
  QSignalSpy exports(&again, &ExportOptionsView::exportRequested);
  again.show();
  QTest::keyClick(&again, Qt::Key_Return);
  EXPECT_EQ(exports.count(), 1);
  EXPECT_TRUE(again.isVisible()) << "closing is the presenter's work";
}

// Fills the result by hand, without an import, so each clause of the sentence can be checked
// alone. Expected English sentences are spelled out where plurals matter; fixed texts are taken
// from the localization.
TEST(ImportSummaryText, NamesTheCountsThatAreNotZero) {
  using Result = CSVExportImportService::ImportResult;
  const auto text = [](const char* key) { return localized(QString::fromLatin1(key)); };
  const QString seeDetails = '\n' + text("import.result.seeDetails");
  // Copies, the sets they are of and wishes, each as they are.
  Result all;
  // Copies and the sets they belong to are separate counts, so 33 copies of 30 sets must show both
  // numbers. The four identical error texts still make 4 skipped rows: entries are counted, not
  // distinct messages.
  all.created = 33;
  all.setsOfCreated = 30;
  all.wishesCreated = 2;
  all.updated = 2;
  all.minifigsCreated = 1;
  all.errors = QStringList(4, QStringLiteral("Line 2: missing set_number"));
  EXPECT_EQ(
      importSummaryText(all),
      "33 copies of 30 sets and 2 wishes added, 2 copies updated, 1 minifigure added, 4 rows skipped." + seeDetails);
  // One of each is said in the singular.
  Result ones;
  ones.created = 1;
  ones.setsOfCreated = 1;
  ones.wishesCreated = 1;
  ones.updated = 1;
  ones.minifigsCreated = 2;
  ones.errors = QStringList(1, QStringLiteral("Line 2: missing set_number"));
  EXPECT_EQ(importSummaryText(ones),
            "1 copy of 1 set and 1 wish added, 1 copy updated, 2 minifigures added, 1 row skipped." + seeDetails);
  // With a single count set, the clauses for the others vanish along with their commas, and as no
  // line is named the pointer to the details is missing too.
  Result wishes;
  wishes.wishesCreated = 3;
  EXPECT_EQ(importSummaryText(wishes), "3 wishes added.");
  Result updated;
  updated.updated = 1;
  EXPECT_EQ(importSummaryText(updated), "1 copy updated.");
  EXPECT_EQ(importSummaryText(Result()), text("import.result.noChanges"));
  Result ignored;
  ignored.ignoredValues = {{2, "year"}, {3, "notes"}, {3, "price_paid"}, {5, "year"},
                           {8, "year"}, {13, "year"}, {21, "year"}};
  ignored.unplacedParts = 7;
  ignored.linesWithUnplacedParts = {4};
  ignored.linesDatedNow = {6};
  ignored.linesReadAsOwned = {9, 10};
  ignored.notInCatalog = {{11, "99999-9"}};
  const QString summary = importSummaryText(ignored);
  EXPECT_TRUE(summary.startsWith(text("import.result.noChanges") + "\n"));
  // Each kind once, with its lines.
  EXPECT_TRUE(
      summary.contains("7 values could not be read and were left empty (lines 2: year; 3: notes, price_paid; "
                       "5: year; 8: year; 13: year; …)."))
      << summary.toStdString();
  EXPECT_TRUE(summary.contains("1 row had no readable date_added and was dated with the time of the import (line 6)."))
      << summary.toStdString();
  EXPECT_TRUE(summary.contains("were imported as owned copies (lines 9, 10).")) << summary.toStdString();
  EXPECT_TRUE(
      summary.contains("1 number is not in the catalog and was kept with the file's values only: 99999-9 "
                       "(line 11)."))
      << summary.toStdString();
  EXPECT_TRUE(summary.contains("7 ")) << summary.toStdString();
}

using test::alertTitled;

// QTest's QTRY macros end a GoogleTest body silently when they time out; this wait is asserted.
bool eventually(const std::function<bool()>& condition) { return test::waitFor(condition, 5000); }

// File > Export Data… of the window, made the active one first (an alert may have taken that).
ExportOptionsView* openExportSheet(TolvanMacApp& app, MainWindow* window) {
  QApplication::setActiveWindow(window);
  // The menu follows the active window once its activation has been handled.
  if (!eventually([&] { return app.commands()->exportData->isEnabled(); })) return nullptr;
  app.commands()->exportData->trigger();
  ExportOptionsView* sheet = nullptr;
  // The outcome of the wait is not checked here: on a timeout the sheet stays null, which callers
  // assert on. Only a visible sheet counts, because one closed earlier may still be a child of the
  // window.
  eventually([&] {
    for (auto* candidate : window->findChildren<ExportOptionsView*>())
      if (candidate->isVisible()) sheet = candidate;
    return sheet != nullptr;
  });
  return sheet;
}

// Gives each test its own store, defaults and shell over one temporary folder. The declaration
// order matters: the folder is made first because the paths of the defaults and the store lie in
// it, and it is removed last, after both have been destroyed.
class CollectionFileCommandsTest : public testing::Test {
 protected:
  QTemporaryDir folder_;
  UserDefaults defaults_{folder_.filePath(QStringLiteral("defaults.json"))};
  PersistenceController persistence_{folder_.filePath(QStringLiteral("Pellworth.sqlite"))};
  test::ShellFixture shell_;
  // Copied while the fixture is constructed, before SetUp installs anything, so these are the
  // values the process had before the test.
  ShellViews savedViews_ = ShellViews::shared();
  FilePanels::SavePanel savedSave_ = FilePanels::savePanel();

  void SetUp() override {
    // The app gets the view context of this fixture's store, so what the tests count there is what
    // the window works with.
    shell_.viewContext = &persistence_.viewContext();
    // Both arguments are factories that run when a command needs them, not now. They capture this
    // fixture, so they must not stay installed after it is gone; TearDown sees to that.
    installCollectionFileCommands(ShellViews::shared(),
                                  {[this] { return persistence_.newBackgroundContext(); },
                                   [this] {
                                     return MinifigSyncEnvironment{shell_.openCatalog, &defaults_, {}};
                                   }});
  }
  void TearDown() override {
    // Runs after the test body, whose app is a local and so already destroyed. Without this the
    // next test would meet factories and a save panel that refer to dead objects.
    ShellViews::shared() = savedViews_;
    FilePanels::savePanel() = savedSave_;
  }
  // The file is closed, and its buffer flushed, when the local QFile goes out of scope, so the
  // returned path names a complete file. Writing the same name again replaces the content.
  QString writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(folder_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
};

// The summary offers Show Details exactly when the details name a line, of whichever kind.
TEST(ImportSummary, OffersDetailsExactlyWhenTheyNameALine) {
  using Result = CSVExportImportService::ImportResult;
  const std::pair<const char*, std::function<void(Result&)>> kinds[] = {
      {"nothing", [](Result&) {}},
      {"skipped line", [](Result& r) { r.errors = {QStringLiteral("Line 2: missing set_number")}; }},
      {"kept catalog facts", [](Result& r) { r.keptCatalogValues = {{2, QStringLiteral("10188-1"), {"year"}}}; }},
      {"unread cell", [](Result& r) { r.ignoredValues = {{2, QStringLiteral("year")}}; }},
      {"preferred currency", [](Result& r) { r.linesInPreferredCurrency = {2}; }},
      {"dated now", [](Result& r) { r.linesDatedNow = {2}; }},
      {"read as owned", [](Result& r) { r.linesReadAsOwned = {2}; }},
      {"not in catalog", [](Result& r) { r.notInCatalog = {{2, QStringLiteral("99999-9")}}; }},
      {"unplaced parts", [](Result& r) { r.linesWithUnplacedParts = {2}; }},
  };
  // The \"nothing\" entry is the counterexample: one copy was added but no line is named, so
  // neither the details nor the pointer to them may appear.
  for (const auto& [name, fill] : kinds) {
    SCOPED_TRACE(name);
    // A fresh result for each kind keeps one kind's lines from hiding a failure in the next. The
    // one created copy keeps the summary from being the text for no changes.
    Result result;
    result.created = 1;
    result.setsOfCreated = 1;
    fill(result);
    // The flag and the text are computed by separate functions; if they disagreed, a button could
    // open an empty window or lines could go unoffered.
    EXPECT_EQ(hasImportDetails(result), !importDetailsText(result).isEmpty());
    EXPECT_EQ(importSummaryText(result).endsWith(localized(QStringLiteral("import.result.seeDetails"))),
              std::string(name) != "nothing");
  }
}

// Follows one copy and one wish through the whole round: drop, summary, details, store, export
// sheet and written file, then a second export that fails. The steps build on each other, which is
// why a missing widget or alert ends the test with ASSERT.
TEST_F(CollectionFileCommandsTest, AnImportedFileIsExportedAgainFromTheMenuWithTheChosenOptions) {
  TolvanMacApp app(shell_.services());
  app.start();
  MainWindow* window = app.mainWindows().first();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  EXPECT_TRUE(app.commands()->importData->isEnabled());

  const QByteArray file =
      "id,set_number,notes,entry_type,parts_owned\n"
      "A-1,6000-1,\"two\nlines, \"\"quoted\"\"\",owned,2x3039\n"
      ",6001-1,,wishlist,\n";
  window->contentView()->handleDroppedFiles({writeFile("in.csv", file)});
  QMessageBox* done = alertTitled(localized(QStringLiteral("import.complete.title")));
  ASSERT_NE(done, nullptr);
  // The file has no date_added column: the summary says the rows are dated now.
  EXPECT_EQ(done->informativeText(),
            QStringLiteral("1 copy of 1 set and 1 wish added.\n2 rows had no readable date_added and were dated with "
                           "the time of the import (lines 2, 3).\n") +
                localized(QStringLiteral("import.result.seeDetails")));
  // Show Details names every line the summary speaks of, below the summary.
  QAbstractButton* showDetails = nullptr;
  for (QAbstractButton* button : done->buttons())
    if (button->text() == localized(QStringLiteral("import.result.showDetails"))) showDetails = button;
  ASSERT_NE(showDetails, nullptr);
  // Copied before the click, because pressing a button ends the message box and its text is needed
  // for the comparison below.
  const QString summary = done->informativeText();
  showDetails->click();
  QPlainTextEdit* details = nullptr;
  // The details open in a top-level window of their own, so they are looked for by object name
  // among the application's widgets and not below the main window.
  ASSERT_TRUE(eventually([&] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == QStringLiteral("importDetails") && widget->isVisible())
        details = widget->findChild<QPlainTextEdit*>();
    return details != nullptr;
  }));
  EXPECT_EQ(details->toPlainText(), summary + QStringLiteral("\n\n") +
                                        QStringLiteral("Line 2: no readable date_added; dated with the time of the import\n"
                                                       "Line 3: no readable date_added; dated with the time of the import"));
  details->window()->close();
  // The view context took the import's save.
  ASSERT_TRUE(eventually([&] { return persistence_.viewContext().count(FetchRequest(BrickSet::entityName())) == 1; }));

  QString suggested;
  const QString target = folder_.filePath(QStringLiteral("out.csv"));
  // Stands in for the system's save dialog, which would block the test. It holds references to the
  // two locals, so it must not be called once this test has ended.
  FilePanels::savePanel() = [&](QWidget*, const QString& name, const QString&) {
    suggested = name;
    return target;
  };
  ExportOptionsView* sheet = openExportSheet(app, window);
  ASSERT_NE(sheet, nullptr);
  sheet->includeIDsToggle()->setChecked(true);
  // Index 3 is Mode::combined, the mode that lists owned and missing parts together.
  sheet->partsModePicker()->setCurrentIndex(3);
  sheet->exportButton()->click();
  // A suggested name that is no longer empty shows that the export reached the save panel.
  ASSERT_TRUE(eventually([&] { return !suggested.isEmpty(); }));
  EXPECT_EQ(suggested, localized(QStringLiteral("app.title")) + " Export.csv");
  ASSERT_TRUE(eventually([&] { return QFile::exists(target); })) << "written off the main thread";
  // The window says where the file went.
  EXPECT_TRUE(test::writtenFileAlert(window, target));
  QFile written(target);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(written.readAll());
  // The catalog gives the set its theme, as it does a set added from the catalog.
  EXPECT_TRUE(text.contains("A-1,6000-1,Police Station,2015,Police,100,")) << text.toStdString();
  EXPECT_TRUE(text.contains(",\"two\nlines, \"\"quoted\"\"\",")) << text.toStdString();
  // The file gave 2x3039 as owned, and it comes back without a mark. Entries with an exclamation
  // mark are the missing ones, so 3039 stands twice: 2 owned and 4 missing.
  EXPECT_TRUE(text.contains(",owned,!12x3001 !2x3003 2x3039 !4x3039 !sticker1\n")) << text.toStdString();
  // The wish is the last record, with an empty parts field and no line break after it.
  EXPECT_TRUE(text.endsWith(",wishlist,")) << text.toStdString();

  // A save that fails is shown, never passed off as done.
  FilePanels::savePanel() = [&](QWidget*, const QString&, const QString&) {
    // The folder \"missing\" is never created, so the file cannot be opened for writing.
    return folder_.filePath(QStringLiteral("missing/out.csv"));
  };
  sheet = openExportSheet(app, window);
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->includeIDsToggle()->isChecked()) << "the window keeps its options";
  sheet->exportButton()->click();
  QMessageBox* failed = alertTitled(localized(QStringLiteral("export.failed.title")));
  ASSERT_NE(failed, nullptr);
  failed->close();
}

// Reading and storing a large file takes seconds: its sheet shows from the moment the file is
// chosen, names the file, counts the rows stored and goes when the summary comes.
TEST_F(CollectionFileCommandsTest, AnImportShowsItsProgressFromTheMomentTheFileIsChosen) {
  // The worker waits at the third row until the test has seen the second one counted: the
  // count is told at most every 50 ms, and the first row is held that long.
  QSemaphore rowsSeen;
  std::atomic<int> rowsReached = 0;
  // An ASSERT that fails returns before the release further down, which would leave the worker
  // without its permit; the guard gives one on every way out. After a full run it is a second
  // permit that nobody takes.
  const auto release = qScopeGuard([&] { rowsSeen.release(); });
  // Replaces the commands SetUp installed, to add a hook that the import calls at each stage.
  // TearDown restores the shared views in this case as well.
  installCollectionFileCommands(ShellViews::shared(),
                                {[this] { return persistence_.newBackgroundContext(); },
                                 [&] {
                                   MinifigSyncEnvironment environment{shell_.openCatalog, &defaults_, {}};
                                   environment.stageReached = [&](ImportStage stage) {
                                     if (stage != ImportStage::rows) return;
                                     // The header, then each row.
                                     const int reached = ++rowsReached;
                                     // The second call is for the first data row. Holding it for
                                     // 60 ms, longer than the 50 ms between reports, lets the next
                                     // count be reported instead of being dropped as too early.
                                     if (reached == 2) std::this_thread::sleep_for(std::chrono::milliseconds(60));
                                     // The fourth call is for the third data row: two rows are
                                     // done and the worker stops here, so the sheet stays at 2 of
                                     // 3 for as long as the test looks at it.
                                     if (reached == 4) rowsSeen.acquire();
                                   };
                                   return environment;
                                 }});
  TolvanMacApp app(shell_.services());
  app.start();
  MainWindow* window = app.mainWindows().first();
  const QString path =
      writeFile("copies.csv", "id,set_number,entry_type\nA,6000-1,owned\nB,6000-1,owned\nC,6000-1,owned\n");
  ShellViews::shared().importInventory(*window->contentView(), path);
  // Looked up at once, without waiting: the sheet has to exist when the call returns, not only
  // when the first rows are counted.
  auto* sheet = window->findChild<ImportProgressView*>();
  ASSERT_NE(sheet, nullptr) << "nothing shows while the file is read";
  EXPECT_TRUE(sheet->isVisible());
  QStringList texts;
  for (const QLabel* label : sheet->findChildren<QLabel*>()) texts.append(label->text());
  EXPECT_TRUE(texts.join(u' ').contains(QStringLiteral("copies.csv"))) << texts.join(u'|').toStdString();

  // The arguments are qint64 because the format uses %lld. This text is awaited since the count
  // comes from the worker and reaches the label later.
  ASSERT_TRUE(eventually([&] {
    return sheet->stepLabel()->text() == localizedFormat(QStringLiteral("import.progress.rows %lld %lld"),
                                                         {qint64(2), qint64(3)});
  })) << sheet->stepLabel()->text().toStdString();
  // Multiplied before dividing, as integer division of 2 by 3 would give 0.
  EXPECT_EQ(sheet->progressBar()->value(), sheet->progressBar()->maximum() * 2 / 3);
  // Lets the third row through; without it the import could not finish and the summary below would
  // never come.
  rowsSeen.release();
  ASSERT_NE(alertTitled(localized(QStringLiteral("import.complete.title"))), nullptr);
  // A sheet that was closed may still exist as a child, so its visibility is checked and not its
  // absence.
  for (const ImportProgressView* left : window->findChildren<ImportProgressView*>())
    EXPECT_FALSE(left->isVisible()) << "the sheet outlived the import";
}

TEST_F(CollectionFileCommandsTest, FilesThatCannotBeImportedAreShownAndChangeNothing) {
  TolvanMacApp app(shell_.services());
  app.start();
  ContentView* view = app.mainWindows().first()->contentView();
  // The files are written while this table is built, before the first drop. Blank lines alone
  // count as an empty file, the second file has \"number\" where set_number is required, and
  // gone.csv is never written, so it cannot be opened.
  const struct {
    QString path;
    QString message;
  } cases[] = {
      {writeFile("empty.csv", "\n\n"), "The CSV file is empty."},
      {writeFile("columns.csv", "id,number\nA,6000-1"), "The CSV file is missing required columns (id, set_number)."},
      {folder_.filePath("gone.csv"), localized(QStringLiteral("import.error.fileAccess"))},
      {writeFile("twice.csv", "id,set_number,notes,notes\nA,6000-1,a,b"), "The header names the column “notes” twice"},
  };
  for (const auto& c : cases) {
    view->handleDroppedFiles({c.path});
    QMessageBox* failed = alertTitled(localized(QStringLiteral("import.failed.title")));
    ASSERT_NE(failed, nullptr);
    // Only the beginning is compared, as a message may go on after the part given in the table.
    EXPECT_TRUE(failed->informativeText().startsWith(c.message)) << failed->informativeText().toStdString();
    failed->close();
    // The next case looks for an alert with the same title, so this one must be gone first or it
    // would be found again and its old text compared.
    ASSERT_TRUE(eventually([&] { return !failed->isVisible(); }));
  }
  EXPECT_EQ(persistence_.viewContext().count(FetchRequest(CatalogSet::entityName())), 0);
}

// Whichever kind of file it was, an import that changes nothing says so in the same words.
TEST_F(CollectionFileCommandsTest, AnImportThatChangesNothingSaysSoInTheSameWordsForEitherFile) {
  TolvanMacApp app(shell_.services());
  app.start();
  ContentView* view = app.mainWindows().first()->contentView();
  const SmartCollectionCodec::CollectionTransfer castles{QStringLiteral("Castles"),
                                                         QStringLiteral("allSets"),
                                                         QStringLiteral("folder"),
                                                         true,
                                                         {},
                                                         QStringLiteral("list"),
                                                         QStringLiteral("name"),
                                                         true};
  // Stored beforehand from the same transfer that is encoded into the file below, so the import
  // meets a collection that already exists.
  SmartCollection::makeFromTransfer(castles, persistence_.viewContext(), 0);
  persistence_.viewContext().save();
  const QString noChanges = localized(QStringLiteral("import.result.noChanges"));
  // A header with the required columns but no rows is a valid import of nothing, unlike the file
  // of blank lines in the test above, which fails.
  const struct {
    QString path;
    QString message;
  } cases[] = {
      {writeFile("header.csv", "id,set_number\n"), noChanges},
      {writeFile("same.tolvancollection", SmartCollectionCodec::encode({castles}, false)),
       noChanges + "\n1 collection of the file already exists."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    view->handleDroppedFiles({c.path});
    QMessageBox* done = alertTitled(localized(QStringLiteral("import.complete.title")));
    ASSERT_NE(done, nullptr);
    // Compared whole, so that no added count or further remark can slip in beside the shared
    // words.
    EXPECT_EQ(done->informativeText(), c.message);
    done->close();
    // Both cases end in an alert with the same title, so the first has to disappear before the
    // second is looked for.
    ASSERT_TRUE(eventually([&] { return !done->isVisible(); }));
  }
}

}  // namespace
