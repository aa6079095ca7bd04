/*
 * Runs the CSV export and import of a collection for a main window, and words what an import did.
 * An export goes from the options sheet to a worker that fetches three lists and builds the text,
 * back to the main thread for the save panel, then to a worker again for the write. An import
 * takes a path, opens a progress sheet, reads and stores the file on a worker, then closes the
 * sheet and shows a summary or a failure. The workers return plain outcome structs in which a
 * caught exception has become text, so the main thread only has to choose the alert.
 */
#include "Views/CollectionFiles/CollectionFileCommands.h"

#include "CSV/CSVText.h"
#include "Concurrency/BackgroundWork.h"
#include "Concurrency/ServiceThreads.h"
#include "Files/AtomicFileWrite.h"
#include "Localization.h"
#include "Model/BrickSet.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/WishlistItem.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Views/CollectionFiles/ExportOptionsView.h"
#include "Views/CollectionFiles/ImportProgressView.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/FilePanels.h"
#include "Views/Shell/ShellAlerts.h"
#include "Views/Shell/ShellViews.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

namespace pellworth {

namespace {

constexpr int kExportDelayMs = 300;  // the sheet closes before the save panel opens
// How many entries the summary names for one kind of change before it ends in an ellipsis; the
// details text has no such limit.
constexpr qsizetype kNamedLines = 5;

// The export options of one main window, kept while it lives.
class WindowExportOptions : public QObject {
 public:
  // The window is the QObject parent, so it deletes this object, and a reference to the options
  // holds as long as the window does.
  explicit WindowExportOptions(QObject* window) : QObject(window) {}
  CSVExportOptions options;

  // Makes the state at a window's first export and finds it again later, so the sheet opens with
  // the choices last made there.
  static WindowExportOptions& of(ContentView& window) {
    // No meta-object of its own, so findChild would take any child: look for this very type.
    for (QObject* child : window.children())
      if (auto* state = dynamic_cast<WindowExportOptions*>(child)) return *state;
    return *new WindowExportOptions(&window);
  }
};

// Callers tell success by the empty error, not by looking at the text.
struct ExportOutcome {
  QByteArray text;
  QString error;  // a read failed: nothing is offered for saving
};

// A failed read ends the export with its message: a list that cannot be read must not be
// written as an empty one.
ExportOutcome buildExport(const CollectionFileEnvironment& environment, const CSVExportOptions& options) {
  try {
    // Made inside the worker's own call, because a context serves one operation on one thread.
    const auto context = environment.newBackgroundContext();
    // Copies in the trash are left out and the rest go by set number; wishes and figures are taken
    // whole, newest first.
    const auto copies = context->fetch<BrickSet>(
        FetchRequest(BrickSet::entityName(), Predicate::fromFormat(QStringLiteral("isTrashed == NO")),
                     {SortDescriptor(QStringLiteral("catalogSet.setNumber"), true)}));
    const auto wishes = context->fetch<WishlistItem>(
        FetchRequest(WishlistItem::entityName(), {}, {SortDescriptor(QStringLiteral("dateAdded"), false)}));
    const auto figures = context->fetch<MinifigCollectionItem>(
        FetchRequest(MinifigCollectionItem::entityName(), {}, {SortDescriptor(QStringLiteral("dateAdded"), false)}));
    // The text is built and encoded while the context still lives, so only bytes leave the worker
    // and no stored object does.
    return {CSVExportImportService::exportCSV(copies, wishes, figures, options).toUtf8(), {}};
  } catch (const std::exception& error) {
    return {{}, QString::fromUtf8(error.what())};
  }
}

// Runs on the main thread, since it opens the save panel. An empty path means the panel was
// cancelled, which ends the export without an alert.
void saveExport(ContentView& window, const QByteArray& text) {
  const QString path = FilePanels::savePanel()(
      &window, localizedFormat(QStringLiteral("export.csv.fileName %@"), {localized(QStringLiteral("app.title"))}),
      localized(QStringLiteral("export.csv.filter")));
  if (path.isEmpty()) return;
  // Megabytes reach the disk off the main thread; a failure is shown when the write ends.
  runInBackground(
      &window, [path, text] { return writeFileAtomically(path, text); },
      [&window, path](const std::optional<QString>& failure) {
        // The optional holds the reason of a failure; without a value the file has been written.
        if (failure)
          showFailure(&window, localized(QStringLiteral("export.failed.title")), *failure);
        else
          showWrittenFile(&window, localized(QStringLiteral("export.complete.title")), path);
      });
}

// The sheet edits the window's options in place. open() returns at once, so what the later steps
// use must outlive this call: the state belongs to the window, and the environment is copied into
// the lambdas.
void exportCollection(ContentView& window, const CollectionFileEnvironment& environment) {
  WindowExportOptions& state = WindowExportOptions::of(window);
  auto* sheet = new ExportOptionsView(state.options, &window);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setWindowModality(Qt::WindowModal);
  // The window is the context object here and for the timer, so neither callback runs once the
  // window is gone.
  QObject::connect(sheet, &ExportOptionsView::exportRequested, &window, [sheet, &window, &state, environment] {
    sheet->close();
    QTimer::singleShot(kExportDelayMs, &window, [&window, &state, environment] {
      // Copied on the main thread, because the sheet can be opened again and change the shared
      // options while the worker is still building.
      const CSVExportOptions options = state.options;
      runInBackground(
          &window, [environment, options] { return buildExport(environment, options); },
          [&window](const ExportOutcome& outcome) {
            if (outcome.error.isEmpty())
              saveExport(window, outcome.text);
            else
              showFailure(&window, localized(QStringLiteral("export.failed.title")), outcome.error);
          });
    });
  });
  sheet->open();
}

// A result that is present means success; otherwise error holds the text for the failure alert.
struct ImportOutcome {
  std::optional<CSVExportImportService::ImportResult> result;
  QString error;
  QString details = {};  // every line the summary speaks of, written on the worker
};

// How far an import has come, counted on its worker from the steps it reaches and handed to the
// sheet at most every kProgressIntervalMs.
class ImportProgress {
 public:
  // The timer has to run before the first call of reached(), which reads its elapsed time.
  explicit ImportProgress(QPointer<ImportProgressView> sheet) : sheet_(std::move(sheet)) { sinceShown_.start(); }

