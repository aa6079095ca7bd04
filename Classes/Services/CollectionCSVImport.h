#pragma once

#include "CollectionFiles/PartsListCodec.h"
#include "ObjectStore/ObjectID.h"
#include "Services/CSVExportImportService.h"
#include "Services/CatalogInventoryCopy.h"
#include "Services/MinifigSync.h"
#include "Services/Rebrickable/RebrickableCatalog.h"

#include <QHash>
#include <QSet>

#include <unordered_map>

namespace pellworth {

class BrickSet;
class CatalogSet;
class CatalogSetPart;
class OwnedItem;
class PartInventoryEntry;

// One run of the collection CSV import over one context. The file is read twice and never held
// as rows: once for what the rows look up, which is fetched before the first change, and once to
// import each row as it is read. What the run makes joins those indexes, so a row never rescans
// the run's own pending work; objects are held by id, so each batch's save lets them go.
class CollectionCSVImport {
 public:
  using ImportResult = CSVExportImportService::ImportResult;
  using ImportError = CSVExportImportService::ImportError;

  CollectionCSVImport(ManagedObjectContext& context, MinifigSyncEnvironment environment);
  ImportResult run(const QByteArray& utf8);

 private:
  enum class Kind { owned, wishlist, minifig, minifigWishlist };
  // A count of the parts_owned cell, read once: its part by index into tokenPartNumbers_.
  struct PartToken {
    qint32 part = 0;
    qint32 colorID = 0;
    qint32 quantity = 0;
    bool hasColor = false;
  };
  // A count of a minifigure's part: the checklist keeps it under the figure's own line key.
  struct FigureToken {
    QString lineKey;
    qint32 quantity = 0;
  };
  struct PartsOwned {
    QList<PartToken> parts;
    QList<FigureToken> figureParts;
    int unreadable = 0;  // tokens that name no part, or a number no count or colour can hold
  };
  struct DataRow {
    int line = 0;
    QString setNumber;
    Kind kind = Kind::owned;
    QStringList fields;
  };
  // What the first reading gathers for the look-ups.
  struct Survey {
    QSet<QString> setNumbers;  // of owned copy rows
    QVariantList referenceIDs, wishNumbers, figNums;
    QSet<int> namedColors;
    qsizetype tokens = 0;
    QHash<QString, int> copyRows;  // by reference id and set number
  };
  // Lines and counts are held by primary key: the run saves in batches and lets go of what it
  // saved.
  struct LineRef {
    qint64 key = 0;
    int quantity = 0;
  };
  struct LinePair {
    std::optional<LineRef> regular;
    std::optional<LineRef> spare;
  };
  struct EntryRef {
    qint64 key = 0;
    int quantityOwned = 0;
  };
  // An owned count no stored object holds yet: stored from plain values at the end of the run.
  struct NewEntry {
    qint64 copy = 0;
    qint64 line = 0;
    int quantityOwned = 0;
  };
  // One inventory line of a set, by primary keys; a set keeps them sorted by part, colour and
  // spare flag, a plain array being a fraction of a hash's size for a whole catalog of sets.
  struct SetLine {
    qint64 part = 0;
    qint64 color = 0;
    qint64 key = 0;
    qint32 quantity = 0;
    qint32 colorID = 0;
    bool colorKnown = false;
    bool isSpare = false;
  };
  // One catalog set of the run with its inventory lines, kept until the set's last row.
  struct SetState {
    std::shared_ptr<CatalogSet> set;
    std::vector<SetLine> lines;
    bool imageChecked = false;  // the catalog was asked for a missing picture
  };
  // The values of one row, noting those that had to be ignored.
  class RowReader;
  // A set's name, theme, year and piece count as a row gives them to its set or wish.
  struct SetFacts {
    std::optional<QString> name, theme, themeGroup, imageURL;
    std::optional<qint16> year;
    std::optional<qint32> pieces;
  };
  static constexpr qint16 kFirstSetYear = 1949;

