#pragma once

#include "CancellationToken.h"
#include "Decimal.h"
#include "Services/CSVExportOptions.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace pellworth {

class BrickSet;
class ManagedObjectContext;
class MinifigCollectionItem;
class WishlistItem;
struct MinifigSyncEnvironment;

// The collection CSV file: every owned copy, wish-listed set and loose minifigure, one row
// each under one header (UTF-8, LF between lines, none after the last).
class CSVExportImportService {
 public:
  CSVExportImportService() = delete;

  // The largest file the import reads: a collection of 2,000 copies with 500,000 part counts
  // writes about 5 MB. Larger files are refused before they are read.
  static constexpr qint64 kMaxImportBytes = qint64(32) << 20;
  // What a file of that size could still hold beyond any collection, and what each would cost
  // the store: data rows (each a record of the store), part counts, and distinct part numbers
  // (each a part record; the catalog knows about 61,000).
  static constexpr int kMaxImportRows = 100000;
  static constexpr int kMaxImportPartCounts = 2000000;
  static constexpr int kMaxImportPartNumbers = 100000;

  class ImportError {
   public:
    enum class Kind {
      emptyFile,
      missingRequiredColumns,
      notUTF8,
      unclosedQuote,
      textAfterQuote,
      extraFields,
      nulCharacter,
      repeatedColumn,
      tooLarge,
      tooManyRows,
      tooManyParts,
      semicolonSeparated
    };
    explicit ImportError(Kind kind, int line = 0, QString column = {})
        : kind_(kind), line_(line), column_(std::move(column)) {}
    Kind kind() const { return kind_; }
    // The line of the opening quote (unclosedQuote), of the text after a closing quote
    // (textAfterQuote), of the row with more fields than the header (extraFields), of the NUL
    // character (nulCharacter).
    int line() const { return line_; }
    // The name the header gives twice (repeatedColumn).
    const QString& column() const { return column_; }
    QString errorDescription() const;

   private:
    Kind kind_;
    int line_;
    QString column_;
  };

  struct ImportResult {
    int created = 0;          // owned copy rows that added a copy
    int setsOfCreated = 0;    // the sets of those copies, each once
    int wishesCreated = 0;    // wishlist rows that added a wish
    int updated = 0;          // owned copy rows that matched a copy
    int minifigsCreated = 0;  // minifigure rows that added a loose figure
    QStringList errors;       // one text per skipped line, in line order
    // A value the import left empty (or, for a year or piece count, left to the catalog): a
    // date in another form, a number out of range, a text no case of its column names, an
    // amount its row could not show whole, a currency that is no ISO code. The row itself was
    // imported. In line order.
    struct IgnoredValue {
      int line = 0;
      QString column;
      bool operator==(const IgnoredValue&) const = default;
    };
    QList<IgnoredValue> ignoredValues;
    // Lines of new records whose date_added was missing or unreadable: dated with the import's
    // time.
    QList<int> linesDatedNow;
    // Set and figure numbers the catalog does not hold, each once with its first line; the
    // records are kept with what the file gives them.
    QList<std::pair<int, QString>> notInCatalog;
    // Rows of a set the catalog knows whose name, theme, year or piece count is not the catalog's:
    // the set, which every copy shares, keeps the catalog's. In line order.
    struct KeptCatalogValues {
      int line = 0;
      QString setNumber;
      QStringList columns;
      bool operator==(const KeptCatalogValues&) const = default;
    };
    QList<KeptCatalogValues> keptCatalogValues;
    // Lines whose price came without a currency: it was stored in preferredCurrency, as the
    // editor stores a price typed beside no currency.
    QList<int> linesInPreferredCurrency;
    QString preferredCurrency;
    // Lines whose entry_type named no row kind: imported as owned copies.
    QList<int> linesReadAsOwned;
    // Lines whose parts list named a part the copy's set could not place (no colour known).
    QList<int> linesWithUnplacedParts;
    int unplacedParts = 0;

    bool operator==(const ImportResult&) const = default;
  };

  static const QStringList& columns(CSVExportOptions::PartsListMode mode);

  // The whole file. Reads the records (run it on their context's thread); throws the store's
  // error when the copies' checklists cannot be read.
  static QString exportCSV(const QList<std::shared_ptr<BrickSet>>& ownedCopies,
                           const QList<std::shared_ptr<WishlistItem>>& wishlistItems,
                           const QList<std::shared_ptr<MinifigCollectionItem>>& minifigItems,
                           const CSVExportOptions& options);
  static QString csvEscape(const std::optional<QString>& text);
  static std::optional<QString> formatDate(const std::optional<QDateTime>& date);
  // The copy's parts list for the mode; none for mode none and when no entry results.
  static std::optional<QString> partsOwnedCell(const BrickSet& copy, CSVExportOptions::PartsListMode mode);

  // Reads the file into the context and saves it, all on the calling thread (the context's).
  // Throws ImportError before anything changed, or the store's error when a read or the save
  // failed, or CancelledError once imports are cancelled (see cancelImports).
  static ImportResult importCSV(const QByteArray& utf8, ManagedObjectContext& context);
  static ImportResult importCSV(const QByteArray& utf8, ManagedObjectContext& context,
                                const MinifigSyncEnvironment& environment);

  // On quit: every import running ends at its next step with CancelledError, and every later one
  // at its start. Before the file's commit nothing of it is kept; once committed, the copies'
  // minifigures are left to the next start's sync. resumeImports() lifts it (tests).
  static void cancelImports();
  static void resumeImports();
  static bool isCancellingImports();
  // The token an import starting now takes; cancelImports() cancels it. Other work that quitting
  // leaves to the next start (the start-up minifigure sync) takes it too.
  static CancellationToken importCancellation();

  // The trimmed value of the column, none when absent or empty.
  static std::optional<QString> field(const QString& column, const QStringList& fields,
                                      const QHash<QString, qsizetype>& header);
  static std::optional<Decimal> decimalField(const QString& column, const QStringList& fields,
                                             const QHash<QString, qsizetype>& header);
  static std::optional<QDateTime> parseDate(QStringView text);
};

}  // namespace pellworth
