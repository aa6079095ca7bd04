/*
 * Writes the collection as CSV text and holds the import's entry points, error texts and field
 * readers. An export turns each item into a row of optional cells, which joined() escapes and puts
 * together; the order of the cells must match columns(). For the parts column, PartsOwnedIndex
 * reads the checklists of the exported copies up front and then answers for each copy from memory.
 * Imports are handed to CollectionCSVImport, and a token kept under a lock carries the request to
 * stop them.
 */
#include "Services/CSVExportImportService.h"

#include "DisplayFormatters.h"

#include "CSV/CSVText.h"
#include "CollectionFiles/CSVValues.h"
#include "CollectionFiles/PartsListCodec.h"
#include "Localization.h"
#include "Model/BrickSet.h"
#include "Model/CatalogColor.h"
#include "Model/CatalogPart.h"
#include "Model/CatalogSet.h"
#include "Model/CatalogSetPart.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/PartInventoryEntry.h"
#include "Model/WishlistItem.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Services/CollectionCSVImport.h"
#include "Services/MinifigSync.h"

#include <mutex>

namespace pellworth {

namespace {

using Mode = CSVExportOptions::PartsListMode;

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// An absent amount becomes an empty cell rather than a zero, which would read as a price.
std::optional<QString> amount(const std::optional<Decimal>& value) {
  return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

// A year or piece count the catalog does not know is an empty cell.
std::optional<QString> positive(qint64 value) {
  return isKnownSetFact(value) ? std::optional<QString>(QString::number(value)) : std::nullopt;
}

using Row = QList<std::optional<QString>>;

// Columns 7 to 15 of an owned copy or a loose figure.
Row acquisitionColumns(const OwnedItem& item) {
  // These nine values stand in the order of columns(); one added or moved here shifts the cells
  // after it under the wrong headings.
  return {CSVExportImportService::formatDate(item.dateAdded()),
          flag(item.isFavorite()),
          item.notes(),
          item.acquisitionType(),
          CSVExportImportService::formatDate(item.acquisitionDate()),
          item.acquisitionSource(),
          amount(item.pricePaid()),
          item.priceCurrency(),
          item.overallCondition()};
}

// Columns 21 to 26.
Row disposalColumns(const OwnedItem& item) {
  return {
      flag(item.isDisposed()),      item.disposalType(),     CSVExportImportService::formatDate(item.disposalDate()),
      amount(item.disposalPrice()), item.disposalCurrency(), item.disposalNotes()};
}

// An absent cell still takes its comma, so the cells "a", none, "b" give "a,,b" and the later ones
// keep their columns.
QString joined(const Row& row) {
  QString line;
  for (qsizetype i = 0; i < row.size(); ++i) {
    if (i > 0) line += u',';
    line += CSVExportImportService::csvEscape(row[i]);
  }
  return line;
}

// The checklists of the exported copies, read in a few fetches instead of following every
// relationship of every entry: their sets' lines, the owned counts, part numbers and colours.
class PartsOwnedIndex {
 public:
  explicit PartsOwnedIndex(const QList<std::shared_ptr<BrickSet>>& copies) {
    // The context and the store identifier are taken from the first copy, so all copies must
    // belong to the same store. With no copies or no context the index stays empty, and cell()
    // then gives none.
    if (copies.isEmpty() || !copies.first()->managedObjectContext()) return;
    ManagedObjectContext& context = *copies.first()->managedObjectContext();
    QVariantList copyIDs, setIDs;
    QSet<qint64> copyKeys, sets;
    for (const auto& copy : copies) {
      copyIDs.append(QVariant::fromValue(copy->objectID()));
      copyKeys.insert(copy->objectID().primaryKey());
      // The raw value of the relationship is the set's ID, which is all that is needed here.
      // Several copies of one set add it once.
      const QVariant set = copy->value(QStringLiteral("catalogSet"));
      if (set.isValid() && !sets.contains(set.value<ObjectID>().primaryKey())) {
        sets.insert(set.value<ObjectID>().primaryKey());
        setIDs.append(set);
      }
    }
    // Most of the stored copies (a whole collection) are read in one pass over each table, in
    // stored order; a few through the indexes.
    const bool wholeTables =
        copies.size() > 1 && copies.size() * 2 >= context.count(FetchRequest(BrickSet::entityName()));
    // The choice above turns at one half: 50 of 100 stored copies (50 * 2 >= 100) read whole
    // tables, 49 go by their IDs. A single copy goes by its ID even when it is the only one
    // stored.
    QList<StoredLine> lines;
    if (wholeTables)
      readLines(context, Predicate(), lines, [&](const StoredLine& line) { return sets.contains(line.set); });
    else
      readLines(context, matching(QStringLiteral("catalogSet IN %@"), setIDs), lines);
    // The lines read so far. A count that points to a line not among them has that line fetched
    // afterwards.
    QSet<qint64> knownLines;
    for (const auto& line : std::as_const(lines)) knownLines.insert(line.key);
    const QString store = copies.first()->objectID().storeIdentifier();
    QVariantList strayLines;  // lines of owned counts outside the copies' sets
    read(context, PartInventoryEntry::entityName(),
         wholeTables ? Predicate::fromFormat(QStringLiteral("quantityOwned > 0"))
                     : matching(QStringLiteral("brickSet IN %@ AND quantityOwned > 0"), copyIDs),
         {QStringLiteral("brickSet"), QStringLiteral("catalogSetPart"), QStringLiteral("quantityOwned")},
         [&, copyPK = qint64(-1), counts = static_cast<QList<std::pair<qint64, int>>*>(nullptr)](
             qint64, const qint64* values) mutable {
           // A count without an inventory line is left to the figure query below. The pass over
           // the whole table also meets copies that are not exported, and those are dropped here.
           const qint64 linePK = values[1];
           if (linePK < 0 || (wholeTables && !copyKeys.contains(values[0]))) return;
           // A copy's counts come one after another.
           if (const qint64 copy = values[0]; copy != copyPK || !counts) {
             // Inserting into owned_ can move its lists, so the pointer is fetched anew whenever
             // the copy changes, and nothing else is inserted in between. A copy that turned up
             // again later would simply have its list continued.
             copyPK = copy;
             counts = &owned_[copy];
           }
           counts->append({linePK, int(values[2])});
           if (!knownLines.contains(linePK)) {
             // Marked as known at once, so a line counted by several copies is requested only
             // once.
             knownLines.insert(linePK);
             strayLines.append(QVariant::fromValue(ObjectID(store, CatalogSetPart::entityName(), linePK)));
           }
         });
    // These lines are read for their part and colour. They show up where all counts are listed,
    // but not in the comparison with the set's own lines.
    if (!strayLines.isEmpty()) readLines(context, matching(QStringLiteral("SELF IN %@"), strayLines), lines);
    // A minifigure part's count has no line of the set: it stands under the figure's line key.
    context.fetchValues(
        FetchRequest(
            PartInventoryEntry::entityName(),
            wholeTables ? Predicate::fromFormat(QStringLiteral("lineKey != nil AND quantityOwned > 0"))
                        : matching(QStringLiteral("brickSet IN %@ AND lineKey != nil AND quantityOwned > 0"), copyIDs)),
        {QStringLiteral("brickSet"), QStringLiteral("lineKey"), QStringLiteral("quantityOwned")},
        [&](const ObjectID&, const QVariantList& values) {
          const qint64 copy = values[0].value<ObjectID>().primaryKey();
          const auto line = PartInventoryEntry::figureLine(values[1].toString());
          // A key that is not of the figure form has no part or colour to write, so its count is
          // left out.
          if (!line || !copyKeys.contains(copy)) return;
          figureParts_[copy].append({line->partNum, line->colorID, line->figNum, values[2].toInt(), false});
        });

    // Part numbers are fetched for the parts in use, each once, while the colours below are read
    // without a filter.
    QVariantList partIDs;
    QSet<qint64> parts;
    for (const auto& line : std::as_const(lines)) {
      if (line.part >= 0 && !parts.contains(line.part)) {
        parts.insert(line.part);
        partIDs.append(QVariant::fromValue(ObjectID(store, CatalogPart::entityName(), line.part)));
      }
    }
    QHash<qint64, QString> partNumbers;
    context.fetchValues(FetchRequest(CatalogPart::entityName(), matching(QStringLiteral("SELF IN %@"), partIDs)),
                        {QStringLiteral("partNumber")}, [&](const ObjectID& id, const QVariantList& values) {
                          if (values[0].isValid()) partNumbers.insert(id.primaryKey(), values[0].toString());
                        });
    QHash<qint64, int> colorIDs;
    read(context, CatalogColor::entityName(), Predicate(), {QStringLiteral("colorID")},
         [&](qint64 key, const qint64* values) { colorIDs.insert(key, int(values[0])); });

    for (const auto& line : std::as_const(lines)) {
      // Lines without a part number or a colour take no part in a parts list.
      if (line.part < 0 || line.color < 0) continue;
      const auto number = partNumbers.constFind(line.part);
      const auto colorID = colorIDs.constFind(line.color);
      // A line whose part number or colour is not found is dropped here, and cell() then passes
      // over the counts that point to it.
      if (number == partNumbers.constEnd() || colorID == colorIDs.constEnd()) continue;
      const Line info{*number, line.part, *colorID, line.isSpare, line.quantity};
      // lines_ takes the stray lines too, so that a count can be resolved to its part. linesBySet_
      // takes only lines of the copies' own sets, against which owned and missing parts are worked
      // out.
      lines_.insert(line.key, info);
      if (sets.contains(line.set)) linesBySet_[line.set].append({line.key, info});
    }
  }

  // Builds one copy's parts list from what the constructor read. Mode::present lists everything
  // counted, Mode::missing what the regular lines still lack, and Mode::combined both, with the
  // last field of an entry true for a lacking part. Figure parts have no required quantity here,
  // so they can be listed as owned but not as missing. With nothing to list the cell is empty.
  std::optional<QString> cell(const BrickSet& copy, Mode mode) const {
    const QVariant set = copy.value(QStringLiteral("catalogSet"));
    // Copies without a catalog set share the key -1, which has no lines, so comparing modes have
    // nothing to compare for them.
    const qint64 setKey = set.isValid() ? set.value<ObjectID>().primaryKey() : -1;
    const QList<std::pair<qint64, Line>> setLines = linesBySet_.value(setKey);
    const PartsListCodec::ColorContext& colorContext = colorContextOf(setKey, setLines);

    // Owned counts by line, and summed by part and colour (a regular and a spare line of one
    // part and colour are two lines with counts of their own).
    QHash<qint64, qint64> ownedByLine;  // for the modes that compare with the set's lines
    QList<PartsListCodec::Entry> ownedByKey;
    QHash<QPair<qint64, int>, qsizetype> keyIndex;  // by part and colour
    const QList<std::pair<qint64, int>> ownedCounts = owned_.value(copy.objectID().primaryKey());
    keyIndex.reserve(ownedCounts.size());
    ownedByKey.reserve(ownedCounts.size());
    for (const auto& [linePK, quantity] : ownedCounts) {
      const auto line = lines_.constFind(linePK);
      if (line == lines_.constEnd()) continue;
      // Kept by line and not by part, so that a spare count cannot make up for a shortage on the
      // regular line of the same part and colour.
      if (mode != Mode::present) ownedByLine[linePK] += quantity;
      const QPair<qint64, int> key{line->part, line->colorID};
      const auto found = keyIndex.constFind(key);
      // The first count of a part and colour makes the entry and later ones add to it: 3 on the
      // regular line and 2 on the spare line become one entry of 5, at the place of the first.
      if (found == keyIndex.constEnd()) {
        keyIndex.insert(key, ownedByKey.size());
        ownedByKey.append({line->partNum, line->colorID, std::nullopt, quantity, false});
      } else {
        int& sum = ownedByKey[*found].quantity;
        // Added in 64 bits and capped at the largest int, since an int sum could overflow.
        sum = int(std::min<qint64>(qint64(sum) + quantity, std::numeric_limits<int>::max()));
      }
    }

    QList<PartsListCodec::Entry> entries;
    if (mode != Mode::missing) entries += figureParts_.value(copy.objectID().primaryKey());
    if (mode == Mode::present) {
      entries += ownedByKey;
    } else {
      for (const auto& [linePK, line] : setLines) {
        // Spare lines are passed over in these modes: they are listed neither as owned nor as
        // missing.
        if (line.isSpare) continue;
        const qint64 owned = ownedByLine.value(linePK);
        // A line that needs 4 with 1 owned gives, in combined mode, an owned entry of 1 and a
        // missing entry of 3. With 6 owned it gives the owned entry of 6 alone, and with none only
        // the missing entry of 4.
        if (mode == Mode::combined && owned >= 1)
          entries.append({line.partNum, line.colorID, std::nullopt, int(owned), false});
        if (owned < line.quantity)
          entries.append({line.partNum, line.colorID, std::nullopt, int(line.quantity - owned), true});
      }
    }
    if (entries.isEmpty()) return std::nullopt;
    const QString text = PartsListCodec::encode(entries, &colorContext);
    // An empty text from the encoder counts as no cell, just as an empty list does above.
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
  }

 private:
  struct Line {
    QString partNum;
    qint64 part = 0;  // the part's primary key
    int colorID = 0;
    bool isSpare = false;
    int quantity = 0;
  };

  // Only lines with a required quantity: a line an import added for a part the inventory
  // lacked is unknown to the catalog another profile copies the set from, so its colour is
  // written. Made once for each set.
  const PartsListCodec::ColorContext& colorContextOf(qint64 setKey,
                                                     const QList<std::pair<qint64, Line>>& setLines) const {
    const auto found = colorContexts_.constFind(setKey);
    if (found != colorContexts_.constEnd()) return *found;
    // Spare lines take part here, unlike in the comparison in cell(), as long as they have a
    // required quantity.
    QList<PartsListCodec::Entry> contextEntries;
    for (const auto& [key, line] : setLines)
      if (line.quantity > 0) contextEntries.append({line.partNum, line.colorID, std::nullopt, 1, false});
    // The reference points into the hash and may not survive the next insertion, so a caller must
    // be done with it before asking for another set's context.
    return *colorContexts_.insert(setKey, PartsListCodec::buildColorContext(contextEntries));
  }

  // An inventory line by primary keys (-1: absent).
  struct StoredLine {
    qint64 key = 0;
    qint64 set = -1;
    qint64 part = -1;
    qint64 color = -1;
    bool isSpare = false;
    int quantity = 0;
  };

  static Predicate matching(const QString& format, const QVariantList& list) {
    // Wrapped in one QVariant, the whole list fills the single %@ instead of each element standing
    // as an argument of its own.
    return Predicate::fromFormat(format, {QVariant(list)});
  }

  // A failed read throws: a checklist that cannot be read must not be written as empty.
  static void read(ManagedObjectContext& context, const QString& entity, const Predicate& predicate,
                   const QStringList& keys, const std::function<void(qint64, const qint64*)>& visit) {
    context.fetchIntegers(FetchRequest(entity, predicate), keys, visit);
  }

  static void readLines(ManagedObjectContext& context, const Predicate& predicate, QList<StoredLine>& lines,
                        const std::function<bool(const StoredLine&)>& keep = {}) {
    read(context, CatalogSetPart::entityName(), predicate,
         {QStringLiteral("catalogSet"), QStringLiteral("catalogPart"), QStringLiteral("catalogColor"),
          QStringLiteral("isSpare"), QStringLiteral("quantity")},
         [&](qint64 key, const qint64* values) {
           // The values come in the order of the keys named above, so a key added in the middle
           // moves the indexes used here.
           const StoredLine line{key, values[0], values[1], values[2], values[3] != 0, int(values[4])};
           if (!keep || keep(line)) lines.append(line);
         });
  }

  QHash<qint64, Line> lines_;
  QHash<qint64, QList<std::pair<qint64, Line>>> linesBySet_;
  // By the copy's primary key: pairs of a line's primary key and the owned quantity.
  QHash<qint64, QList<std::pair<qint64, int>>> owned_;
  QHash<qint64, QList<PartsListCodec::Entry>> figureParts_;            // owned counts of figure parts, by copy
  mutable QHash<qint64, PartsListCodec::ColorContext> colorContexts_;  // by set
};

// Gives 27 cells: 6 for the set, 9 for the acquisition, 5 for the set's state, 6 for the disposal
// and the entry type, then a 28th when parts are asked for. `parts` may be null only in
// Mode::none. A copy without a catalog set leaves columns 2 to 6 empty.
Row ownedRow(const BrickSet& copy, const CSVExportOptions& options, const PartsOwnedIndex* parts) {
  const auto set = copy.catalogSet();
  Row row{options.includeReferenceIDs ? copy.referenceID() : std::nullopt,
          set ? set->setNumber() : std::nullopt,
          set ? set->name() : std::nullopt,
          set ? positive(set->year()) : std::nullopt,
          set ? set->themeName() : std::nullopt,
          set ? positive(set->pieceCount()) : std::nullopt};
  row += acquisitionColumns(copy);
  row += Row{copy.boxCondition(), copy.instructionsCondition(), copy.builtStatus(), copy.stickerStatus(),
             copy.completeness()};
  row += disposalColumns(copy);
  row.append(QStringLiteral("owned"));
  if (options.partsListMode != Mode::none) row.append(parts->cell(copy, options.partsListMode));
  return row;
}

Row wishlistRow(const WishlistItem& item, const CSVExportOptions& options) {
  Row row{std::nullopt,
          item.setNumber(),
          item.setName(),
          positive(item.year()),
          item.themeName(),
          positive(item.pieceCount()),
          CSVExportImportService::formatDate(item.dateAdded())};
  // Seven cells are filled so far. The absent ones added here bring the row to 26, so that the
  // entry type lands in column 27.
  row.resize(26);
  row.append(QStringLiteral("wishlist"));
  if (options.partsListMode != Mode::none) row.append(std::nullopt);
  return row;
}

// A figure borrows the set's columns: its number and name go under set_number and set_name, its
// part count under piece_count. The entry type in column 27 is what tells the rows apart.
Row minifigRow(const MinifigCollectionItem& item, const CSVExportOptions& options) {
  Row row{item.referenceID(), item.figNum(), item.name(), std::nullopt, std::nullopt, positive(item.numParts())};
  row += acquisitionColumns(item);
  // Grows the row from 15 cells to 20, so that the six disposal cells fall on columns 21 to 26.
  row.resize(20);  // the set-only columns 16 to 20 stay empty
  row += disposalColumns(item);
  row.append(item.isWishlisted() ? QStringLiteral("minifig_wishlist") : QStringLiteral("minifig"));
  if (options.partsListMode != Mode::none) row.append(std::nullopt);
  return row;
}

// Loose figures only: a figure that came with a set travels with that set's row.
bool isLooseFigure(const MinifigCollectionItem& item) {
  const auto source = item.sourceType();
  if (source == u"set") return false;
  if (source == u"external") return true;
  // With no source type, or one not known here, the set number decides: a figure that names a
  // source set is taken to belong to it and is left out.
  return !item.sourceSetNumber().has_value();
}

}  // namespace

// Turns the kind of failure into a localized text, filling in the line, the column or the limit
// concerned. The number and type of the arguments must match the placeholders in each key.
QString CSVExportImportService::ImportError::errorDescription() const {
  switch (kind_) {
    case Kind::emptyFile: return localized(QStringLiteral("import.error.emptyFile"));
    case Kind::missingRequiredColumns: return localized(QStringLiteral("import.error.missingColumns"));
    case Kind::notUTF8: return localized(QStringLiteral("import.error.notUTF8"));
    case Kind::unclosedQuote:
      return localizedFormat(QStringLiteral("import.error.unclosedQuote %lld"), {qlonglong(line_)});
    case Kind::textAfterQuote:
      return localizedFormat(QStringLiteral("import.error.textAfterQuote %lld"), {qlonglong(line_)});
    case Kind::extraFields: return localizedFormat(QStringLiteral("import.error.extraFields %lld"), {qlonglong(line_)});
    case Kind::nulCharacter:
      return localizedFormat(QStringLiteral("import.error.nulCharacter %lld"), {qlonglong(line_)});
    case Kind::repeatedColumn: return localizedFormat(QStringLiteral("import.error.repeatedColumn %@"), {column_});
    case Kind::tooLarge:
      // The limit is held in bytes and shown in units of 1,048,576: a limit of 10,485,760 would
      // read as 10.
      return localizedFormat(QStringLiteral("import.error.tooLarge %lld"), {qlonglong(kMaxImportBytes >> 20)});
    case Kind::tooManyRows:
      return localizedFormat(QStringLiteral("import.error.tooManyRows %lld"), {qlonglong(kMaxImportRows)});
    case Kind::tooManyParts:
      return localizedFormat(QStringLiteral("import.error.tooManyParts %lld %lld"),
                             {qlonglong(kMaxImportPartCounts), qlonglong(kMaxImportPartNumbers)});
    case Kind::semicolonSeparated: return localized(QStringLiteral("import.error.semicolonSeparated"));
  }
  // Reached only by a value outside the enumeration. Without a default case, a compiler can warn
  // about a kind that has no text yet.
  return {};
}

const QStringList& CSVExportImportService::columns(Mode mode) {
  static const QStringList withParts{
      "id",
      "set_number",
      "set_name",
      "year",
      "theme",
      "piece_count",
      "date_added",
      "is_favorite",
      "notes",
      "acquisition_type",
      "acquisition_date",
      "acquisition_source",
      "price_paid",
      "price_currency",
      "overall_condition",
      "box_condition",
      "instructions_condition",
      "built_status",
      "sticker_status",
      "completeness",
      "is_disposed",
      "disposal_type",
      "disposal_date",
      "disposal_price",
      "disposal_currency",
      "disposal_notes",
      "entry_type",
      "parts_owned",
  };
  // Everything but "parts_owned", the 28th name. Both lists are static, so the returned reference
  // stays valid after the call.
  static const QStringList withoutParts = withParts.first(27);
  return mode == Mode::none ? withoutParts : withParts;
}

QString CSVExportImportService::exportCSV(const QList<std::shared_ptr<BrickSet>>& ownedCopies,
                                          const QList<std::shared_ptr<WishlistItem>>& wishlistItems,
                                          const QList<std::shared_ptr<MinifigCollectionItem>>& minifigItems,
                                          const CSVExportOptions& options) {
  // Each row brings the newline before it, so the text does not end in one, and an export without
  // items is the header alone.
  QString text = columns(options.partsListMode).join(u',');
  QList<std::shared_ptr<BrickSet>> exported;
  std::copy_if(ownedCopies.begin(), ownedCopies.end(), std::back_inserter(exported),
               [](const auto& copy) { return !copy->isTrashed(); });
  std::optional<PartsOwnedIndex> parts;
  // Built once for all copies, and only after the trashed ones are dropped, so that their
  // checklists are not gathered and they do not weigh in the choice between whole tables and IDs.
  if (options.partsListMode != Mode::none) parts.emplace(exported);
  for (const auto& copy : exported) text += u'\n' + joined(ownedRow(*copy, options, parts ? &*parts : nullptr));
  // Wish-list items carry no trash flag, so they are written without a test.
  for (const auto& item : wishlistItems) text += u'\n' + joined(wishlistRow(*item, options));
  for (const auto& item : minifigItems)
    if (!item->isTrashed() && isLooseFigure(*item)) text += u'\n' + joined(minifigRow(*item, options));
  return text;
}

QString CSVExportImportService::csvEscape(const std::optional<QString>& text) {
  return text ? CSVText::escapeField(*text) : QString();
}

std::optional<QString> CSVExportImportService::formatDate(const std::optional<QDateTime>& date) {
  return date ? std::optional<QString>(CSVValues::formatDate(*date)) : std::nullopt;
}

// Builds an index for this one copy, with its own queries. For many copies exportCSV() is the
// cheaper way, as it shares one index among them.
std::optional<QString> CSVExportImportService::partsOwnedCell(const BrickSet& copy, Mode mode) {
  if (mode == Mode::none) return std::nullopt;
  // The index takes shared pointers to non-const copies, hence the cast; it only reads the copy.
  // The copy must already be held by a shared pointer, since shared_from_this() fails otherwise.
  const auto self = std::static_pointer_cast<BrickSet>(const_cast<BrickSet&>(copy).shared_from_this());
  return PartsOwnedIndex({self}).cell(copy, mode);
}

CSVExportImportService::ImportResult CSVExportImportService::importCSV(const QByteArray& utf8,
                                                                       ManagedObjectContext& context) {
  return importCSV(utf8, context, MinifigSyncEnvironment::standard());
}

CSVExportImportService::ImportResult CSVExportImportService::importCSV(const QByteArray& utf8,
                                                                       ManagedObjectContext& context,
                                                                       const MinifigSyncEnvironment& environment) {
  // The importer is made for this one run, so no state of it passes from one import to the next.
  return CollectionCSVImport(context, environment).run(utf8);
}

namespace {

// The current token with the lock that guards its replacement. Readers take a copy under the lock
// and use it after letting go.
struct ImportCancellation {
  std::mutex mutex;
  CancellationToken token = CancellationToken::create();
};

ImportCancellation& importCancellationState() {
  // A static local is made once even when several threads get here first together.
  static ImportCancellation state;
  return state;
}

}  // namespace

// Stays in force until resumeImports(): a token fetched in between is already cancelled.
void CSVExportImportService::cancelImports() { importCancellation().cancel(); }

void CSVExportImportService::resumeImports() {
  ImportCancellation& state = importCancellationState();
  const std::lock_guard lock(state.mutex);
  // A cancelled token is replaced and not reset, so an import that holds the old one still sees
  // the request to stop. One that is not cancelled is kept, or running imports would be cut off
  // from a later cancelImports().
  if (state.token.isCancelled()) state.token = CancellationToken::create();
}

bool CSVExportImportService::isCancellingImports() { return importCancellation().isCancelled(); }

CancellationToken CSVExportImportService::importCancellation() {
  ImportCancellation& state = importCancellationState();
  const std::lock_guard lock(state.mutex);
  return state.token;
}

// An unknown column, a row too short to reach it and a blank cell all read as absent. The empty
// cell an export writes for a missing value therefore comes back as missing and not as an empty
// text.
std::optional<QString> CSVExportImportService::field(const QString& column, const QStringList& fields,
                                                     const QHash<QString, qsizetype>& header) {
  const auto found = header.constFind(column);
  // The length is tested before the access: column index 27 in a row of 27 fields would lie just
  // past the end.
  if (found == header.constEnd() || *found >= fields.size()) return std::nullopt;
  const QStringView value = CSVText::trimHorizontalSpace(fields[*found]);
  if (value.isEmpty()) return std::nullopt;
  return value.toString();
}

// None can mean an empty cell or a text that is not read as a number; a caller that must tell them
// apart has to ask field() as well.
std::optional<Decimal> CSVExportImportService::decimalField(const QString& column, const QStringList& fields,
                                                            const QHash<QString, qsizetype>& header) {
  const auto value = field(column, fields, header);
  return value ? Decimal::fromString(*value) : std::nullopt;
}

std::optional<QDateTime> CSVExportImportService::parseDate(QStringView text) { return CSVValues::parseDate(text); }

}  // namespace pellworth