  // Quitting ends the run at its next step (ImportStage): throws CancelledError.
  void importFile(const QByteArray& utf8);
  void forEachRow(const QByteArray& utf8, bool firstReading, const std::function<void(DataRow&)>& visit);
  void survey(DataRow& row, Survey& found);
  void prefetch(const Survey& found);
  void importRow(DataRow& row);
  void importOwned(const DataRow& row);
  void importWishlist(const DataRow& row);
  void importMinifig(const DataRow& row, bool wishlisted);
  std::optional<int> onlyColor(const SetState& state, qint64 partKey) const;
  LinePair linesOf(const SetState& state, qint64 partKey, qint64 colorKey) const;
  SetState& catalogSet(const QString& setNumber);
  SetState& newCatalogSet(const QString& setNumber);
  std::optional<PartsOwned> readPartsOwned(const DataRow& row);
  static void sortLines(SetState& state);
  void saveBatchIfLarge();
  std::shared_ptr<BrickSet> findOrInsertCopy(const std::optional<QString>& referenceID, const QString& setNumber,
                                             bool* found);
  void writeOwnedFields(OwnedItem& item, const RowReader& row, int line);
  // The catalog's facts for a set it knows (the row's differing cells noted as kept), else the
  // row's, those no set can have left out and noted.
  SetFacts setFacts(const QString& number, const RowReader& row, int line);
  QString themeGroup(const QString& theme);
  std::optional<QDateTime> dateAdded(const RowReader& row) const;
  void datedNow(OwnedItem& item, int line);
  void noteIgnored(const RowReader& row, int line);
  void noteNotInCatalog(const QString& number, int line);
  // The catalog's row of a set number, asked once; none without a catalog.
  const std::optional<RebrickableCatalog::CatalogSetResult>& catalogRow(const QString& number);
  const RebrickableCatalog::ThemeLine& themeLine(int themeID);
  void importPartsOwned(const PartsOwned& cell, BrickSet& copy, SetState& state, int line, bool namedAgain);
  bool isPlaceableColor(int colorID) const;
  void setFigureCount(BrickSet& copy, const FigureToken& token);
  void setOwnedCount(BrickSet& copy, const LineRef& line, int quantity);
  void storeNewEntries();
  std::shared_ptr<CatalogPart> part(const QString& partNumber);
  const std::shared_ptr<CatalogPart>& tokenPart(qint32 index);
  std::shared_ptr<CatalogColor> color(int colorID);
  QDateTime now() const;
  void letGo();
  void finish();

  ManagedObjectContext& context_;
  const MinifigSyncEnvironment environment_;
  QHash<QString, qsizetype> header_;
  qsizetype headerWidth_ = 0;  // fields of the header line
  ImportResult result_;
  CatalogRecordIndex records_;

  QHash<QString, SetState> sets_;     // by set number
  QHash<QString, int> lastOwnedRow_;  // each set's last owned copy row, by set number
  // The run's lines for parts an inventory lacks (with no quantity), by set, part and colour: one
  // index for every set, as most sets get one or two.
  QHash<QPair<qint64, QPair<qint64, qint64>>, qint64> addedLines_;
  QSet<QString> recurringCopies_;                   // reference id and set number of copies given in more than one row
  QHash<QString, ObjectID> copies_;                 // by reference id and set number
  QHash<QPair<qint64, qint64>, EntryRef> entries_;  // stored ones, by copy and line
  QHash<QPair<qint64, QString>, EntryRef> figureEntries_;  // by copy and figure line key
  QList<NewEntry> newEntries_;
  // Where each copy's new counts stand in newEntries_ (a copy may have more than one row), and
  // those of the copy being imported by line.
  QHash<qint64, QList<std::pair<qsizetype, qsizetype>>> newEntryRanges_;
  QHash<qint64, qsizetype> copyNewEntries_;
  QSet<QString> wishlisted_;         // set numbers
  QHash<QString, int> heldFigures_;  // loose copies held before the import, by figure number and wish flag
  QHash<QString, std::optional<RebrickableCatalog::CatalogSetResult>> catalogRows_;  // by set number
  QHash<int, RebrickableCatalog::ThemeLine> themeLines_;                             // by theme id
  std::optional<QHash<QString, QString>> themePaths_;  // the catalog's theme paths by case-folded name, read once
  QSet<QString> setsOfCreated_;                        // set numbers of the new copies
  QSet<QString> namedNotInCatalog_;
  using PartIndexes = std::unordered_map<QStringView, qint32, PartsListCodec::TextHash>;  // into tokenPartNumbers_
  PartIndexes partIndexes_;
  QStringList tokenPartNumbers_;                          // each part number the cells name, once
  qint64 partCounts_ = 0;                                 // counts the cells give
  std::vector<std::shared_ptr<CatalogPart>> tokenParts_;  // their records, found or made at first use
  QHash<qint64, int> colorIDs_;                           // by primary key
  // The catalog's colour ids; a count in another colour cannot be placed (none without a catalog).
  std::optional<QSet<int>> catalogColors_;
};

}  // namespace pellworth
