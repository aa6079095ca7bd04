#include "Views/CollectionFiles/CollectionFileCommands.h"

#include "Concurrency/BackgroundWork.h"
#include "Files/AtomicFileWrite.h"
#include "Localization.h"
#include "Model/BrickSet.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/WishlistItem.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Views/CollectionFiles/ExportOptionsView.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/FilePanels.h"
#include "Views/Shell/ShellAlerts.h"
#include "Views/Shell/ShellViews.h"

#include <QFile>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace pellworth {

namespace {

constexpr int kExportDelayMs = 300;  // the sheet closes before the save panel opens
constexpr qsizetype kNamedLines = 5;

// The export options of one main window, kept while it lives.
class WindowExportOptions : public QObject {
 public:
  explicit WindowExportOptions(QObject* window) : QObject(window) {}
  CSVExportOptions options;

  static WindowExportOptions& of(ContentView& window) {
    // No meta-object of its own, so findChild would take any child: look for this very type.
    for (QObject* child : window.children())
      if (auto* state = dynamic_cast<WindowExportOptions*>(child)) return *state;
    return *new WindowExportOptions(&window);
  }
};

struct ExportOutcome {
  QByteArray text;
  QString error;  // a read failed: nothing is offered for saving
};

// A failed read ends the export with its message: a list that cannot be read must not be
// written as an empty one.
ExportOutcome buildExport(const CollectionFileEnvironment& environment, const CSVExportOptions& options) {
  try {
    const auto context = environment.newBackgroundContext();
    const auto copies = context->fetch<BrickSet>(
        FetchRequest(BrickSet::entityName(), Predicate::fromFormat(QStringLiteral("isTrashed == NO")),
                     {SortDescriptor(QStringLiteral("catalogSet.setNumber"), true)}));
    const auto wishes = context->fetch<WishlistItem>(
        FetchRequest(WishlistItem::entityName(), {}, {SortDescriptor(QStringLiteral("dateAdded"), false)}));
    const auto figures = context->fetch<MinifigCollectionItem>(
        FetchRequest(MinifigCollectionItem::entityName(), {}, {SortDescriptor(QStringLiteral("dateAdded"), false)}));
    return {CSVExportImportService::exportCSV(copies, wishes, figures, options).toUtf8(), {}};
  } catch (const std::exception& error) {
    return {{}, QString::fromUtf8(error.what())};
  }
}

void saveExport(ContentView& window, const QByteArray& text) {
  const QString path = FilePanels::savePanel()(
      &window, localizedFormat(QStringLiteral("export.csv.fileName %@"), {localized(QStringLiteral("app.title"))}),
      localized(QStringLiteral("export.csv.filter")));
  if (path.isEmpty()) return;
  // Megabytes reach the disk off the main thread; a failure is shown when the write ends.
  runInBackground(
      &window, [path, text] { return writeFileAtomically(path, text); },
      [&window](const std::optional<QString>& failure) {
        if (failure) showFailure(&window, localized(QStringLiteral("export.failed.title")), *failure);
      });
}

void exportCollection(ContentView& window, const CollectionFileEnvironment& environment) {
  WindowExportOptions& state = WindowExportOptions::of(window);
  auto* sheet = new ExportOptionsView(state.options, &window);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setWindowModality(Qt::WindowModal);
  QObject::connect(sheet, &ExportOptionsView::exportRequested, &window, [sheet, &window, &state, environment] {
    sheet->close();
    QTimer::singleShot(kExportDelayMs, &window, [&window, &state, environment] {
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

struct ImportOutcome {
  std::optional<CSVExportImportService::ImportResult> result;
  QString error;
};

ImportOutcome importFile(const CollectionFileEnvironment& environment, const QString& path) {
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
  const qint64 wanted = std::min(file.size() + 1, limit);
  QByteArray bytes(wanted, Qt::Uninitialized);
  const qint64 read = file.read(bytes.data(), wanted);
  if (read < 0 || file.error() != QFileDevice::NoError) return {std::nullopt, file.errorString()};
  bytes.truncate(read);
  if (read == wanted && read < limit) bytes += file.read(limit - read);
  if (file.error() != QFileDevice::NoError) return {std::nullopt, file.errorString()};
  try {
    const auto context = environment.newBackgroundContext();
    context->setName(QStringLiteral("backgroundContext"));
    return {CSVExportImportService::importCSV(bytes, *context, environment.importEnvironment()), {}};
  } catch (const CSVExportImportService::ImportError& error) {
    return {std::nullopt, error.errorDescription()};
  } catch (const std::exception& error) {
    return {std::nullopt, QString::fromUtf8(error.what())};
  }
}

void importCollection(ContentView& window, const QString& chosenPath, const CollectionFileEnvironment& environment) {
  const QString path = chosenPath.isEmpty()
                           ? FilePanels::openPanel()(&window, localized(QStringLiteral("import.csv.filter")))
                           : chosenPath;
  if (path.isEmpty()) return;
  runInBackground(
      &window, [environment, path] { return importFile(environment, path); },
      [&window](const ImportOutcome& outcome) {
        if (outcome.result)
          showInformation(&window, localized(QStringLiteral("import.complete.title")),
                          importSummaryText(*outcome.result));
        else
          showFailure(&window, localized(QStringLiteral("import.failed.title")), outcome.error);
      });
}

QString namedLines(const QList<int>& lines) {
  QStringList named;
  for (qsizetype i = 0; i < std::min(lines.size(), kNamedLines); ++i) named.append(QString::number(lines[i]));
  return named.join(QStringLiteral(", ")) + (lines.size() > kNamedLines ? QStringLiteral(", …") : QString());
}

// "4: built_status, price_paid; 6: is_favorite": the first lines with their columns.
QString namedColumns(const QList<CSVExportImportService::ImportResult::IgnoredValue>& values) {
  QStringList lines;
  for (qsizetype i = 0; i < values.size(); ++i) {
    if (i > 0 && values[i].line == values[i - 1].line) {
      lines.last() += QStringLiteral(", ") + values[i].column;
      continue;
    }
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

void installCollectionFileCommands(ShellViews& views, CollectionFileEnvironment environment) {
  views.exportInventory = [environment](ContentView& window) { exportCollection(window, environment); };
  views.importInventory = [environment](ContentView& window, const QString& path) {
    importCollection(window, path, environment);
  };
}

QString importSummaryText(const CSVExportImportService::ImportResult& result) {
  QStringList pieces;
  const auto piece = [&](qsizetype count, const char* key) {
    if (count >= 1) pieces.append(localizedFormat(QString::fromLatin1(key), {qint64(count)}));
  };
  piece(result.created, "import.result.setsAdded %lld");
  piece(result.updated, "import.result.setsUpdated %lld");
  piece(result.minifigsCreated, "import.result.minifigsAdded %lld");
  piece(result.errors.size(), "import.result.rowsSkipped %lld");
  QString text = pieces.isEmpty() ? localized(QStringLiteral("import.result.noChanges"))
                                  : pieces.join(QStringLiteral(", ")) + u'.';
  // Each kind of change once, with its lines.
  const auto sentence = [&](const char* key, qsizetype count, const QString& where) {
    if (count >= 1) text += u'\n' + localizedFormat(QString::fromLatin1(key), {qlonglong(count), where}) + u'.';
  };
  sentence("import.result.ignoredValues %lld %@", result.ignoredValues.size(), namedColumns(result.ignoredValues));
  sentence("import.result.datedNow %lld %@", result.linesDatedNow.size(), namedLines(result.linesDatedNow));
  sentence("import.result.readAsOwned %lld %@", result.linesReadAsOwned.size(), namedLines(result.linesReadAsOwned));
  sentence("import.result.notInCatalog %lld %@", result.notInCatalog.size(), namedNumbers(result.notInCatalog));
  if (result.unplacedParts > 0)
    text += u'\n' +
            localizedFormat(QStringLiteral("import.result.unplacedParts %lld %@"),
                            {qlonglong(result.unplacedParts), namedLines(result.linesWithUnplacedParts)}) +
            u'.';
  return text;
}

}  // namespace pellworth
