#include "Services/CollectionCSVImport.h"

#include "AppLogger.h"
#include "CSV/CSVText.h"
#include "CatalogError.h"
#include "CollectionEnums.h"
#include "CollectionFiles/CSVValues.h"
#include "CurrencyFormatter.h"
#include "Model/BrickSet.h"
#include "Model/CatalogColor.h"
#include "Model/CatalogPart.h"
#include "Model/CatalogSet.h"
#include "Model/CatalogSetPart.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/PartInventoryEntry.h"
#include "Model/PreferredCurrency.h"
#include "Model/WishlistItem.h"
#include "ObjectStore/ContextCancellation.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Services/Rebrickable/RebrickableCatalog.h"

#include <QUuid>

#include <algorithm>
#include <limits>
#include <tuple>

namespace pellworth {

namespace {

// A failed read throws: taken for "nothing stored", it would make every record a second time.
QList<ObjectPtr> fetchAll(ManagedObjectContext& context, const FetchRequest& request) { return context.fetch(request); }

QList<ObjectPtr> fetchAll(ManagedObjectContext& context, const QString& entity, const QString& format,
                          const QVariant& list) {
  return context.fetch(FetchRequest(entity, Predicate::fromFormat(format, {list})));
}

void fetchIntegers(ManagedObjectContext& context, const QString& entity, const QString& format,
                   const QVariantList& list, const QStringList& keys,
                   const std::function<void(qint64 primaryKey, const qint64* values)>& visit) {
  context.fetchIntegers(FetchRequest(entity, Predicate::fromFormat(format, {QVariant(list)})), keys, visit);
}

QString figureKey(const QString& figNum, bool wishlisted) {
  return figNum + (wishlisted ? QStringLiteral("\n1") : QStringLiteral("\n0"));
}

QString copyKey(const QString& referenceID, const QString& setNumber) { return referenceID + u'\n' + setNumber; }

// Quitting ends the run, its figures' sync included.
MinifigSyncEnvironment endingOnQuit(MinifigSyncEnvironment environment) {
  environment.cancellation = CSVExportImportService::importCancellation();
  return environment;
}

}  // namespace

// Values of one row by column name, read as the copy's forms and rows read them. A value that is
// there but that no form could show is left empty and noted with its column, so the summary can
// name it.
class CollectionCSVImport::RowReader {
 public:
  RowReader(const QStringList& fields, const QHash<QString, qsizetype>& header) : fields_(fields), header_(header) {}

  bool has(const QString& column) const { return header_.contains(column); }
  const QStringList& ignoredColumns() const { return ignored_; }

  std::optional<QString> text(const QString& column) const {
    return CSVExportImportService::field(column, fields_, header_);
  }
  // A text kept as written, blanks around it included; one of blanks only is none.
  std::optional<QString> untrimmedText(const QString& column) const {
    if (!text(column)) return std::nullopt;
    return fields_[header_.value(column)];
  }
  std::optional<QDateTime> date(const QString& column) const {
    const auto value = text(column);
    if (!value) return std::nullopt;
    return noted(column, CSVValues::parseDate(*value));
  }
  template <typename T>
  std::optional<T> integer(const QString& column) const {
    const auto value = text(column);
    if (!value) return std::nullopt;
    return noted(column, CSVValues::parseInteger<T>(*value));
  }
  // A year or a count within [minimum, maximum]: 0 is how a file says it does not know, and any
  // other value outside is noted.
  template <typename T>
  std::optional<T> within(const QString& column, T minimum, T maximum) const {
    const auto value = integer<T>(column);
    if (!value || (*value >= minimum && *value <= maximum)) return value;
    if (*value != 0) ignored_.append(column);
    return std::nullopt;
  }
  template <typename T>
  std::optional<T> positive(const QString& column) const {
    return within<T>(column, 1, std::numeric_limits<T>::max());
  }
  // The columns whose values the row's kind does not take, noted when they hold one.
  void noteUntaken(const QStringList& taken) const {
    QList<std::pair<qsizetype, QString>> untaken;
    for (auto column = header_.cbegin(); column != header_.cend(); ++column)
      if (!taken.contains(column.key()) && !ignored_.contains(column.key()) && text(column.key()))
        untaken.append({column.value(), column.key()});
    std::sort(untaken.begin(), untaken.end());
    for (const auto& [position, column] : untaken) ignored_.append(column);
  }
  // "true" and "1" are true, "false" and "0" false, in any letter case (spreadsheets write TRUE).
  bool flag(const QString& column) const {
    const auto value = text(column);
    if (!value) return false;
    if (value->compare(u"true", Qt::CaseInsensitive) == 0 || *value == u"1") return true;
    if (value->compare(u"false", Qt::CaseInsensitive) != 0 && *value != u"0") ignored_.append(column);
    return false;
  }
  // The raw value of the case the text names (readCase), else none, noted.
  template <typename E>
  std::optional<QString> enumeration(const QString& column) const {
    const auto value = text(column);
    if (!value) return std::nullopt;
    const auto found = noted(column, readCase<E>(*value));
    return found ? std::optional(rawValue(*found)) : std::nullopt;
  }
  // An ISO code in upper case ("usd" is USD); any other text is none, noted.
  std::optional<QString> currency(const QString& column) const {
    const auto value = text(column);
    if (!value) return std::nullopt;
    const QString code = value->toUpper();
    return noted(column, CurrencyFormatter::isCurrencyCode(code) ? std::optional(code) : std::nullopt);
  }
  // An amount its copy's row shows as it is, in the row's currency (`fallback` when the row gives
  // none); one in a currency that is no code is none too.
  std::optional<Decimal> amount(const QString& column, const QString& currencyColumn, const QString& fallback) const {
    const auto value = text(column);
    if (!value) return std::nullopt;
    const auto amount = Decimal::fromString(*value);
    const bool currencyRead = !text(currencyColumn) || currencyReads(currencyColumn);
    const QString code = currencyRead ? text(currencyColumn).value_or(fallback).toUpper() : QString();
    return noted(column,
                 amount && currencyRead && CurrencyFormatter::showsWhole(*amount, code) ? amount : std::nullopt);
  }

