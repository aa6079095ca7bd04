#include "ViewModels/Parts/PartsChecklistViewModel.h"

#include "AppLogger.h"
#include "Localization.h"
#include "Model/BrickSet.h"
#include "Model/CatalogColor.h"
#include "Model/CatalogPart.h"
#include "Model/CatalogSet.h"
#include "Model/CatalogSetPart.h"
#include "Model/PartInventoryEntry.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ViewModels/Parts/CatalogPartLookups.h"

#include <algorithm>
#include <limits>

namespace pellworth {

namespace {

using ChecklistItem = PartsChecklistViewModel::ChecklistItem;

qint32 clampedQuantity(qint64 value) {
  return qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

ChecklistItem checklistItem(CatalogPartLookups& lookups, const RebrickableCatalog::CatalogInventoryPartResult& line) {
  const CatalogLineTexts texts = lookups.texts(line.partNum, line.colorID);
  ChecklistItem item;
  item.id = partLineKey(line.partNum, line.colorID);
  item.partNum = line.partNum;
  item.partName = texts.partName;
  item.colorID = line.colorID;
  item.colorName = texts.colorName;
  item.colorHex = texts.colorHex;
  item.isTransparent = texts.isTransparent;
  item.category = texts.category;
  item.imgURL = line.imgURL;
  return item;
}

// Appends `item`, or adds its quantity to the line of the same key already there.
void appendMerging(QList<ChecklistItem>& items, QHash<QString, qsizetype>& positions, ChecklistItem item,
                   qint64 quantity) {
  const auto found = positions.constFind(item.id);
  if (found != positions.cend()) {
    ChecklistItem& existing = items[*found];
    existing.quantity = clampedQuantity(qint64(existing.quantity) + quantity);
    return;
  }
  item.quantity = clampedQuantity(quantity);
  positions.insert(item.id, items.size());
  items.append(std::move(item));
}

}  // namespace

PartsChecklistViewModel::PartsChecklistViewModel(std::shared_ptr<BrickSet> brickSet, ManagedObjectContext& viewContext,
                                                 CatalogSource catalog, QObject* parent)
    : QObject(parent), brickSet_(std::move(brickSet)), viewContext_(viewContext), catalog_(std::move(catalog)) {}

PartsChecklistViewModel::~PartsChecklistViewModel() = default;

// ---- loading ----

void PartsChecklistViewModel::load() {
  setLoading(true);
  const std::shared_ptr<RebrickableCatalog> catalog = catalog_ ? catalog_() : nullptr;
  const std::shared_ptr<CatalogSet> catalogSet = brickSet_ ? brickSet_->catalogSet() : nullptr;
  const std::optional<QString> setNumber = catalogSet ? catalogSet->setNumber() : std::nullopt;
  if (!catalog || !setNumber) {
    catalogLoad_.supersede();
    setLoading(false);
    emit loaded();
    return;
  }
  catalogLoad_.run(
      [catalog, number = *setNumber] {
        QList<ChecklistItem> items = buildItems(*catalog, number);
        PartLines::assignSortRanks(items);
        return items;
      },
      [this](QList<ChecklistItem> items) {
        items_ = std::move(items);
        emit itemsChanged();
        loadEntries();
        setLoading(false);
        emit loaded();
      });
}

QList<ChecklistItem> PartsChecklistViewModel::buildItems(const RebrickableCatalog& catalog, const QString& setNumber) {
  CatalogPartLookups lookups(catalog);
  QList<ChecklistItem> items;
  QHash<QString, qsizetype> positions;
  for (const auto& line : catalog.inventoryParts(setNumber)) {
    if (line.isSpare) continue;
    appendMerging(items, positions, checklistItem(lookups, line), line.quantity);
  }
  for (const auto& figure : catalog.inventoryMinifigs(setNumber)) {
    const auto minifig = catalog.minifig(figure.figNum);
    const QString name = minifig ? minifig->name : figure.figNum;
    for (const auto& line : catalog.inventoryParts(figure.figNum)) {
      if (line.isSpare) continue;
      ChecklistItem item = checklistItem(lookups, line);
      item.id = figure.figNum + u':' + item.id;
      item.minifigName = name;
      appendMerging(items, positions, std::move(item), qint64(line.quantity) * qint64(figure.quantity));
    }
  }
  return items;
}

void PartsChecklistViewModel::loadEntries() {
  if (!brickSet_) return;
  QHash<QString, std::shared_ptr<PartInventoryEntry>> byKey;
  try {
    const QVariant copy(brickSet_->objectID());
    const auto entries = viewContext_.fetch<PartInventoryEntry>(FetchRequest(
        PartInventoryEntry::entityName(), Predicate::fromFormat(QStringLiteral("brickSet == %@"), {copy})));
    // The rows the entries hang on, fetched in three requests and held while the keys are built,
    // so that following an entry to its part and colour finds them in the context.
    QList<ObjectPtr> related;
    related += viewContext_.fetch(
        FetchRequest(CatalogSetPart::entityName(),
                     Predicate::fromFormat(QStringLiteral("ANY partInventoryEntries.brickSet == %@"), {copy})));
    related += viewContext_.fetch(FetchRequest(
        CatalogPart::entityName(),
        Predicate::fromFormat(QStringLiteral("ANY catalogSetParts.partInventoryEntries.brickSet == %@"), {copy})));
    related += viewContext_.fetch(FetchRequest(CatalogColor::entityName()));
    for (const auto& entry : entries) {
      if (const auto key = entry->lineKey(); key && !key->isEmpty()) {
        byKey.insert(*key, entry);
        continue;
      }
      const auto line = entry->catalogSetPart();
      const auto part = line ? line->catalogPart() : nullptr;
      const auto color = line ? line->catalogColor() : nullptr;
      const auto partNumber = part ? part->partNumber() : std::nullopt;
      if (!partNumber || !color) continue;
      byKey.insert(partLineKey(*partNumber, color->colorID()), entry);
    }
  } catch (const ObjectStoreError& error) {
    // Keep what is held, and count nothing until a load reads the entries: an empty or partial
    // map here would let a step make a second entry for a line whose stored one it never read.
    entriesRead_ = false;
    reportReadFailure(error.message());
    return;
  }
  entriesByKey_ = std::move(byKey);
  entriesRead_ = true;
}

void PartsChecklistViewModel::setLoading(bool loading) {
  if (isLoading_ == loading) return;
  isLoading_ = loading;
  emit loadingChanged(loading);
}

// ---- view settings ----

void PartsChecklistViewModel::setSearchText(const QString& text) {
  if (searchText_ == text) return;
  searchText_ = text;
  emit viewSettingsChanged();
}

void PartsChecklistViewModel::setSortBy(SortMode mode) {
  if (sortBy_ == mode) return;
  sortBy_ = mode;
  emit viewSettingsChanged();
}

void PartsChecklistViewModel::setGroupBy(GroupMode mode) {
  if (groupBy_ == mode) return;
  groupBy_ = mode;
  emit viewSettingsChanged();
}

void PartsChecklistViewModel::setFilterMode(FilterMode mode) {
  if (filterMode_ == mode) return;
  filterMode_ = mode;
  emit viewSettingsChanged();
}

void PartsChecklistViewModel::setSelectedColors(const QSet<int>& colors) {
  if (selectedColors_ == colors) return;
  selectedColors_ = colors;
  emit viewSettingsChanged();
}

void PartsChecklistViewModel::setSelectedCategories(const QSet<QString>& categories) {
  if (selectedCategories_ == categories) return;
  selectedCategories_ = categories;
  emit viewSettingsChanged();
}

// ---- derived values ----

qint32 PartsChecklistViewModel::quantityOwned(const ChecklistItem& item) const {
  const auto entry = entriesByKey_.value(item.id);
  return entry ? entry->quantityOwned() : 0;
}

QList<PartsChecklistViewModel::ColorInfo> PartsChecklistViewModel::availableColors() const {
  return PartLines::colorFacet(items_, selectedCategories_);
}

QStringList PartsChecklistViewModel::availableCategories() const {
  return PartLines::categoryFacet(items_, selectedColors_);
}

QList<ChecklistItem> PartsChecklistViewModel::filteredItems() const {
  const QString needle = searchText_.toLower();
  QList<ChecklistItem> shown;
  for (const auto& item : items_) {
    if (filterMode_ == FilterMode::incomplete && isComplete(item)) continue;
    if (filterMode_ == FilterMode::complete && !isComplete(item)) continue;
    if (!selectedColors_.isEmpty() && !selectedColors_.contains(item.colorID)) continue;
    if (!selectedCategories_.isEmpty() && !selectedCategories_.contains(item.category)) continue;
    if (!needle.isEmpty() && !PartLines::matchesSearch(item, needle)) continue;
    shown.append(item);
  }
  return sortItems(std::move(shown));
}

qint64 PartsChecklistViewModel::totalRequired() const {
  qint64 total = 0;
  for (const auto& item : items_) total += std::max<qint32>(item.quantity, 0);
  return total;
}

qint64 PartsChecklistViewModel::totalOwned() const {
  qint64 total = 0;
  for (const auto& item : items_)
    total += std::clamp<qint32>(quantityOwned(item), 0, std::max<qint32>(item.quantity, 0));
  return total;
}

int PartsChecklistViewModel::completeItemCount() const {
  return int(
      std::count_if(items_.cbegin(), items_.cend(), [this](const ChecklistItem& item) { return isComplete(item); }));
}

double PartsChecklistViewModel::completionFraction() const {
  const qint64 required = totalRequired();
  if (required < 1) return 0;
  return std::min(1.0, double(totalOwned()) / double(required));
}

void PartsChecklistViewModel::toggleColor(int colorID) {
  QSet<int> colors = selectedColors_;
  if (!colors.remove(colorID)) colors.insert(colorID);
  setSelectedColors(colors);
  if (!selectedCategories_.isEmpty()) {
    const QStringList offered = availableCategories();
    setSelectedCategories(PartLines::intersected(selectedCategories_, QSet<QString>(offered.cbegin(), offered.cend())));
  }
}

void PartsChecklistViewModel::selectOnlyColor(int colorID) {
  setSelectedColors({colorID});
  const QStringList offered = availableCategories();
  setSelectedCategories(PartLines::intersected(selectedCategories_, QSet<QString>(offered.cbegin(), offered.cend())));
}

void PartsChecklistViewModel::toggleCategory(const QString& category) {
  QSet<QString> categories = selectedCategories_;
  if (!categories.remove(category)) categories.insert(category);
  setSelectedCategories(categories);
  if (!selectedColors_.isEmpty()) {
    setSelectedColors(PartLines::intersected(selectedColors_, PartLines::colorIDs(availableColors())));
  }
}

void PartsChecklistViewModel::selectOnlyCategory(const QString& category) {
  setSelectedCategories({category});
  setSelectedColors(PartLines::intersected(selectedColors_, PartLines::colorIDs(availableColors())));
}

void PartsChecklistViewModel::clearFilters() {
  setSelectedColors({});
  setSelectedCategories({});
}

// ---- sorting ----

QList<ChecklistItem> PartsChecklistViewModel::sortItems(QList<ChecklistItem> items) const {
  switch (sortBy_) {
    case SortMode::name: PartLines::sortByName(items); break;
    case SortMode::quantity: PartLines::sortByQuantity(items); break;
    case SortMode::partNumber: PartLines::sortByPartNumber(items); break;
    case SortMode::completion: {
      auto completion = [this](const ChecklistItem& item) {
        return item.quantity >= 1 ? double(quantityOwned(item)) / double(item.quantity) : 0.0;
      };
      std::stable_sort(items.begin(), items.end(),
                       [&](const ChecklistItem& a, const ChecklistItem& b) { return completion(a) < completion(b); });
      break;
    }
  }
  return items;
}

QList<ChecklistItem> PartsChecklistViewModel::narrowedToSelections(const QList<ChecklistItem>& items) const {
  QList<ChecklistItem> narrowed;
  for (const auto& item : items) {
    if (!selectedColors_.isEmpty() && !selectedColors_.contains(item.colorID)) continue;
    if (!selectedCategories_.isEmpty() && !selectedCategories_.contains(item.category)) continue;
    narrowed.append(item);
  }
  return narrowed;
}

QList<ChecklistItem> PartsChecklistViewModel::missingItemsForPrint() const {
  QList<ChecklistItem> missing;
  for (const auto& item : items_) {
    if (quantityOwned(item) < item.quantity) missing.append(item);
  }
  return sortItems(narrowedToSelections(missing));
}

// ---- counting ----

void PartsChecklistViewModel::increment(const ChecklistItem& item) {
  if (refusedWithoutEntries()) return;
  const qint32 owned = quantityOwned(item);
  if (owned >= item.quantity) return;
  std::shared_ptr<PartInventoryEntry> entry;
  try {
    entry = findOrCreateEntry(item);
  } catch (const ObjectStoreError& error) {
    reportReadFailure(error.message());
    return;
  }
  if (!entry) return;
  entry->setQuantityOwned(owned + 1);
  save();
  bumpRevision();
}

void PartsChecklistViewModel::decrement(const ChecklistItem& item) {
  if (refusedWithoutEntries()) return;
  const auto entry = entriesByKey_.value(item.id);
  if (!entry || entry->quantityOwned() < 1) return;
  if (entry->quantityOwned() == 1) {
    entriesByKey_.remove(item.id);
    viewContext_.deleteObject(entry.get());
  } else {
    entry->setQuantityOwned(entry->quantityOwned() - 1);
  }
  save();
  bumpRevision();
}

void PartsChecklistViewModel::markAllComplete() {
  if (refusedWithoutEntries()) return;
  std::shared_ptr<CatalogSet> catalogSet;  // held, so that the loop finds it without a read
  try {
    catalogSet = brickSet_ ? brickSet_->catalogSet() : nullptr;
    if (catalogSet) bulkRows_ = fetchStoreRows(*catalogSet);
  } catch (const ObjectStoreError& error) {
    reportReadFailure(error.message());
    return;
  }
  // Every row a line may hang on is now held: the loop reads nothing more from the store.
  for (const auto& item : items_) {
    if (item.quantity < 1 && !entriesByKey_.contains(item.id)) continue;  // complete without a record
    if (const auto entry = findOrCreateEntry(item)) entry->setQuantityOwned(item.quantity);
  }
  bulkRows_.reset();
  save();
  bumpRevision();
}

void PartsChecklistViewModel::resetAll() {
  if (refusedWithoutEntries()) return;
  for (const auto& entry : std::as_const(entriesByKey_)) viewContext_.deleteObject(entry.get());
  entriesByKey_.clear();
  save();
  bumpRevision();
}

std::shared_ptr<PartInventoryEntry> PartsChecklistViewModel::findOrCreateEntry(const ChecklistItem& item) {
  if (const auto entry = entriesByKey_.value(item.id)) return entry;
  const std::shared_ptr<CatalogSet> catalogSet = brickSet_ ? brickSet_->catalogSet() : nullptr;
  if (!catalogSet) {
    qCCritical(AppLogger::persistence()) << "BrickSet has no catalogSet — cannot create inventory entry";
    return nullptr;
  }
  // A figure's line has no inventory line of the set: its count is found again by its own key.
  const std::shared_ptr<CatalogSetPart> line = item.minifigName ? nullptr : findOrCreateSetLine(*catalogSet, item);
  const auto entry = viewContext_.insert<PartInventoryEntry>();
  entry->setQuantityOwned(0);
  entry->setBrickSet(brickSet_.get());
  if (line) {
    entry->setCatalogSetPart(line.get());
  } else {
    entry->setLineKey(item.id);
  }
  entriesByKey_.insert(item.id, entry);
  return entry;
}

std::shared_ptr<CatalogSetPart> PartsChecklistViewModel::findOrCreateSetLine(const CatalogSet& set,
                                                                             const ChecklistItem& item) {
  // Every read comes before the first insert, so a read that fails leaves nothing behind.
  std::shared_ptr<CatalogPart> part = storedCatalogPart(item.partNum);
  std::shared_ptr<CatalogColor> color = storedCatalogColor(item.colorID);
  std::shared_ptr<CatalogSetPart> line;
  if (bulkRows_) {
    line = bulkRows_->setLines.value(item.id);
  } else if (part && color) {
    // The set's regular line: a spare line of the same part and colour is another line.
    const auto found = viewContext_.fetch<CatalogSetPart>(FetchRequest(
        CatalogSetPart::entityName(),
        Predicate::fromFormat(
            QStringLiteral("catalogSet == %@ AND catalogPart == %@ AND catalogColor == %@ AND isSpare == NO"),
            {QVariant(set.objectID()), QVariant(part->objectID()), QVariant(color->objectID())}),
        {}, 1));
    if (!found.isEmpty()) line = found.first();
  }
  if (line) return line;
  if (!part) part = insertCatalogPart(item.partNum, item.partName);
  if (!color) color = insertCatalogColor(item.colorID, item.colorName, item.colorHex);
  line = viewContext_.insert<CatalogSetPart>();
  line->setCatalogSet(&set);
  line->setCatalogPart(part.get());
  line->setCatalogColor(color.get());
  line->setQuantity(item.quantity);
  line->setIsSpare(false);
  if (bulkRows_) bulkRows_->setLines.insert(item.id, line);
  return line;
}

PartsChecklistViewModel::StoreRows PartsChecklistViewModel::fetchStoreRows(const CatalogSet& set) const {
  StoreRows rows;
  QVariantList partNumbers;
  QVariantList colorIDs;
  for (const auto& item : items_) {
    if (entriesByKey_.contains(item.id) || item.minifigName) continue;
    partNumbers.append(item.partNum);
    colorIDs.append(item.colorID);
  }
  for (const auto& part : viewContext_.fetch<CatalogPart>(
           FetchRequest(CatalogPart::entityName(),
                        Predicate::fromFormat(QStringLiteral("partNumber IN %@"), {QVariant(partNumbers)})))) {
    if (const auto number = part->partNumber(); number && !rows.parts.contains(*number))
      rows.parts.insert(*number, part);
  }
  for (const auto& color : viewContext_.fetch<CatalogColor>(FetchRequest(
           CatalogColor::entityName(), Predicate::fromFormat(QStringLiteral("colorID IN %@"), {QVariant(colorIDs)})))) {
    if (!rows.colors.contains(color->colorID())) rows.colors.insert(color->colorID(), color);
  }
  for (const auto& line : viewContext_.fetch<CatalogSetPart>(FetchRequest(
           CatalogSetPart::entityName(),
           Predicate::fromFormat(QStringLiteral("catalogSet == %@ AND isSpare == NO"), {QVariant(set.objectID())})))) {
    const auto part = line->catalogPart();
    const auto color = line->catalogColor();
    if (!part || !part->partNumber() || !color) continue;
    const QString key = partLineKey(*part->partNumber(), color->colorID());
    if (!rows.setLines.contains(key)) rows.setLines.insert(key, line);
  }
  return rows;
}

std::shared_ptr<CatalogPart> PartsChecklistViewModel::storedCatalogPart(const QString& partNumber) const {
  if (bulkRows_) return bulkRows_->parts.value(partNumber);
  const auto found = viewContext_.fetch<CatalogPart>(FetchRequest(
      CatalogPart::entityName(), Predicate::fromFormat(QStringLiteral("partNumber == %@"), {partNumber}), {}, 1));
  return found.isEmpty() ? nullptr : found.first();
}

std::shared_ptr<CatalogColor> PartsChecklistViewModel::storedCatalogColor(int colorID) const {
  if (bulkRows_) return bulkRows_->colors.value(colorID);
  const auto found = viewContext_.fetch<CatalogColor>(FetchRequest(
      CatalogColor::entityName(), Predicate::fromFormat(QStringLiteral("colorID == %d"), {colorID}), {}, 1));
  return found.isEmpty() ? nullptr : found.first();
}

std::shared_ptr<CatalogPart> PartsChecklistViewModel::insertCatalogPart(const QString& partNumber,
                                                                        const QString& name) {
  const auto part = viewContext_.insert<CatalogPart>();
  part->setPartNumber(partNumber);
  part->setName(name);
  if (bulkRows_) bulkRows_->parts.insert(partNumber, part);
  return part;
}

std::shared_ptr<CatalogColor> PartsChecklistViewModel::insertCatalogColor(int colorID, const QString& name,
                                                                          const QString& hexCode) {
  const auto color = viewContext_.insert<CatalogColor>();
  color->setColorID(colorID);
  color->setName(name);
  color->setHexCode(hexCode);
  if (bulkRows_) bulkRows_->colors.insert(colorID, color);
  return color;
}

void PartsChecklistViewModel::save() {
  try {
    viewContext_.save();
  } catch (const ObjectStoreError& error) {
    qCCritical(AppLogger::persistence()) << "Checklist counts could not be saved:" << error.message();
    // What is shown must be what is stored: drop the unsaved counts and read the stored ones.
    viewContext_.rollback();
    loadEntries();
    emit saveFailed(localizedFormat(QStringLiteral("detail.parts.saveFailed.%@"), {error.message()}));
  }
}

bool PartsChecklistViewModel::refusedWithoutEntries() {
  if (entriesRead_) return false;
  reportReadFailure(QStringLiteral("the stored counts were not read"));
  return true;
}

void PartsChecklistViewModel::reportReadFailure(const QString& message) {
  qCCritical(AppLogger::persistence()) << "Checklist rows could not be read:" << message;
  emit readFailed(localizedFormat(QStringLiteral("detail.parts.readFailed.%@"), {message}));
}

void PartsChecklistViewModel::bumpRevision() {
  ++revision_;
  emit revisionChanged(revision_);
}

}  // namespace pellworth
