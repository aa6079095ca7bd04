#include "Services/CSVExportImportService.h"

#include "CSV/CSVText.h"
#include "CollectionFiles/CSVCodec.h"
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
#include "Services/CollectionCSVImport.h"
#include "Services/MinifigSync.h"

namespace pellworth {

namespace {

using Mode = CSVExportOptions::PartsListMode;

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

std::optional<QString> amount(const std::optional<Decimal>& value) {
  return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

std::optional<QString> positive(qint64 value) {
  return value >= 1 ? std::optional<QString>(QString::number(value)) : std::nullopt;
}

using Row = QList<std::optional<QString>>;

// Columns 7 to 15 of an owned copy or a loose figure.
Row acquisitionColumns(const OwnedItem& item) {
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

QString joined(const Row& row) {
  QString line;
  for (qsizetype i = 0; i < row.size(); ++i) {
    if (i > 0) line += u',';
    line += CSVExportImportService::csvEscape(row[i]);
  }
  return line;
}

Row ownedRow(const BrickSet& copy, const CSVExportOptions& options) {
  const auto set = copy.catalogSet();
  Row row{options.includeReferenceIDs ? copy.referenceID() : std::nullopt,
          set ? set->setNumber() : std::nullopt,
          set ? set->name() : std::nullopt,
          set ? std::optional<QString>(QString::number(set->year())) : std::nullopt,
          set ? set->themeName() : std::nullopt,
          set ? std::optional<QString>(QString::number(set->pieceCount())) : std::nullopt};
  row += acquisitionColumns(copy);
  row += Row{copy.boxCondition(), copy.instructionsCondition(), copy.builtStatus(), copy.stickerStatus(),
             copy.completeness()};
  row += disposalColumns(copy);
  row.append(QStringLiteral("owned"));
  if (options.partsListMode != Mode::none)
    row.append(CSVExportImportService::partsOwnedCell(copy, options.partsListMode));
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
  row.resize(26);
  row.append(QStringLiteral("wishlist"));
  if (options.partsListMode != Mode::none) row.append(std::nullopt);
  return row;
}

Row minifigRow(const MinifigCollectionItem& item, const CSVExportOptions& options) {
  Row row{item.referenceID(), item.figNum(), item.name(), std::nullopt, std::nullopt, QString::number(item.numParts())};
  row += acquisitionColumns(item);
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
  return !item.sourceSetNumber().has_value();
}

}  // namespace

QString CSVExportImportService::ImportError::errorDescription() const {
  switch (kind_) {
    case Kind::emptyFile: return localized(QStringLiteral("import.error.emptyFile"));
    case Kind::missingRequiredColumns: return localized(QStringLiteral("import.error.missingColumns"));
    case Kind::notUTF8: return localized(QStringLiteral("import.error.notUTF8"));
  }
  return {};
}

const QStringList& CSVExportImportService::columns(Mode mode) {
  // The record codec's columns up to "disposal_notes", then the row kind and the parts list.
  static const QStringList withParts =
      CSVCodec::columns().first(26) + QStringList{QStringLiteral("entry_type"), QStringLiteral("parts_owned")};
  static const QStringList withoutParts = withParts.first(27);
  return mode == Mode::none ? withoutParts : withParts;
}

QString CSVExportImportService::exportCSV(const QList<std::shared_ptr<BrickSet>>& ownedCopies,
                                          const QList<std::shared_ptr<WishlistItem>>& wishlistItems,
                                          const QList<std::shared_ptr<MinifigCollectionItem>>& minifigItems,
                                          const CSVExportOptions& options) {
  QString text = columns(options.partsListMode).join(u',');
  for (const auto& copy : ownedCopies)
    if (!copy->isTrashed()) text += u'\n' + joined(ownedRow(*copy, options));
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

std::optional<QString> CSVExportImportService::partsOwnedCell(const BrickSet& copy, Mode mode) {
  if (mode == Mode::none) return std::nullopt;
  const auto set = copy.catalogSet();
  const QList<std::shared_ptr<CatalogSetPart>> lines =
      set ? set->sortedSetParts() : QList<std::shared_ptr<CatalogSetPart>>();

  struct LineInfo {
    QString partNum;
    int colorID = 0;
  };
  // Each line's part number and colour, for lines that have both.
  const auto infoOf = [](const CatalogSetPart& line) -> std::optional<LineInfo> {
    const auto part = line.catalogPart();
    const auto color = line.catalogColor();
    if (!part || !part->partNumber() || !color) return std::nullopt;
    return LineInfo{*part->partNumber(), color->colorID()};
  };

  // Only lines with a required quantity: a line an import added for a part the inventory lacked
  // is unknown to the catalog another profile copies the set from, so its colour is written.
  QList<PartsListCodec::Entry> contextEntries;
  for (const auto& line : lines)
    if (const auto info = infoOf(*line); info && line->quantity() > 0)
      contextEntries.append({info->partNum, info->colorID, std::nullopt, 1, false});
  const PartsListCodec::ColorContext colorContext = PartsListCodec::buildColorContext(contextEntries);

  // Owned counts by line, and summed by part and colour (a regular and a spare line of one
  // part and colour are two lines with counts of their own).
  QHash<ObjectID, qint64> ownedByLine;
  QList<std::pair<QString, PartsListCodec::Entry>> ownedByKey;
  QHash<QString, qsizetype> keyIndex;
  for (const auto& entry : copy.inventoryEntryList()) {
    if (entry->quantityOwned() < 1) continue;
    const auto line = entry->catalogSetPart();
    if (!line) continue;
    const auto info = infoOf(*line);
    if (!info) continue;
    ownedByLine[line->objectID()] += entry->quantityOwned();
    const QString key = info->partNum + u'-' + QString::number(info->colorID);
    const auto found = keyIndex.constFind(key);
    if (found == keyIndex.constEnd()) {
      keyIndex.insert(key, ownedByKey.size());
      ownedByKey.append({key, {info->partNum, info->colorID, std::nullopt, entry->quantityOwned(), false}});
    } else {
      auto& quantity = ownedByKey[*found].second.quantity;
      quantity = int(std::min<qint64>(qint64(quantity) + entry->quantityOwned(), std::numeric_limits<int>::max()));
    }
  }

  QList<PartsListCodec::Entry> entries;
  if (mode == Mode::present) {
    for (const auto& [key, entry] : ownedByKey) entries.append(entry);
  } else {
    for (const auto& line : lines) {
      if (line->isSpare()) continue;
      const auto info = infoOf(*line);
      if (!info) continue;
      const qint64 owned = ownedByLine.value(line->objectID());
      if (mode == Mode::combined && owned >= 1)
        entries.append({info->partNum, info->colorID, std::nullopt, int(owned), false});
      if (owned < line->quantity())
        entries.append({info->partNum, info->colorID, std::nullopt, int(line->quantity() - owned), true});
    }
  }
  if (entries.isEmpty()) return std::nullopt;
  const QString text = PartsListCodec::encode(entries, &colorContext);
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

CSVExportImportService::ImportResult CSVExportImportService::importCSV(const QByteArray& utf8,
                                                                       ManagedObjectContext& context) {
  return importCSV(utf8, context, MinifigSyncEnvironment::standard());
}

CSVExportImportService::ImportResult CSVExportImportService::importCSV(const QByteArray& utf8,
                                                                       ManagedObjectContext& context,
                                                                       const MinifigSyncEnvironment& environment) {
  return CollectionCSVImport(context, environment).run(utf8);
}

QStringList CSVExportImportService::parseCSVLine(QStringView line) { return CSVText::parseRecord(line); }

std::optional<QString> CSVExportImportService::field(const QString& column, const QStringList& fields,
                                                     const QHash<QString, qsizetype>& header) {
  const auto found = header.constFind(column);
  if (found == header.constEnd() || *found >= fields.size()) return std::nullopt;
  const QStringView value = CSVText::trimHorizontalSpace(fields[*found]);
  if (value.isEmpty()) return std::nullopt;
  return value.toString();
}

std::optional<Decimal> CSVExportImportService::decimalField(const QString& column, const QStringList& fields,
                                                            const QHash<QString, qsizetype>& header) {
  const auto value = field(column, fields, header);
  return value ? Decimal::fromString(*value) : std::nullopt;
}

std::optional<QDateTime> CSVExportImportService::parseDate(QStringView text) { return CSVValues::parseDate(text); }

}  // namespace pellworth