 private:
  bool currencyReads(const QString& column) const {
    return CurrencyFormatter::isCurrencyCode(text(column).value_or(QString()).toUpper());
  }
  template <typename T>
  std::optional<T> noted(const QString& column, std::optional<T> value) const {
    if (!value && !ignored_.contains(column)) ignored_.append(column);
    return value;
  }

  const QStringList& fields_;
  const QHash<QString, qsizetype>& header_;
  mutable QStringList ignored_;
};

CollectionCSVImport::CollectionCSVImport(ManagedObjectContext& context, MinifigSyncEnvironment environment)
    : context_(context), environment_(endingOnQuit(std::move(environment))), records_(context) {
  result_.preferredCurrency = environment_.defaults ? preferredCurrency(*environment_.defaults) : QStringLiteral("USD");
}

CollectionCSVImport::ImportResult CollectionCSVImport::run(const QByteArray& utf8) {
  // The store heeds the cancellation too: a long statement (a batch, the indexes built again)
  // stops where it stands and the commit is not made.
  const ContextCancellation heeded(context_, environment_.cancellation);
  try {
    importFile(utf8);
  } catch (const ObjectStoreError&) {
    if (environment_.cancellation.isCancelled()) throw CancelledError();
    throw;
  }
  return result_;
}

void CollectionCSVImport::importFile(const QByteArray& utf8) {
  environment_.reach(ImportStage::reading);
  if (utf8.size() > CSVExportImportService::kMaxImportBytes) throw ImportError(ImportError::Kind::tooLarge);
  if (!QByteArrayView(utf8).isValidUtf8()) throw ImportError(ImportError::Kind::notUTF8);
  // A catalog that answers no colour (its read failed) restricts nothing.
  if (environment_.catalog) {
    QSet<int> colors;
    for (const auto& color : environment_.catalog->allColors()) colors.insert(color.id);
    if (!colors.isEmpty()) catalogColors_ = std::move(colors);
  }
  // Every row is read before anything is stored: a file that cannot be read whole changes
  // nothing.
  Survey found;
  forEachRow(utf8, true, [&](DataRow& row) { survey(row, found); });
  // The second reading names the same parts and counts again.
  partCounts_ = 0;
  // Other contexts hear of the file and its figures once: each change sets a main window reading
  // the whole collection again.
  context_.announcingOnceAfter([&] {
    // One transaction for every row, saved in batches: a failed read or save leaves nothing of
    // the file behind.
    context_.performInTransaction([&] {
      prefetch(found);
      found = {};
      forEachRow(utf8, false, [&](DataRow& row) {
        importRow(row);
        saveBatchIfLarge();
      });
      storeNewEntries();
      // Heeded by the store from here: the last save, the indexes and the commit.
      if (environment_.stageReached) environment_.stageReached(ImportStage::committing);
      context_.save();
    });
    result_.setsOfCreated = int(setsOfCreated_.size());
    letGo();
    finish();
  });
}

// The run's indexes go before the minifigure sync, which reads the whole collection.
void CollectionCSVImport::letGo() {
  sets_ = {};
  lastOwnedRow_ = {};
  addedLines_ = {};
  recurringCopies_ = {};
  copies_ = {};
  entries_ = {};
  figureEntries_ = {};
  newEntries_ = {};
  newEntryRanges_ = {};
  copyNewEntries_ = {};
  wishlisted_ = {};
  heldFigures_ = {};
  catalogRows_ = {};
  themeLines_ = {};
  themePaths_ = std::nullopt;
  setsOfCreated_ = {};
  namedNotInCatalog_ = {};
  partIndexes_ = {};
  tokenParts_ = {};
  tokenPartNumbers_ = {};
  colorIDs_ = {};
  records_.clear();
}

void CollectionCSVImport::saveBatchIfLarge() {
  constexpr qsizetype kBatchSize = 10000;
  if (context_.pendingChangeCount() >= kBatchSize) context_.save();
}

// Each data row that names a set, its fields handed over; the first reading also takes the
// header and notes the rows it skips.
void CollectionCSVImport::forEachRow(const QByteArray& utf8, bool firstReading,
                                     const std::function<void(DataRow&)>& visit) {
  int line = 0;
  try {
    CSVText::forEachRecord(QByteArrayView(utf8), [&](QStringList&& fields) {
      environment_.reach(firstReading ? ImportStage::reading : ImportStage::rows);
      if (++line == 1) {
        if (!firstReading) return;
        headerWidth_ = fields.size();
        header_ = CSVText::headerIndex(fields);
        if (!header_.contains(QStringLiteral("set_number"))) {
          // Spreadsheets of some languages save "CSV" with semicolons: the columns are all there,
          // in one field.
          for (const QString& name : std::as_const(fields))
            if (name.split(u';').contains(QStringLiteral("set_number")))
              throw ImportError(ImportError::Kind::semicolonSeparated);
          throw ImportError(ImportError::Kind::missingRequiredColumns);
        }
        return;
      }
      // Each row costs a record of the store, so a file of more rows than any collection is
      // refused before its rows cost anything more.
      if (line - 1 > CSVExportImportService::kMaxImportRows) throw ImportError(ImportError::Kind::tooManyRows);
      // A comma left unquoted in a value moves every value after it one column on: which value
      // belongs where cannot be told.
      if (fields.size() > headerWidth_) throw ImportError(ImportError::Kind::extraFields, line);
      const auto setNumber = CSVExportImportService::field(QStringLiteral("set_number"), fields, header_);
      if (!setNumber) {
        if (firstReading) result_.errors.append(QStringLiteral("Line %1: missing set_number").arg(line));
        return;
      }
      // Read in any case and spacing ("Wishlist"); no value is an owned copy, and so is a word
      // outside the four, which the summary names.
      const auto entryType = CSVExportImportService::field(QStringLiteral("entry_type"), fields, header_);
      const QString typeName = foldedName(entryType.value_or(QString()));
      Kind kind = Kind::owned;
      if (typeName == u"wishlist") kind = Kind::wishlist;
      if (typeName == u"minifig") kind = Kind::minifig;
      if (typeName == u"minifigwishlist") kind = Kind::minifigWishlist;
      if (firstReading && kind == Kind::owned && !typeName.isEmpty() && typeName != u"owned")
        result_.linesReadAsOwned.append(line);
      DataRow row{line, *setNumber, kind, std::move(fields)};
      visit(row);
    });
  } catch (const CSVText::UnclosedQuote& quote) {
    throw ImportError(ImportError::Kind::unclosedQuote, quote.line);
  } catch (const CSVText::TextAfterQuote& text) {
    throw ImportError(ImportError::Kind::textAfterQuote, text.line);
  } catch (const CSVText::NulCharacter& nul) {
    throw ImportError(ImportError::Kind::nulCharacter, nul.line);
  } catch (const CSVText::RepeatedColumn& repeated) {
    throw ImportError(ImportError::Kind::repeatedColumn, 1, repeated.name);
  }
  if (line == 0) throw ImportError(ImportError::Kind::emptyFile);
}

// What the row will look up; its parts list is read for the limits and the part numbers.
void CollectionCSVImport::survey(DataRow& row, Survey& found) {
  if (row.kind == Kind::wishlist) {
    found.wishNumbers.append(row.setNumber);
    return;
  }
  if (row.kind != Kind::owned) {
    found.figNums.append(row.setNumber);
    return;
  }
  found.setNumbers.insert(row.setNumber);
  lastOwnedRow_.insert(row.setNumber, row.line);
  if (const auto id = CSVExportImportService::field(QStringLiteral("id"), row.fields, header_)) {
    found.referenceIDs.append(*id);
    ++found.copyRows[copyKey(*id, row.setNumber)];
  }
  const auto cell = readPartsOwned(row);
  if (!cell) return;
  found.tokens += cell->parts.size();
  for (const PartToken& token : cell->parts)
    if (token.hasColor) found.namedColors.insert(token.colorID);
}

void CollectionCSVImport::importRow(DataRow& row) {
  switch (row.kind) {
    case Kind::owned: importOwned(row); break;
    case Kind::wishlist: importWishlist(row); break;
    case Kind::minifig: importMinifig(row, false); break;
    case Kind::minifigWishlist: importMinifig(row, true); break;
  }
}

// Every look-up of the rows, made before the first change.
void CollectionCSVImport::prefetch(const Survey& found) {
  environment_.reach(ImportStage::lookUps);
  for (auto copy = found.copyRows.cbegin(); copy != found.copyRows.cend(); ++copy)
    if (*copy > 1) recurringCopies_.insert(copy.key());
  QStringList partNumbers = tokenPartNumbers_;
  tokenParts_.resize(tokenPartNumbers_.size());
  QList<int> colorIDs(found.namedColors.cbegin(), found.namedColors.cend());

  for (const auto& object :
       fetchAll(context_, WishlistItem::entityName(), QStringLiteral("setNumber IN %@"), found.wishNumbers))
    wishlisted_.insert(std::static_pointer_cast<WishlistItem>(object)->setNumber().value_or(QString()));
  for (const auto& object : fetchAll(context_, MinifigCollectionItem::entityName(),
                                     QStringLiteral("figNum IN %@ AND sourceBrickSet == nil"), found.figNums)) {
    const auto figure = std::static_pointer_cast<MinifigCollectionItem>(object);
    ++heldFigures_[figureKey(figure->figNum().value_or(QString()), figure->isWishlisted())];
  }

  // The sets the file names that the store holds, with their lines and the copies it names.
  const QVariantList numberList(found.setNumbers.begin(), found.setNumbers.end());
  QVariantList setIDs;
  QHash<qint64, QString> numbersByKey;
  for (const auto& object :
       fetchAll(context_, CatalogSet::entityName(), QStringLiteral("setNumber IN %@"), numberList)) {
    auto set = std::static_pointer_cast<CatalogSet>(object);
    const QString number = set->setNumber().value_or(QString());
    numbersByKey.insert(set->objectID().primaryKey(), number);
    if (sets_.contains(number)) continue;
    sets_[number].set = set;
    setIDs.append(QVariant::fromValue(set->objectID()));
  }
  QHash<qint64, SetState*> statesByKey;
  for (SetState& state : sets_) statesByKey.insert(state.set->objectID().primaryKey(), &state);
  context_.fetchValues(FetchRequest(BrickSet::entityName(), Predicate::fromFormat(QStringLiteral("referenceID IN %@"),
                                                                                  {QVariant(found.referenceIDs)})),
                       {QStringLiteral("referenceID"), QStringLiteral("catalogSet")},
                       [&](const ObjectID& id, const QVariantList& values) {
                         if (!values[1].isValid()) return;
                         const auto number = numbersByKey.constFind(values[1].value<ObjectID>().primaryKey());
                         if (number == numbersByKey.constEnd()) return;
                         const QString key = copyKey(values[0].toString(), *number);
                         if (!copies_.contains(key)) copies_.insert(key, id);
                       });
  QVariantList copyIDs;
  for (const auto& copy : std::as_const(copies_)) copyIDs.append(QVariant::fromValue(copy));
  fetchIntegers(context_, PartInventoryEntry::entityName(), QStringLiteral("brickSet IN %@"), copyIDs,
                {QStringLiteral("brickSet"), QStringLiteral("catalogSetPart"), QStringLiteral("quantityOwned")},
                [&](qint64 key, const qint64* values) {
                  if (values[1] >= 0) entries_.insert({values[0], values[1]}, {key, int(values[2])});
                });
  context_.fetchValues(
      FetchRequest(PartInventoryEntry::entityName(),
                   Predicate::fromFormat(QStringLiteral("brickSet IN %@ AND lineKey != nil"), {QVariant(copyIDs)})),
      {QStringLiteral("brickSet"), QStringLiteral("lineKey"), QStringLiteral("quantityOwned")},
      [&](const ObjectID& id, const QVariantList& values) {
        figureEntries_.insert({values[0].value<ObjectID>().primaryKey(), values[1].toString()},
                              {id.primaryKey(), values[2].toInt()});
      });
  // Counts the store lacks are kept as values until the end; a file of the stored copies adds
  // few.
  newEntries_.reserve(std::max<qsizetype>(0, found.tokens - entries_.size()));
  QSet<qint64> setsWithLines;
  fetchIntegers(context_, CatalogSetPart::entityName(), QStringLiteral("catalogSet IN %@"), setIDs,
                {QStringLiteral("catalogSet"), QStringLiteral("catalogPart"), QStringLiteral("catalogColor"),
                 QStringLiteral("isSpare"), QStringLiteral("quantity")},
                [&](qint64 key, const qint64* values) {
                  setsWithLines.insert(values[0]);
                  SetState* state = statesByKey.value(values[0]);
                  if (!state || values[1] < 0 || values[2] < 0) return;
                  state->lines.push_back({values[1], values[2], key, int(values[4]), 0, false, values[3] != 0});
                });

  // Inventories of the sets the store has never seen (or holds without lines), read from the
  // catalog once, so their parts are fetched with the others below.
  CatalogInventory known;
  // Each line with its part number by index into `inventoryParts`: a whole catalog of lines
  // waits here for the fetches.
  struct PendingLine {
    qint64 quantity = 0;
    qint32 part = 0;
    qint32 colorID = 0;
    bool isSpare = false;
  };
  struct Pending {
    QString setNumber;
    std::vector<PendingLine> lines;
  };
  QList<Pending> inventories;
  QStringList inventoryParts;
  QHash<QString, qint32> inventoryPartIndexes;
  qint64 newLines = found.tokens - entries_.size();
  if (environment_.catalog) {
    for (const QString& number : found.setNumbers) {
      environment_.reach(ImportStage::inventories);
      const auto state = sets_.constFind(number);
      if (state != sets_.constEnd() && setsWithLines.contains(state->set->objectID().primaryKey())) continue;
      const CatalogInventory inventory = CatalogInventory::read(*environment_.catalog, number, &known);
      Pending& pending = inventories.emplace_back(Pending{number, {}});
      pending.lines.reserve(size_t(inventory.lines.size()));
      for (const auto& line : inventory.lines) {
        auto index = inventoryPartIndexes.constFind(line.partNum);
        if (index == inventoryPartIndexes.constEnd()) {
          index = inventoryPartIndexes.insert(line.partNum, qint32(inventoryParts.size()));
          inventoryParts.append(line.partNum);
        }
        pending.lines.push_back({line.quantity, *index, line.colorID, line.isSpare});
      }
      newLines += inventory.lines.size();
    }
  }
  inventoryPartIndexes.clear();
  partNumbers += known.partNames.keys();
  colorIDs += known.colors.keys();
  records_.loadParts(partNumbers);
  for (const auto& object : fetchAll(context_, FetchRequest(CatalogColor::entityName())))
    colorIDs.append(std::static_pointer_cast<CatalogColor>(object)->colorID());
  records_.loadColors(colorIDs);
  for (const auto& color : records_.knownColors()) colorIDs_.insert(color->objectID().primaryKey(), color->colorID());
  // Lines without a required quantity (added by an earlier import) imply no colour, as on
  // export.
  for (SetState& state : sets_) {
    for (SetLine& line : state.lines) {
      const auto colorID = colorIDs_.constFind(line.color);
      line.colorKnown = colorID != colorIDs_.constEnd();
      line.colorID = line.colorKnown ? *colorID : 0;
    }
    sortLines(state);
  }

  // Sets to complete from the catalog get their inventories now, all fetches being done. A file
  // that adds more lines and counts than the store holds has them indexed once at the end.
  context_.deferIndexes({CatalogSetPart::entityName()}, newLines);
  context_.deferIndexes({PartInventoryEntry::entityName()}, found.tokens - entries_.size());
  for (Pending& pending : inventories) {
    environment_.reach(ImportStage::inventories);
    CatalogInventory inventory;
    inventory.lines.reserve(qsizetype(pending.lines.size()));
    for (const PendingLine& line : pending.lines) {
      const QString& partNum = inventoryParts[line.part];
      inventory.lines.append({partNum, line.colorID, line.isSpare, line.quantity});
      inventory.partNames.insert(partNum, known.partNames.value(partNum));
      inventory.colors.insert(line.colorID, known.colors.value(line.colorID));
    }
    pending.lines = {};
    SetState& state = sets_.contains(pending.setNumber) ? sets_[pending.setNumber] : newCatalogSet(pending.setNumber);
    const QList<qint64> lineKeys = writeCatalogInventory(*state.set, inventory, records_, {});
    state.lines.reserve(state.lines.size() + size_t(inventory.lines.size()));
    for (qsizetype i = 0; i < inventory.lines.size(); ++i) {
      const CatalogInventory::Line& entry = inventory.lines[i];
      state.lines.push_back({records_.part(entry.partNum)->objectID().primaryKey(),
                             records_.color(entry.colorID)->objectID().primaryKey(), lineKeys[i],
                             entry.storedQuantity(), entry.colorID, true, entry.isSpare});
    }
    sortLines(state);
    saveBatchIfLarge();
  }
}

// By part, colour and spare flag; of lines given twice the later one stands.
void CollectionCSVImport::sortLines(SetState& state) {
  const auto order = [](const SetLine& a, const SetLine& b) {
    return std::tie(a.part, a.color, a.isSpare) < std::tie(b.part, b.color, b.isSpare);
  };
  std::vector<SetLine>& lines = state.lines;
  std::stable_sort(lines.begin(), lines.end(), order);
  std::vector<SetLine> unique;
  unique.reserve(lines.size());
  for (const SetLine& line : lines) {
    if (!unique.empty() && !order(unique.back(), line))
      unique.back() = line;
    else
      unique.push_back(line);
  }
  lines = std::move(unique);
  lines.shrink_to_fit();
}

// The cell's counts, each part number kept once: the file names a part hundreds of thousands
// of times.
std::optional<CollectionCSVImport::PartsOwned> CollectionCSVImport::readPartsOwned(const DataRow& row) {
  const auto cell = CSVExportImportService::field(QStringLiteral("parts_owned"), row.fields, header_);
  if (!cell) return std::nullopt;
  PartsOwned tokens;
  PartsListCodec::forEachStorableToken(
      *cell,
      [&](const PartsListCodec::TokenView& token) {
        // Missing marks say what the copy lacks; they set no count.
        if (token.isMissing) return;
        // Counts and new part numbers cost the store, so a file naming more than any collection
        // is refused before they cost anything more.
        if (++partCounts_ > CSVExportImportService::kMaxImportPartCounts)
          throw ImportError(ImportError::Kind::tooManyParts);
        // A colour the catalog lacks is a typing error: stored, each would add a line to the set.
        if (token.colorID && !isPlaceableColor(*token.colorID)) {
          ++tokens.unreadable;
          return;
        }
        if (token.figNum) {
          // The set's lines never imply a figure part's colour.
          if (!token.colorID) {
            ++tokens.unreadable;
            return;
          }
          tokens.figureParts.append(
              {PartInventoryEntry::figureLineKey(*token.figNum, token.partNum, *token.colorID), token.quantity});
          return;
        }
        auto index = partIndexes_.find(token.partNum);
        if (index == partIndexes_.end()) {
          if (tokenPartNumbers_.size() >= CSVExportImportService::kMaxImportPartNumbers)
            throw ImportError(ImportError::Kind::tooManyParts);
          tokenPartNumbers_.append(token.partNum.toString());
          // The key views the kept number, whose text stays where it is.
          index = partIndexes_.emplace(tokenPartNumbers_.constLast(), qint32(tokenPartNumbers_.size() - 1)).first;
        }
        tokens.parts.append({index->second, token.colorID.value_or(0), token.quantity, token.colorID.has_value()});
      },
      [&](QStringView) { ++tokens.unreadable; });
  return tokens;
}

bool CollectionCSVImport::isPlaceableColor(int colorID) const {
  return !catalogColors_ || catalogColors_->contains(colorID);
}

// The colour a token that names none stands for: the set's only colour of the part.
std::optional<int> CollectionCSVImport::onlyColor(const SetState& state, qint64 partKey) const {
  const auto first = std::lower_bound(state.lines.begin(), state.lines.end(), partKey,
                                      [](const SetLine& line, qint64 part) { return line.part < part; });
  std::optional<int> only;
  for (auto line = first; line != state.lines.end() && line->part == partKey; ++line) {
    if (line->quantity <= 0 || !line->colorKnown) continue;
    if (only && *only != line->colorID) return std::nullopt;
    only = line->colorID;
  }
  return only;
}

// The regular and the spare line of a part in a colour.
CollectionCSVImport::LinePair CollectionCSVImport::linesOf(const SetState& state, qint64 partKey,
                                                           qint64 colorKey) const {
  LinePair pair;
  auto line = std::lower_bound(
      state.lines.begin(), state.lines.end(), std::pair(partKey, colorKey),
      [](const SetLine& line, const std::pair<qint64, qint64>& key) { return std::pair(line.part, line.color) < key; });
  for (; line != state.lines.end() && line->part == partKey && line->color == colorKey; ++line)
    (line->isSpare ? pair.spare : pair.regular) = LineRef{line->key, line->quantity};
  if (!pair.regular && !pair.spare)
    if (const auto added = addedLines_.constFind({state.set->objectID().primaryKey(), {partKey, colorKey}});
        added != addedLines_.constEnd())
      pair.regular = LineRef{*added, 0};
  return pair;
}

CollectionCSVImport::SetState& CollectionCSVImport::catalogSet(const QString& setNumber) {
  const auto found = sets_.find(setNumber);
  if (found == sets_.end()) return newCatalogSet(setNumber);
  CatalogSet& set = *found->set;
  if (!set.imageURL() && environment_.catalog && !found->imageChecked) {
    found->imageChecked = true;
    if (const auto& row = catalogRow(setNumber)) set.setImageURL(row->imgURL);
  }
  return *found;
}

CollectionCSVImport::SetState& CollectionCSVImport::newCatalogSet(const QString& setNumber) {
  SetState& state = sets_[setNumber];
  state.imageChecked = true;
  state.set = context_.insert<CatalogSet>();
  CatalogSet& set = *state.set;
  set.setSetNumber(setNumber);
  if (const auto& row = catalogRow(setNumber)) {
    set.setImageURL(row->imgURL);
    if (!set.name()) set.setName(row->name);
    if (set.year() == 0) set.setYear(qint16(std::clamp(row->year, 0, 32767)));
    if (set.pieceCount() == 0) set.setPieceCount(row->numParts);
  }
  return state;
}

void CollectionCSVImport::importOwned(const DataRow& row) {
  const RowReader r(row.fields, header_);
  SetState& state = catalogSet(row.setNumber);
  CatalogSet& set = *state.set;
  // These belong to the set, which every copy shares: the catalog's when it knows the set.
  const SetFacts facts = setFacts(row.setNumber, r, row.line);
  if (facts.name) set.setName(*facts.name);
  if (facts.year) set.setYear(*facts.year);
  if (facts.pieces) set.setPieceCount(*facts.pieces);
  if (facts.theme) set.setThemeName(*facts.theme);
  // The group is what theme rules read: it follows the theme the lists show.
  if (const auto theme = set.themeName(); theme && !theme->isEmpty())
    set.setThemeGroup(facts.themeGroup ? *facts.themeGroup : themeGroup(*theme));

  bool found = false;
  const auto referenceID = r.text(QStringLiteral("id"));
  const auto copy = findOrInsertCopy(referenceID, row.setNumber, &found);
  copy->setCatalogSet(&set);
  if (const auto added = dateAdded(r))
    copy->setDateAdded(*added);
  else if (!found)
    datedNow(*copy, row.line);
  else if (r.text(QStringLiteral("date_added")))
    result_.ignoredValues.append({row.line, QStringLiteral("date_added")});  // the copy keeps its date
  writeOwnedFields(*copy, r, row.line);
  // A column the file lacks leaves the field of a matched copy alone.
  if (r.has(QStringLiteral("box_condition")))
    copy->setBoxCondition(r.enumeration<BoxCondition>(QStringLiteral("box_condition")));
  if (r.has(QStringLiteral("instructions_condition")))
    copy->setInstructionsCondition(r.enumeration<InstructionsCondition>(QStringLiteral("instructions_condition")));
  if (r.has(QStringLiteral("built_status")))
    copy->setBuiltStatus(r.enumeration<BuiltStatus>(QStringLiteral("built_status")));
  if (r.has(QStringLiteral("sticker_status")))
    copy->setStickerStatus(r.enumeration<StickerStatus>(QStringLiteral("sticker_status")));
  if (r.has(QStringLiteral("completeness")))
    copy->setCompleteness(r.enumeration<SetCompleteness>(QStringLiteral("completeness")));
  if (r.has(QStringLiteral("is_trashed"))) copy->setIsTrashed(r.flag(QStringLiteral("is_trashed")));
  if (r.text(QStringLiteral("trashed_date"))) copy->setTrashedDate(r.date(QStringLiteral("trashed_date")));
  if (r.text(QStringLiteral("retired_date"))) set.setDateLastAvailable(r.date(QStringLiteral("retired_date")));
  if (const auto cell = readPartsOwned(row))
    importPartsOwned(*cell, *copy, state, row.line,
                     referenceID && recurringCopies_.contains(copyKey(*referenceID, row.setNumber)));

  ++(found ? result_.updated : result_.created);
  if (!found) setsOfCreated_.insert(row.setNumber);
  noteIgnored(r, row.line);
  // No later row needs the set's lines.
  if (lastOwnedRow_.value(row.setNumber) == row.line) sets_.remove(row.setNumber);
}

std::shared_ptr<BrickSet> CollectionCSVImport::findOrInsertCopy(const std::optional<QString>& referenceID,
                                                                const QString& setNumber, bool* found) {
  if (referenceID) {
    if (const auto copy = copies_.constFind(copyKey(*referenceID, setNumber)); copy != copies_.constEnd()) {
      *found = true;
      return std::static_pointer_cast<BrickSet>(context_.existingObject(*copy));
    }
  }
  *found = false;
  auto copy = context_.insert<BrickSet>();
  copy->setId(QUuid::createUuid());
  if (referenceID) {
    copy->setReferenceID(*referenceID);
    copies_.insert(copyKey(*referenceID, setNumber), copy->objectID());
  }
  return copy;
}

void CollectionCSVImport::writeOwnedFields(OwnedItem& item, const RowReader& r, int line) {
  const auto column = [&](const char* name) { return QString::fromLatin1(name); };
  if (r.has(column("is_favorite"))) item.setIsFavorite(r.flag(column("is_favorite")));
  if (r.has(column("notes"))) item.setNotes(r.untrimmedText(column("notes")));
  if (r.has(column("acquisition_type")))
    item.setAcquisitionType(r.enumeration<AcquisitionType>(column("acquisition_type")));
  if (r.text(column("acquisition_date"))) item.setAcquisitionDate(r.date(column("acquisition_date")));
  if (r.has(column("acquisition_source"))) item.setAcquisitionSource(r.text(column("acquisition_source")));
  const QString preferred = result_.preferredCurrency;
  if (r.has(column("price_paid")))
    item.setPricePaid(r.amount(column("price_paid"), column("price_currency"), preferred));
  if (r.has(column("price_currency"))) item.setPriceCurrency(r.currency(column("price_currency")));
  if (r.has(column("overall_condition")))
    item.setOverallCondition(r.enumeration<OverallCondition>(column("overall_condition")));
  if (r.has(column("is_disposed"))) item.setIsDisposed(r.flag(column("is_disposed")));
  if (r.has(column("disposal_type"))) item.setDisposalType(r.enumeration<DisposalType>(column("disposal_type")));
  if (r.text(column("disposal_date"))) item.setDisposalDate(r.date(column("disposal_date")));
  if (r.has(column("disposal_price")))
    item.setDisposalPrice(r.amount(column("disposal_price"), column("disposal_currency"), preferred));
  if (r.has(column("disposal_currency"))) item.setDisposalCurrency(r.currency(column("disposal_currency")));
  if (r.has(column("disposal_notes"))) item.setDisposalNotes(r.untrimmedText(column("disposal_notes")));
  // No price without a currency: one given without is in the preferred currency, as the editor
  // takes a price typed beside no currency.
  bool inPreferred = false;
  if (item.pricePaid() && !item.priceCurrency()) {
    item.setPriceCurrency(preferred);
    inPreferred = true;
  }
  if (item.disposalPrice() && !item.disposalCurrency()) {
    item.setDisposalCurrency(preferred);
    inPreferred = true;
  }
  if (inPreferred) result_.linesInPreferredCurrency.append(line);
}

// A date_added that does not read is told with the records dated now, not as a value left
// empty.
std::optional<QDateTime> CollectionCSVImport::dateAdded(const RowReader& r) const {
  const auto text = r.text(QStringLiteral("date_added"));
  return text ? CSVValues::parseDate(*text) : std::nullopt;
}

void CollectionCSVImport::datedNow(OwnedItem& item, int line) {
  item.setDateAdded(now());
  result_.linesDatedNow.append(line);
}

void CollectionCSVImport::noteIgnored(const RowReader& r, int line) {
  for (const QString& column : r.ignoredColumns()) result_.ignoredValues.append({line, column});
}

void CollectionCSVImport::noteNotInCatalog(const QString& number, int line) {
  // Without a catalog nothing can be told.
  if (!environment_.catalog || namedNotInCatalog_.contains(number)) return;
  namedNotInCatalog_.insert(number);
  result_.notInCatalog.append({line, number});
}

const std::optional<RebrickableCatalog::CatalogSetResult>& CollectionCSVImport::catalogRow(const QString& number) {
  auto found = catalogRows_.find(number);
  if (found == catalogRows_.end())
    found =
        catalogRows_.insert(number, environment_.catalog ? environment_.catalog->setByNumber(number) : std::nullopt);
  return *found;
}

CollectionCSVImport::SetFacts CollectionCSVImport::setFacts(const QString& number, const RowReader& r, int line) {
  const auto year = QStringLiteral("year");
  const auto pieces = QStringLiteral("piece_count");
  SetFacts facts;
  const auto& known = catalogRow(number);
  if (!known) {
    noteNotInCatalog(number, line);
    facts.name = r.text(QStringLiteral("set_name"));
    facts.theme = r.text(QStringLiteral("theme"));
    // No set is older than the first bricks, and none is dated beyond next year.
    facts.year = r.within<qint16>(year, kFirstSetYear, qint16(now().date().year() + 1));
    facts.pieces = r.positive<qint32>(pieces);
    return facts;
  }
  const RebrickableCatalog::ThemeLine& theme = themeLine(known->themeID);
  facts.name = known->name;
  facts.theme = theme.name;
  if (!theme.path.isEmpty()) facts.themeGroup = theme.path;
  facts.year = qint16(std::clamp(known->year, 0, 32767));
  facts.pieces = known->numParts;
  facts.imageURL = known->imgURL;
  // A cell that says otherwise is named, a year or count of 0 (not known) excepted.
  QStringList differing;
  const auto differs = [&](const QString& column, const std::optional<QString>& catalogText) {
    const auto cell = r.text(column);
    if (cell && *cell != catalogText.value_or(QString())) differing.append(column);
  };
  const auto differsInNumber = [&](const QString& column, qint64 catalogValue) {
    const auto cell = r.text(column);
    if (cell && *cell != u"0" &&
        CSVValues::parseInteger(*cell, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()) !=
            catalogValue)
      differing.append(column);
  };
  differs(QStringLiteral("set_name"), facts.name);
  differs(QStringLiteral("theme"), facts.theme);
  differsInNumber(year, known->year);
  differsInNumber(pieces, known->numParts);
  if (!differing.isEmpty()) result_.keptCatalogValues.append({line, number, differing});
  return facts;
}

// The group of a theme the catalog does not give the set: the catalog's theme of that name (its
// top-most one when several share it), else the name itself, so a rule on the theme the lists
// show finds the set.
QString CollectionCSVImport::themeGroup(const QString& theme) {
  if (!themePaths_) {
    themePaths_.emplace();
    if (environment_.catalog) {
      for (const auto& [name, path] : environment_.catalog->themePathsWithSets()) {
        const QString key = name.toCaseFolded();
        const auto held = themePaths_->constFind(key);
        if (held == themePaths_->constEnd() || path.count(u'>') < held->count(u'>')) themePaths_->insert(key, path);
      }
    }
  }
  return themePaths_->value(theme.toCaseFolded(), theme);
}

const RebrickableCatalog::ThemeLine& CollectionCSVImport::themeLine(int themeID) {
  auto found = themeLines_.find(themeID);
  if (found == themeLines_.end()) found = themeLines_.insert(themeID, environment_.catalog->themeLine(themeID));
  return *found;
}

// `namedAgain`: another row gives the same copy, and must find the counts this one makes.
void CollectionCSVImport::importPartsOwned(const PartsOwned& cell, BrickSet& copy, SetState& state, int line,
                                           bool namedAgain) {
  // The new counts an earlier row gave this copy, by line.
  const qint64 copyKey = copy.objectID().primaryKey();
  copyNewEntries_.clear();
  for (const auto& [first, end] : newEntryRanges_.value(copyKey))
    for (qsizetype i = first; i < end; ++i) copyNewEntries_.insert(newEntries_[i].line, i);
  const qsizetype firstNew = newEntries_.size();

  using LineKey = QPair<qint64, qint64>;  // part and colour
  QList<std::pair<LineKey, int>> counts;
  // A part the set's inventory lacks gets a line of its own, with no required quantity; the
  // cell's new lines are stored together.
  std::vector<qint64> newLines;  // set, part and colour of each
  QSet<LineKey> newLineKeys;
  int unplaced = cell.unreadable;
  for (const PartToken& token : cell.parts) {
    const auto& partRecord = tokenPart(token.part);
    std::optional<int> colorID;
    if (token.hasColor) colorID = token.colorID;
    if (!colorID) colorID = onlyColor(state, partRecord->objectID().primaryKey());
    if (!colorID) {
      ++unplaced;
      continue;
    }
    const auto colorRecord = color(*colorID);
    const LineKey key{partRecord->objectID().primaryKey(), colorRecord->objectID().primaryKey()};
    if (!newLineKeys.contains(key)) {
      const LinePair pair = linesOf(state, key.first, key.second);
      if (!pair.regular && !pair.spare) {
        newLines.insert(newLines.end(), {state.set->objectID().primaryKey(), key.first, key.second});
        newLineKeys.insert(key);
      }
    }
    counts.append({key, token.quantity});
  }
  if (!newLines.empty()) {
    const qint64 first = context_.insertIntegers(
        CatalogSetPart::entityName(),
        {QStringLiteral("catalogSet"), QStringLiteral("catalogPart"), QStringLiteral("catalogColor")}, newLines);
    for (qsizetype i = 0; i < qsizetype(newLines.size() / 3); ++i)
      addedLines_.insert({newLines[size_t(i) * 3], {newLines[size_t(i) * 3 + 1], newLines[size_t(i) * 3 + 2]}},
                         first + i);
  }
  for (const auto& [key, quantity] : counts) {
    const LinePair pair = linesOf(state, key.first, key.second);
    // The count fills the regular line first; what is left over is spare pieces.
    int regular = quantity;
    if (pair.regular && pair.spare) regular = std::min(quantity, std::max(pair.regular->quantity, 0));
    if (!pair.regular) regular = 0;
    if (pair.regular) setOwnedCount(copy, *pair.regular, regular);
    if (pair.spare) setOwnedCount(copy, *pair.spare, quantity - regular);
  }
  if (namedAgain && newEntries_.size() > firstNew) newEntryRanges_[copyKey].append({firstNew, newEntries_.size()});
  for (const FigureToken& token : cell.figureParts) setFigureCount(copy, token);
  if (unplaced > 0) {
    result_.unplacedParts += unplaced;
    result_.linesWithUnplacedParts.append(line);
    qCInfo(AppLogger::persistence(), "Collection import: %d parts of line %d could not be placed", unplaced, line);
  }
}

void CollectionCSVImport::setOwnedCount(BrickSet& copy, const LineRef& line, int quantity) {
  const qint64 copyKey = copy.objectID().primaryKey();
  if (const auto stored = entries_.find({copyKey, line.key}); stored != entries_.end()) {
    // An unchanged count needs no object (a re-import of the same file changes none).
    if (stored->quantityOwned == quantity) return;
    stored->quantityOwned = quantity;
    const ObjectID id(copy.objectID().storeIdentifier(), PartInventoryEntry::entityName(), stored->key);
    std::static_pointer_cast<PartInventoryEntry>(context_.existingObject(id))->setQuantityOwned(quantity);
    return;
  }
  if (const auto added = copyNewEntries_.constFind(line.key); added != copyNewEntries_.constEnd()) {
    newEntries_[*added].quantityOwned = quantity;
    return;
  }
  if (quantity == 0) return;
  copyNewEntries_.insert(line.key, newEntries_.size());
  newEntries_.append({copyKey, line.key, quantity});
}

// A figure part's count stands under the figure's line key, apart from the set's line of the
// same part and colour (as the checklist keeps it).
void CollectionCSVImport::setFigureCount(BrickSet& copy, const FigureToken& token) {
  const QPair<qint64, QString> key{copy.objectID().primaryKey(), token.lineKey};
  if (const auto stored = figureEntries_.find(key); stored != figureEntries_.end()) {
    if (stored->quantityOwned == token.quantity) return;
    stored->quantityOwned = token.quantity;
    const ObjectID id(copy.objectID().storeIdentifier(), PartInventoryEntry::entityName(), stored->key);
    std::static_pointer_cast<PartInventoryEntry>(context_.existingObject(id))->setQuantityOwned(token.quantity);
    return;
  }
  const auto entry = context_.insert<PartInventoryEntry>();
  entry->setBrickSet(&copy);
  entry->setLineKey(token.lineKey);
  entry->setQuantityOwned(token.quantity);
  figureEntries_.insert(key, {entry->objectID().primaryKey(), token.quantity});
}

// The counts no stored object held, as rows: hundreds of thousands of objects would cost more
// than the rows themselves.
void CollectionCSVImport::storeNewEntries() {
  constexpr qsizetype kRowsPerCall = 10000;
  const QStringList keys = {QStringLiteral("brickSet"), QStringLiteral("catalogSetPart"),
                            QStringLiteral("quantityOwned")};
  std::vector<qint64> rows;
  for (qsizetype first = 0; first < newEntries_.size(); first += kRowsPerCall) {
    environment_.reach(ImportStage::counts);
    rows.clear();
    for (qsizetype i = first; i < std::min(first + kRowsPerCall, newEntries_.size()); ++i) {
      const NewEntry& entry = newEntries_[i];
      rows.insert(rows.end(), {entry.copy, entry.line, entry.quantityOwned});
    }
    context_.insertIntegers(PartInventoryEntry::entityName(), keys, rows);
  }
  newEntries_.clear();
}

std::shared_ptr<CatalogPart> CollectionCSVImport::part(const QString& partNumber) {
  bool inserted = false;
  auto record = records_.part(partNumber, &inserted);
  if (inserted && environment_.catalog)
    if (const auto row = environment_.catalog->part(partNumber)) record->setName(row->name);
  return record;
}

const std::shared_ptr<CatalogPart>& CollectionCSVImport::tokenPart(qint32 index) {
  auto& record = tokenParts_[index];
  if (!record) record = part(tokenPartNumbers_[index]);
  return record;
}

std::shared_ptr<CatalogColor> CollectionCSVImport::color(int colorID) {
  bool inserted = false;
  auto record = records_.color(colorID, &inserted);
  if (inserted && environment_.catalog) {
    if (const auto row = environment_.catalog->color(colorID)) {
      record->setName(row->name);
      record->setHexCode(row->rgb);
    }
  }
  return record;
}

void CollectionCSVImport::importWishlist(const DataRow& row) {
  if (wishlisted_.contains(row.setNumber)) return;
  wishlisted_.insert(row.setNumber);
  const RowReader r(row.fields, header_);
  const auto item = context_.insert<WishlistItem>();
  item->setSetNumber(row.setNumber);
  // What a wish added from the catalog holds.
  const SetFacts facts = setFacts(row.setNumber, r, row.line);
  item->setSetName(facts.name);
  if (facts.year) item->setYear(*facts.year);
  if (facts.pieces) item->setPieceCount(*facts.pieces);
  item->setThemeName(facts.theme);
  item->setImageURL(facts.imageURL);
  item->setNotes(r.untrimmedText(QStringLiteral("notes")));
  r.noteUntaken({QStringLiteral("id"), QStringLiteral("set_number"), QStringLiteral("set_name"), QStringLiteral("year"),
                 QStringLiteral("theme"), QStringLiteral("piece_count"), QStringLiteral("date_added"),
                 QStringLiteral("notes"), QStringLiteral("entry_type")});
  if (const auto added = dateAdded(r)) {
    item->setDateAdded(*added);
  } else {
    item->setDateAdded(now());
    result_.linesDatedNow.append(row.line);
  }
  ++result_.wishesCreated;
  noteIgnored(r, row.line);
}

void CollectionCSVImport::importMinifig(const DataRow& row, bool wishlisted) {
  const QString key = figureKey(row.setNumber, wishlisted);
  // Each row is one copy; a copy held before the import matches one row only, so a file
  // holding two copies of a figure brings both.
  if (const auto held = heldFigures_.find(key); held != heldFigures_.end() && *held > 0) {
    --*held;
    return;
  }
  const RowReader r(row.fields, header_);
  const auto item = context_.insert<MinifigCollectionItem>();
  item->setFigNum(row.setNumber);
  item->setIsWishlisted(wishlisted);
  // The export writes a loose figure's reference; reading it back keeps it.
  item->setReferenceID(r.text(QStringLiteral("id")));
  item->setSourceType(rawValue(MinifigSourceType::external));
  // One copy a row, as a copy added in the window.
  item->setQuantity(1);
  item->setName(r.text(QStringLiteral("set_name")));
  if (const auto parts = r.positive<qint32>(QStringLiteral("piece_count"))) item->setNumParts(*parts);
  if (const auto added = dateAdded(r))
    item->setDateAdded(*added);
  else
    datedNow(*item, row.line);
  writeOwnedFields(*item, r, row.line);
  if (const auto figure = environment_.catalog ? environment_.catalog->minifig(row.setNumber) : std::nullopt) {
    if (!item->name()) item->setName(figure->name);
    item->setImgURL(figure->imgURL);
    if (item->numParts() == 0) item->setNumParts(figure->numParts);
  } else {
    noteNotInCatalog(row.setNumber, row.line);
  }
  ++result_.minifigsCreated;
  noteIgnored(r, row.line);
}

QDateTime CollectionCSVImport::now() const {
  return environment_.now ? environment_.now() : QDateTime::currentDateTimeUtc();
}

void CollectionCSVImport::finish() {
  // The figures of the new copies are derived data, made the way start-up makes them (and made
  // again there when this fails or is cancelled): the import itself is saved by now.
  try {
    syncCollectionMinifigs(context_, environment_);
    if (context_.hasChanges()) context_.save();
  } catch (const ObjectStoreError& error) {
    context_.rollback();
    qCWarning(AppLogger::persistence(), "Minifigures of imported copies not saved: %s", error.what());
  }
}

}  // namespace pellworth