  // The file's rows, its header left out; none while a file that does not read is not counted.
  void countRows(const QByteArray& utf8) {
    // Reads through all the records once just to count them, so the sheet can show a total before
    // any row is stored.
    qint64 records = 0;
    try {
      CSVText::forEachRecord(QByteArrayView(utf8), [&](QStringList&&) { ++records; });
    } catch (const std::exception&) {
      // total_ stays 0 here, and reached() then holds the shown count at 0 too.
      return;  // the import says why
    }
    // One record is the header: 41 records make 40 rows. An empty file would give -1, hence the
    // lower bound.
    total_ = std::max<qint64>(0, records - 1);
  }

  // Called on the worker for each step. The counter is raised even when nothing is shown, so the
  // next update carries the rows that were passed over. With two rows the calls of the rows stage
  // give 0 for the header, then 1 and 2; the clamp stops further calls from going past the total.
  void reached(ImportStage stage) {
    // The storing reading meets the header, then each row.
    if (stage == ImportStage::rows) done_ = std::clamp<qint64>(stored_++, 0, total_);
    // A change of stage is shown at once; only repeats of the same stage are held back by the
    // interval.
    if (stage == stage_ && sinceShown_.elapsed() < kProgressIntervalMs) return;
    stage_ = stage;
    sinceShown_.restart();
    // The numbers are copied, as the worker goes on changing its own. The sheet pointer is tested
    // on the main thread, where the sheet may have been deleted before this call gets its turn.
    postToMainThread(sheet_, [sheet = sheet_, stage, done = done_, total = total_] {
      if (sheet) sheet->showProgress(stage, done, total);
    });
  }

 private:
  static constexpr qint64 kProgressIntervalMs = 50;
  QPointer<ImportProgressView> sheet_;
  QElapsedTimer sinceShown_;
  // Empty until the first step, so that step differs from it and is shown whatever the time.
  std::optional<ImportStage> stage_;
  // Calls of the rows stage so far, the header's included.
  qint64 stored_ = 0;
  qint64 total_ = 0;
  qint64 done_ = 0;
};

// Runs wholly on the worker. A file that cannot be opened or read, one that is too large and an
// exception from the import all come back as an outcome without a result.
ImportOutcome importFile(const CollectionFileEnvironment& environment, const QString& path,
                         const std::shared_ptr<ImportProgress>& progress) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {std::nullopt, localized(QStringLiteral("import.error.fileAccess")) + u' ' + file.errorString()};
  // Never more than the import takes: a larger file is refused without being read whole.
  if (file.size() > CSVExportImportService::kMaxImportBytes)
    return {
        std::nullopt,
        CSVExportImportService::ImportError(CSVExportImportService::ImportError::Kind::tooLarge).errorDescription()};
  // Into a buffer of the file's size (a read of the limit would hold twice the limit), plus
  // whatever it has grown by since, up to one byte beyond the limit.
  const qint64 limit = CSVExportImportService::kMaxImportBytes + 1;
  // Asks for one byte more than the file's size, so that growth shows. A file of 1,000 bytes asks
  // for 1,001: a read of 1,000 means it is complete, and a read of 1,001 means there is more to
  // fetch below.
  const qint64 wanted = std::min(file.size() + 1, limit);
  QByteArray bytes(wanted, Qt::Uninitialized);
  const qint64 read = file.read(bytes.data(), wanted);
  // Tested before the buffer is cut, because read() returns -1 on an error.
  if (read < 0 || file.error() != QFileDevice::NoError) return {std::nullopt, file.errorString()};
  // The buffer was not initialised, so whatever lies past the bytes read is garbage and must go
  // before parsing.
  bytes.truncate(read);
  // Only a full first read below the limit leads to a second one, and the two together never
  // exceed the limit.
  if (read == wanted && read < limit) bytes += file.read(limit - read);
  if (file.error() != QFileDevice::NoError) return {std::nullopt, file.errorString()};
  try {
    const auto context = environment.newBackgroundContext();
    context->setName(QStringLiteral("backgroundContext"));
    // Has to come before the import, whose row steps are measured against this total.
    progress->countRows(bytes);
    MinifigSyncEnvironment importing = environment.importEnvironment();
    // The capture takes the environment's own callback out before the assignment replaces it, so
    // both hear of each stage. That callback may be empty, hence the test.
    importing.stageReached = [progress, told = std::move(importing.stageReached)](ImportStage stage) {
      progress->reached(stage);
      if (told) told(stage);
    };
    auto result = CSVExportImportService::importCSV(bytes, *context, importing);
    // Written before the result is moved into the outcome on the next line, and here on the worker
    // because a large file can have very many notes.
    QString details = importDetailsText(result);
    return {std::move(result), {}, std::move(details)};
  } catch (const CSVExportImportService::ImportError& error) {
    // An import error has its own description, which is shown in place of a general what() text.
    return {std::nullopt, error.errorDescription()};
  } catch (const std::exception& error) {
    return {std::nullopt, QString::fromUtf8(error.what())};
  }
}

// The summary, and every line it speaks of behind Show Details, in a window of its own made only
// when asked for: the lines of a large file would take seconds to lay out as the alert's own text.
void showImportSummary(ContentView& window, const QString& summary, const QString& details) {
  const QString title = localized(QStringLiteral("import.complete.title"));
  QMessageBox* box = showInformation(&window, title, summary);
  if (details.isEmpty()) return;
  QPushButton* show = box->addButton(localized(QStringLiteral("import.result.showDetails")), QMessageBox::ActionRole);
  // Everything is captured by value except the window, as the click comes long after this function
  // has returned.
  QObject::connect(show, &QPushButton::clicked, &window, [&window, title, summary, details] {
    auto* sheet = new QDialog(&window);
    sheet->setObjectName(QStringLiteral("importDetails"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(title);
    auto* layout = new QVBoxLayout(sheet);
    auto* lines = new QPlainTextEdit(summary + QStringLiteral("\n\n") + details);
    lines->setReadOnly(true);
    lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(lines);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The Close button has the reject role, so the box emits rejected for it. The dialog then
    // closes and deletes itself.
    QObject::connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    layout->addWidget(buttons);
    sheet->resize(640, 420);
    sheet->open();
  });
}

// A path given by the caller skips the open panel. An empty one asks the user, and a cancelled
// panel ends the command without an alert.
void importCollection(ContentView& window, const QString& chosenPath, const CollectionFileEnvironment& environment) {
  const QString path = chosenPath.isEmpty()
                           ? FilePanels::openPanel()(&window, localized(QStringLiteral("import.csv.filter")))
                           : chosenPath;
  if (path.isEmpty()) return;
  // Shown from the moment the file is chosen: reading and storing a large file takes seconds.
  QPointer<ImportProgressView> sheet = new ImportProgressView(QFileInfo(path).fileName(), &window);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->open();
  // Shared, because both the worker's task and the stage callback inside the import hold it.
  auto progress = std::make_shared<ImportProgress>(sheet);
  runInBackground(
      &window, [environment, path, progress] { return importFile(environment, path, progress); },
      [&window, sheet](const ImportOutcome& outcome) {
        // The sheet goes before any alert opens. It may be gone already, in which case the pointer
        // is null; a progress update that arrives later finds it null as well.
        if (sheet) sheet->done(QDialog::Accepted);
        if (outcome.result) {
          showImportSummary(window, importSummaryText(*outcome.result), outcome.details);
        } else {
          showFailure(&window, localized(QStringLiteral("import.failed.title")), outcome.error);
        }
      });
}

QString namedLines(const QList<int>& lines) {
  QStringList named;
  for (qsizetype i = 0; i < std::min(lines.size(), kNamedLines); ++i) named.append(QString::number(lines[i]));
  return named.join(QStringLiteral(", ")) + (lines.size() > kNamedLines ? QStringLiteral(", …") : QString());
}

// "4: built_status, price_paid; 6: is_favorite": the first lines with their columns.
QString namedColumns(const QList<CSVExportImportService::ImportResult::IgnoredValue>& values) {
  // Relies on the values of one line standing next to each other, since only the previous entry is
  // compared.
  QStringList lines;
  for (qsizetype i = 0; i < values.size(); ++i) {
    if (i > 0 && values[i].line == values[i - 1].line) {
      lines.last() += QStringLiteral(", ") + values[i].column;
      continue;
    }
    // Reached only for a new line, so the fifth line still gets all its columns and the sixth ends
    // the text.
    if (lines.size() == kNamedLines) return lines.join(QStringLiteral("; ")) + QStringLiteral("; …");
    lines.append(QString::number(values[i].line) + QStringLiteral(": ") + values[i].column);
  }
  return lines.join(QStringLiteral("; "));
}

// "99999-9 (line 5), 10497 (line 6)".
QString namedNumbers(const QList<std::pair<int, QString>>& numbers) {
  QStringList named;
  for (qsizetype i = 0; i < std::min(numbers.size(), kNamedLines); ++i)
    named.append(localizedFormat(QStringLiteral("import.result.numberOnLine %@ %lld"),
                                 {numbers[i].second, qlonglong(numbers[i].first)}));
  return named.join(QStringLiteral(", ")) + (numbers.size() > kNamedLines ? QStringLiteral(", …") : QString());
}

}  // namespace

// Each command keeps its own copy of the environment, so the caller's may go after this call.
void installCollectionFileCommands(ShellViews& views, CollectionFileEnvironment environment) {
  views.exportInventory = [environment](ContentView& window) { exportCollection(window, environment); };
  views.importInventory = [environment](ContentView& window, const QString& path) {
    importCollection(window, path, environment);
  };
}

QString importSummaryText(const CSVExportImportService::ImportResult& result) {
  QStringList pieces;
  // Puts a count into a text whose key takes just that number.
  const auto count = [](qsizetype count, const char* key) {
    return localizedFormat(QString::fromLatin1(key), {qint64(count)});
  };
  // "33 copies of 30 sets and 1 wish added".
  QStringList added;
  // The number of sets is worded first and goes in as a finished phrase, so copies and sets can
  // each have their own plural.
  if (result.created >= 1)
    added.append(localizedFormat(QStringLiteral("import.result.copiesOfSets %lld %@"),
                                 {qint64(result.created), count(result.setsOfCreated, "import.result.sets %lld")}));
  if (result.wishesCreated >= 1) added.append(count(result.wishesCreated, "import.result.wishes %lld"));
  // A single phrase stands alone; with two, a localised pattern joins them, so no "and" is fixed
  // in the code.
  if (!added.isEmpty()) {
    const QString things = added.size() == 1
                               ? added[0]
                               : localizedFormat(QStringLiteral("import.result.both %@ %@"), {added[0], added[1]});
    pieces.append(localizedFormat(QStringLiteral("import.result.added %@"), {things}));
  }
  if (result.updated >= 1) pieces.append(count(result.updated, "import.result.copiesUpdated %lld"));
  if (result.minifigsCreated >= 1) pieces.append(count(result.minifigsCreated, "import.result.minifigsAdded %lld"));
  if (result.errors.size() >= 1) pieces.append(count(result.errors.size(), "import.result.rowsSkipped %lld"));
  // The full stop goes only to the joined pieces; the text for no changes is used as it is. The
  // sentences below may follow either one.
  QString text = pieces.isEmpty() ? localized(QStringLiteral("import.result.noChanges"))
                                  : pieces.join(QStringLiteral(", ")) + u'.';
  // Each kind of change once, with its first lines.
  const auto sentence = [&](const char* key, qsizetype count, const QString& where) {
    // Adds nothing for a count of 0, so the calls below need no test of their own.
    if (count >= 1) text += u'\n' + localizedFormat(QString::fromLatin1(key), {qlonglong(count), where}) + u'.';
  };
  // Reduced to line and set number, the pairs that namedNumbers takes.
  QList<std::pair<int, QString>> kept;
  for (const auto& values : result.keptCatalogValues) kept.append({values.line, values.setNumber});
  sentence("import.result.keptCatalog %lld %@", kept.size(), namedNumbers(kept));
  sentence("import.result.ignoredValues %lld %@", result.ignoredValues.size(), namedColumns(result.ignoredValues));
  // Written out because it takes the currency as a third argument, which the sentence helper has
  // no place for.
  if (!result.linesInPreferredCurrency.isEmpty())
    text += u'\n' +
            localizedFormat(QStringLiteral("import.result.preferredCurrency %lld %@ %@"),
                            {qlonglong(result.linesInPreferredCurrency.size()), result.preferredCurrency,
                             namedLines(result.linesInPreferredCurrency)}) +
            u'.';
  sentence("import.result.datedNow %lld %@", result.linesDatedNow.size(), namedLines(result.linesDatedNow));
  sentence("import.result.readAsOwned %lld %@", result.linesReadAsOwned.size(), namedLines(result.linesReadAsOwned));
  sentence("import.result.notInCatalog %lld %@", result.notInCatalog.size(), namedNumbers(result.notInCatalog));
  // The number counts parts while the list names lines, so the two can differ: one line may hold
  // several such parts.
  if (result.unplacedParts > 0)
    text += u'\n' +
            localizedFormat(QStringLiteral("import.result.unplacedParts %lld %@"),
                            {qlonglong(result.unplacedParts), namedLines(result.linesWithUnplacedParts)}) +
            u'.';
  if (hasImportDetails(result)) text += u'\n' + localized(QStringLiteral("import.result.seeDetails"));
  return text;
}

// The summary asks this of every import, however many lines its details would name.
bool hasImportDetails(const CSVExportImportService::ImportResult& result) {
  // These are the same eight lists that importDetailsText walks. A list added to one must be added
  // to the other, or the summary will promise details that are empty or stay silent about some.
  return !result.errors.isEmpty() || !result.keptCatalogValues.isEmpty() || !result.ignoredValues.isEmpty() ||
         !result.linesInPreferredCurrency.isEmpty() || !result.linesDatedNow.isEmpty() ||
         !result.linesReadAsOwned.isEmpty() || !result.notInCatalog.isEmpty() || !result.linesWithUnplacedParts.isEmpty();
}

QString importDetailsText(const CSVExportImportService::ImportResult& result) {
  // Each note with its line, in line order; a line's notes in the summary's order.
  QList<std::pair<int, QString>> notes;
  const auto note = [&](int line, const char* key, QVariantList arguments = {}) {
    // The line goes in as text and as the first argument, which is why each key below has one
    // placeholder more than the arguments passed with it.
    arguments.prepend(QString::number(line));
    notes.append({line, localizedFormat(QString::fromLatin1(key), arguments)});
  };
  // An error brings its line only inside its text, as the second word: "Row 12: …" gives "12:",
  // then 12. Where that word is no number, toInt gives 0 and the note sorts to the front.
  for (const QString& error : result.errors) notes.append({error.section(u' ', 1, 1).remove(u':').toInt(), error});
  for (const auto& values : result.keptCatalogValues) {
    QStringList facts;
    for (const QString& column : values.columns)
      facts.append(localized(QStringLiteral("import.details.fact.") + column));
    note(values.line, "import.details.kept %@ %@ %@", {facts.join(QStringLiteral(", ")), values.setNumber});
  }
  // The inner loop moves the index past all neighbours of the same line, so they share one note.
  // It runs at least once, as the line was read from that very entry, so the outer loop always
  // advances.
  for (qsizetype i = 0; i < result.ignoredValues.size();) {
    const int line = result.ignoredValues[i].line;
    QStringList columns;
    for (; i < result.ignoredValues.size() && result.ignoredValues[i].line == line; ++i)
      columns.append(result.ignoredValues[i].column);
    note(line, "import.details.ignored %@ %@", {columns.join(QStringLiteral(", "))});
  }
  for (int line : result.linesInPreferredCurrency)
    note(line, "import.details.preferredCurrency %@ %@", {result.preferredCurrency});
  for (int line : result.linesDatedNow) note(line, "import.details.datedNow %@");
  for (int line : result.linesReadAsOwned) note(line, "import.details.readAsOwned %@");
  for (const auto& [line, number] : result.notInCatalog) note(line, "import.details.notInCatalog %@ %@", {number});
  for (int line : result.linesWithUnplacedParts) note(line, "import.details.unplacedParts %@");
  std::stable_sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QStringList lines;
  for (const auto& [line, text] : notes) lines.append(text);
  return lines.join(u'\n');
}

}  // namespace pellworth
