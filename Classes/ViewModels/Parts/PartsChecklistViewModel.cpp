/*
 * Builds the checklist of a set copy from the catalog inventory, joins it with the owned counts in
 * the object store and writes count changes back. Lines and counts meet through the line key in
 * PartLine::id, so both sides must form that key alike. load reads both through a worker context
 * and hands them over as items_ and counts_. Single steps save in the view context, while bulk
 * actions change a copy of the counts in a worker context and hand it back after a successful
 * save. Counting is refused unless the copy is owned, its entries were read and no bulk action is
 * running.
 */
#include "ViewModels/Parts/PartsChecklistViewModel.h"

#include "AppLogger.h"
#include "Concurrency/ServiceThreads.h"
#include "Localization.h"
#include "Model/BrickSet.h"
#include "Model/CatalogColor.h"
#include "Model/CatalogPart.h"
#include "Model/CatalogSet.h"
#include "Model/CatalogSetPart.h"
#include "Model/PartInventoryEntry.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/WorkerContext.h"
#include "ViewModels/Parts/CatalogPartLookups.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace pellworth {

namespace {

// Appends `item`, or adds its quantity to the line of the same key already there.
void appendMerging(QList<PartLine>& items, QHash<QString, qsizetype>& positions, PartLine item, qint64 quantity) {
  // The caller must have set item.id to its final key before this call. When lines merge, the
  // first one's name, colour and category stay and the quantity alone grows.
  const auto found = positions.constFind(item.id);
  if (found != positions.cend()) {
    PartLine& existing = items[*found];
    // The sum is formed in 64 bits because two 32-bit quantities can exceed the field:
    // 2,000,000,000 twice is 4,000,000,000, which clampedQuantity receives whole.
    existing.quantity = clampedQuantity(qint64(existing.quantity) + quantity);
    return;
  }
  // Replaces the quantity the item came with, since a minifigure's line is counted once per figure
  // in the set.
  item.quantity = clampedQuantity(quantity);
  // The size before the append is the index the item is about to get, so these two lines must keep
  // their order.
  positions.insert(item.id, items.size());
  items.append(std::move(item));
}

using StoredCount = PartsChecklistViewModel::StoredCount;

// The stored counts of the copy by line key. Throws ObjectStoreError when a read fails.
QHash<QString, StoredCount> readCounts(ManagedObjectContext& context, const ObjectID& copyID) {
  QHash<QString, StoredCount> byKey;
  const QVariant copy(copyID);
  const auto entries = context.fetch<PartInventoryEntry>(
      FetchRequest(PartInventoryEntry::entityName(), Predicate::fromFormat(QStringLiteral("brickSet == %@"), {copy})));
  // The rows the entries hang on, fetched in three requests and held while the keys are built,
  // so that following an entry to its part and colour finds them in the context.
  QList<ObjectPtr> related;
  related += context.fetch(
      FetchRequest(CatalogSetPart::entityName(),
                   Predicate::fromFormat(QStringLiteral("ANY partInventoryEntries.brickSet == %@"), {copy})));
  related += context.fetch(FetchRequest(
      CatalogPart::entityName(),
      Predicate::fromFormat(QStringLiteral("ANY catalogSetParts.partInventoryEntries.brickSet == %@"), {copy})));
  related += context.fetch(FetchRequest(CatalogColor::entityName()));
  for (const auto& entry : entries) {
    // An entry without a key cannot be matched to a line and is left out. If two entries share a
    // key, the one read later replaces the earlier.
    if (const auto key = entryLineKey(*entry)) byKey.insert(*key, {entry->objectID(), entry->quantityOwned()});
  }
  return byKey;
}

// A failed read of the counts does not cost the lines: items is filled either way, and readError
// tells that counts must not be used.
struct LoadResult {
  QList<PartLine> items;
  QHash<QString, StoredCount> counts;
  std::optional<QString> readError;
};

// At most one of the two errors is set, and counts is filled only when neither is. An empty map
// next to an error therefore does not mean that nothing is owned.
struct BulkResult {
  QHash<QString, StoredCount> counts;  // after the action, when it was saved
  std::optional<QString> readError;
  std::optional<QString> saveError;
};

}  // namespace

// Finds the entries of one copy in one context, and makes those missing with the part, colour
// and inventory line they hang on. Every read comes before the first insert of a line, so a
// read that fails leaves nothing of that line behind.
class PartsChecklistViewModel::EntryWriter {
 public:
  // A null copy is accepted: it has no entries to fetch and no catalog set, so entry() makes
  // nothing for it.
  EntryWriter(ManagedObjectContext& context, std::shared_ptr<BrickSet> copy)
      : context_(context), copy_(std::move(copy)) {}

  // Fetches every row a bulk action over `items` may need, once for the whole action instead of
  // once per line; rows made during the action are added. Throws ObjectStoreError.
  void fetchRowsFor(const QList<PartLine>& items, const QHash<QString, StoredCount>& counts) {
    // Collected in a local and stored in rows_ at the very end, so a read that throws midway does
    // not leave a partial set that later lookups would take for complete.
    StoreRows rows;
    QVariantList partNumbers;
    QVariantList colorIDs;
    for (const auto& item : items) {
      // These lines never reach setLine: a counted line already has its entry, and a minifigure's
      // line gets one without an inventory line. Their parts and colours need not be fetched.
      if (counts.contains(item.id) || item.minifigName) continue;
      partNumbers.append(item.partNum);
      colorIDs.append(item.colorID);
    }
    if (copy_) {
      for (const auto& entry : context_.fetch<PartInventoryEntry>(
               FetchRequest(PartInventoryEntry::entityName(),
                            Predicate::fromFormat(QStringLiteral("brickSet == %@"), {QVariant(copy_->objectID())}))))
        rows.entries.insert(entry->objectID(), entry);
    }
    for (const auto& part : context_.fetch<CatalogPart>(
             FetchRequest(CatalogPart::entityName(),
                          Predicate::fromFormat(QStringLiteral("partNumber IN %@"), {QVariant(partNumbers)})))) {
      // Keeps the first row of a part number, should the store hold several; the colours and set
      // lines below do the same.
      if (const auto number = part->partNumber(); number && !rows.parts.contains(*number))
        rows.parts.insert(*number, part);
    }
    for (const auto& color : context_.fetch<CatalogColor>(
             FetchRequest(CatalogColor::entityName(),
                          Predicate::fromFormat(QStringLiteral("colorID IN %@"), {QVariant(colorIDs)})))) {
      if (!rows.colors.contains(color->colorID())) rows.colors.insert(color->colorID(), color);
    }
    if (const auto set = catalogSet()) {
      for (const auto& line : context_.fetch<CatalogSetPart>(FetchRequest(
               CatalogSetPart::entityName(), Predicate::fromFormat(QStringLiteral("catalogSet == %@ AND isSpare == NO"),
                                                                   {QVariant(set->objectID())})))) {
        const auto part = line->catalogPart();
        const auto color = line->catalogColor();
        // A line that lacks its part, part number or colour has no key and cannot be looked up, so
        // it is passed over.
        if (!part || !part->partNumber() || !color) continue;
        // setLine later looks these up by PartLine::id, so partLineKey has to give the same text
        // as the id of the set's own lines.
        const QString key = partLineKey(*part->partNumber(), color->colorID());
        if (!rows.setLines.contains(key)) rows.setLines.insert(key, line);
      }
    }
    rows_ = std::move(rows);
  }

  // The stored entry of a count. Throws ObjectStoreError when it cannot be read.
  std::shared_ptr<PartInventoryEntry> storedEntry(const StoredCount& stored) {
    // An entry that is not among the held rows is still asked of the context, so a miss here costs
    // a read but is no error.
    if (rows_) {
      if (const auto entry = rows_->entries.value(stored.entry)) return entry;
    }
    // The cast is unchecked and relies on StoredCount::entry naming a PartInventoryEntry, which is
    // what the counting methods and readCounts put there.
    return std::static_pointer_cast<PartInventoryEntry>(context_.existingObject(stored.entry));
  }

  void remove(const PartInventoryEntry& entry) { context_.deleteObject(&entry); }

  // The line's entry, made when missing (nothing is saved here). Null when the copy has no
  // catalog set and the line has no entry yet. Throws ObjectStoreError when a read fails.
  std::shared_ptr<PartInventoryEntry> entry(const PartLine& item, const QHash<QString, StoredCount>& counts) {
    // Comes before the catalog set is asked for, so lines that already have an entry can still be
    // counted when the copy has lost its set.
    if (const auto stored = counts.constFind(item.id); stored != counts.cend()) return storedEntry(*stored);
    const std::shared_ptr<CatalogSet> set = catalogSet();
    if (!set) {
      qCCritical(AppLogger::persistence()) << "BrickSet has no catalogSet — cannot create inventory entry";
      return nullptr;
    }
    // A figure's line has no inventory line of the set: its count is found again by its own key.
    const std::shared_ptr<CatalogSetPart> line = item.minifigName ? nullptr : setLine(*set, item);
    const auto entry = context_.insert<PartInventoryEntry>();
    entry->setQuantityOwned(0);
    entry->setBrickSet(copy_.get());
    // One of the two links must be set, because a later load finds the entry's key through it. An
    // entry with an inventory line is traced to part and colour; one without carries the line key
    // itself.
    if (line) {
      entry->setCatalogSetPart(line.get());
    } else {
      entry->setLineKey(item.id);
    }
    return entry;
  }

 private:
  // Rows found or made during one bulk action. Once it exists it is taken as complete: what it
  // lacks is treated as absent from the store and is not fetched.
  struct StoreRows {
    QHash<ObjectID, std::shared_ptr<PartInventoryEntry>> entries;
    QHash<QString, std::shared_ptr<CatalogPart>> parts;
    QHash<int, std::shared_ptr<CatalogColor>> colors;
    QHash<QString, std::shared_ptr<CatalogSetPart>> setLines;  // by line key
  };

  std::shared_ptr<CatalogSet> catalogSet() {
    // The flag tells "not asked yet" from "asked, and there is none", so a copy without a set is
    // not asked again for every line.
    if (!setRead_) {
      set_ = copy_ ? copy_->catalogSet() : nullptr;
      setRead_ = true;
    }
    return set_;
  }

  std::shared_ptr<CatalogSetPart> setLine(const CatalogSet& set, const PartLine& item) {
    // Both lookups happen before anything is inserted, because in a single step they are store
    // reads that may throw.
    std::shared_ptr<CatalogPart> part = storedPart(item.partNum);
    std::shared_ptr<CatalogColor> color = storedColor(item.colorID);
    std::shared_ptr<CatalogSetPart> line;
    if (rows_) {
      // Without held rows a search makes sense only when part and colour are both stored; if
      // either is missing, no line can refer to it and a new one is made.
      line = rows_->setLines.value(item.id);
    } else if (part && color) {
      // The set's regular line: a spare line of the same part and colour is another line.
      const auto found = context_.fetch<CatalogSetPart>(FetchRequest(
          CatalogSetPart::entityName(),
          Predicate::fromFormat(
              QStringLiteral("catalogSet == %@ AND catalogPart == %@ AND catalogColor == %@ AND isSpare == NO"),
              {QVariant(set.objectID()), QVariant(part->objectID()), QVariant(color->objectID())}),
          {}, 1));
      if (!found.isEmpty()) line = found.first();
    }
    // A stored line is returned untouched; its quantity is not brought in step with the item's.
    if (line) return line;
    if (!part) {
      part = context_.insert<CatalogPart>();
      part->setPartNumber(item.partNum);
      part->setName(item.partName);
      // Remembered so that the next line of the same part reuses it. With one new part in red and
      // in blue, the red line makes the part and the blue line finds it here; otherwise the part
      // would be inserted twice.
      if (rows_) rows_->parts.insert(item.partNum, part);
    }
    if (!color) {
      color = context_.insert<CatalogColor>();
      color->setColorID(item.colorID);
      color->setName(item.colorName);
      color->setHexCode(item.colorHex);
      if (rows_) rows_->colors.insert(item.colorID, color);
    }
    line = context_.insert<CatalogSetPart>();
    line->setCatalogSet(&set);
    line->setCatalogPart(part.get());
    line->setCatalogColor(color.get());
    // This is the quantity the set requires, not the owned count, which lives on the entry.
    line->setQuantity(item.quantity);
    line->setIsSpare(false);
    if (rows_) rows_->setLines.insert(item.id, line);
    return line;
  }

  std::shared_ptr<CatalogPart> storedPart(const QString& partNumber) {
    if (rows_) return rows_->parts.value(partNumber);
    const auto found = context_.fetch<CatalogPart>(FetchRequest(
        CatalogPart::entityName(), Predicate::fromFormat(QStringLiteral("partNumber == %@"), {partNumber}), {}, 1));
    return found.isEmpty() ? nullptr : found.first();
  }

  std::shared_ptr<CatalogColor> storedColor(int colorID) {
    if (rows_) return rows_->colors.value(colorID);
    const auto found = context_.fetch<CatalogColor>(FetchRequest(
        CatalogColor::entityName(), Predicate::fromFormat(QStringLiteral("colorID == %d"), {colorID}), {}, 1));
    return found.isEmpty() ? nullptr : found.first();
  }

  ManagedObjectContext& context_;
  std::shared_ptr<BrickSet> copy_;
  std::shared_ptr<CatalogSet> set_;
  bool setRead_ = false;
  // Absent until fetchRowsFor has run. Single steps leave it so, and the lookups then fetch one
  // row at a time.
  std::optional<StoreRows> rows_;
};

// The view context is held by reference and must outlive this object. The state is read once here
// because followCopy hears only of later changes.
PartsChecklistViewModel::PartsChecklistViewModel(std::shared_ptr<BrickSet> brickSet, ManagedObjectContext& viewContext,
                                                 CatalogSource catalog, QObject* parent)
    : QObject(parent), brickSet_(std::move(brickSet)), viewContext_(viewContext), catalog_(std::move(catalog)) {
  if (brickSet_ && brickSet_->isTrashed()) copyState_ = CopyState::trashed;
  connect(&viewContext_, &ManagedObjectContext::objectsDidChange, this, &PartsChecklistViewModel::followCopy);
}

void PartsChecklistViewModel::followCopy(const ObjectChanges& changes) {
  // A deleted copy never comes back to another state, so later changes are ignored.
  if (!brickSet_ || copyState_ == CopyState::gone) return;
  const ObjectID copy = brickSet_->objectID();
  CopyState state = copyState_;
  // Deletion is tested before update, so a copy listed in both counts as gone and is not asked
  // whether it is trashed.
  if (changes.deleted.contains(copy)) {
    state = CopyState::gone;
  } else if (changes.updated.contains(copy)) {
    state = brickSet_->isTrashed() ? CopyState::trashed : CopyState::owned;
  }
  if (state == copyState_) return;
  copyState_ = state;
  // The store deleted the copy's entries with it.
  if (state == CopyState::gone) counts_.clear();
  emit copyStateChanged();
  bumpRevision();
}

PartsChecklistViewModel::~PartsChecklistViewModel() = default;

// ---- loading ----

void PartsChecklistViewModel::load() {
  // Numbers this load. The delayed end below compares it with the current number, so an older load
  // cannot switch off the loading state of a newer one.
  const quint64 generation = ++loadGeneration_;
  setLoading(true);
  const std::shared_ptr<RebrickableCatalog> catalog = catalog_ ? catalog_() : nullptr;
  const std::shared_ptr<CatalogSet> catalogSet = brickSet_ ? brickSet_->catalogSet() : nullptr;
  const std::optional<QString> setNumber = catalogSet ? catalogSet->setNumber() : std::nullopt;
  // With nothing to query, an earlier load is superseded and loaded is still emitted, so whoever
  // waits for the end gets one. Lines and counts already held stay as they are.
  if (!catalog || !setNumber) {
    catalogLoad_.supersede();
    setLoading(false);
    emit loaded();
    return;
  }
  // The work captures the catalog pointer, set number and object id by value. It must not touch
  // brickSet_, which belongs to the view context; the worker finds the entries through the id.
  catalogLoad_.run(
      withWorkerContext(viewContext_,
                        [catalog, number = *setNumber, copyID = brickSet_->objectID()](ManagedObjectContext& reader) {
                          LoadResult result;
                          result.items = buildItems(*catalog, number);
                          PartLines::assignSortRanks(result.items);
                          // Caught here and carried in the result, so that a store failure still
                          // lets the catalog lines through.
                          try {
                            result.counts = readCounts(reader, copyID);
                          } catch (const ObjectStoreError& error) {
                            result.readError = error.message();
                          }
                          return result;
                        }),
      [this, generation](LoadResult result) {
        items_ = std::move(result.items);
        emit itemsChanged();
        if (result.readError) {
          // Keep what is held, and count nothing until a load reads the entries: an empty or
          // partial map here would let a step make a second entry for a line whose stored one it
          // never read.
          entriesRead_ = false;
          reportReadFailure(*result.readError);
        } else {
          counts_ = std::move(result.counts);
          entriesRead_ = true;
        }
        // A window takes the lines in this turn of the event loop and arranges them (filters,
        // groups, chips) when the load ends, in the next: neither turn holds the main thread
        // for both. A load started meanwhile keeps its own end.
        postToMainThread(this, [this, generation] {
          if (generation != loadGeneration_) return;
          setLoading(false);
          emit loaded();
        });
      });
}

// The set's own lines come first, then those of its minifigures, and that order is what stable
// sorts fall back on. Spare lines are skipped in both, so they never count towards completion.
QList<PartLine> PartsChecklistViewModel::buildItems(const RebrickableCatalog& catalog, const QString& setNumber) {
  CatalogPartLookups lookups(catalog);
  QList<PartLine> items;
  QHash<QString, qsizetype> positions;
  for (const auto& line : catalog.inventoryParts(setNumber)) {
    if (line.isSpare) continue;
    appendMerging(items, positions, catalogLine(lookups, line), line.quantity);
  }
  for (const auto& figure : catalog.inventoryMinifigs(setNumber)) {
    const auto minifig = catalog.minifig(figure.figNum);
    // A figure the catalog does not describe is shown by its number, which keeps minifigName set;
    // its presence is what marks a figure's line elsewhere.
    const QString name = minifig ? minifig->name : figure.figNum;
    for (const auto& line : catalog.inventoryParts(figure.figNum)) {
      if (line.isSpare) continue;
      PartLine item = catalogLine(lookups, line);
      // The prefix keeps a figure's part apart from the same part loose in the set or in another
      // figure, so each is counted separately. It must be in place before appendMerging, which
      // merges by id.
      item.id = figure.figNum + u':' + item.id;
      item.minifigName = name;
      // Multiplied in 64 bits: 2 of a part in a figure that the set holds 3 times makes 6, and
      // large factors do not overflow before the clamp.
      appendMerging(items, positions, std::move(item), qint64(line.quantity) * qint64(figure.quantity));
    }
  }
  return items;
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

void PartsChecklistViewModel::setSelections(PartLines::Selections selections) {
  // Both selections change together with one signal, so a listener never sees a new colour choice
  // beside categories that were due to be dropped. An equal selection emits nothing.
  if (selections == this->selections()) return;
  selectedColors_ = std::move(selections.colors);
  selectedCategories_ = std::move(selections.categories);
  emit viewSettingsChanged();
}

// ---- derived values ----

qint32 PartsChecklistViewModel::quantityOwned(const PartLine& item) const {
  const auto stored = counts_.constFind(item.id);
  // No stored entry reads as 0 owned. decrement relies on this when it deletes an entry instead of
  // storing a zero.
  return stored == counts_.cend() ? 0 : stored->quantityOwned;
}

QList<PartsChecklistViewModel::ColorInfo> PartsChecklistViewModel::availableColors() const {
  return PartLines::colorFacet(items_, selectedCategories_);
}

QStringList PartsChecklistViewModel::availableCategories() const {
  return PartLines::categoryFacet(items_, selectedColors_);
}

// Works with positions into items_ instead of copied lines, so the result holds only until items_
// is next replaced.
QList<qsizetype> PartsChecklistViewModel::filteredPositions() const {
  // Lower-cased once for all rows, as matchesSearch expects. It is not trimmed: a typed blank has
  // to occur in the row too.
  const QString needle = searchText_.toLower();
  QList<qsizetype> shown;
  shown.reserve(items_.size());
  for (qsizetype at = 0; at < items_.size(); ++at) {
    const PartLine& item = items_[at];
    if (filterMode_ == FilterMode::incomplete && isComplete(item)) continue;
    if (filterMode_ == FilterMode::complete && !isComplete(item)) continue;
    if (!isSelected(item)) continue;
    if (!needle.isEmpty() && !PartLines::matchesSearch(item, needle)) continue;
    shown.append(at);
  }
  // Positions were added in ascending order and the sorts are stable, so lines with equal keys
  // keep their inventory order.
  sortRows(
      shown, [this](qsizetype at) -> const PartLine& { return items_[at]; }, sortBy_,
      [this](const PartLine& line) { return quantityOwned(line); });
  return shown;
}

QList<PartLine> PartsChecklistViewModel::filteredItems() const {
  QList<PartLine> shown;
  for (const qsizetype at : filteredPositions()) shown.append(items_[at]);
  return shown;
}

// Walks all lines without regard to filters or search. The four getters below each call it anew,
// so a caller that needs several values does better to keep one Completion.
PartsChecklistViewModel::Completion PartsChecklistViewModel::completion() const {
  Completion result;
  for (const auto& item : items_) result.addLine(quantityOwned(item), item.quantity);
  return result;
}

qint64 PartsChecklistViewModel::totalRequired() const { return completion().required; }

qint64 PartsChecklistViewModel::totalOwned() const { return completion().owned; }

int PartsChecklistViewModel::completeItemCount() const { return completion().completeLines; }

double PartsChecklistViewModel::completionFraction() const { return completion().fraction(); }

void PartsChecklistViewModel::toggleColor(int colorID) {
  // The helper returns both selections already pruned against items_, so the stored pair needs no
  // second pass.
  setSelections(PartLines::toggledColor(items_, selections(), colorID));
}

void PartsChecklistViewModel::selectOnlyColor(int colorID) {
  setSelections(PartLines::onlyColor(items_, selections(), colorID));
}

void PartsChecklistViewModel::toggleCategory(const QString& category) {
  setSelections(PartLines::toggledCategory(items_, selections(), category));
}

void PartsChecklistViewModel::selectOnlyCategory(const QString& category) {
  setSelections(PartLines::onlyCategory(items_, selections(), category));
}

void PartsChecklistViewModel::clearFilters() { setSelections({}); }

// ---- sorting ----

template <typename Rows, typename Item, typename Owned>
void PartsChecklistViewModel::sortRows(Rows& rows, Item item, SortMode sortBy, Owned owned) {
  switch (sortBy) {
    case SortMode::name: PartLines::sortByName(rows, item); break;
    case SortMode::quantity: PartLines::sortByQuantity(rows, item); break;
    case SortMode::partNumber: PartLines::sortByPartNumber(rows, item); break;
    case SortMode::completion: {
      auto completion = [&owned](const PartLine& line) {
        // A required quantity below 1 counts as 0.0, which avoids dividing by zero and sorts such
        // lines among those not begun.
        return line.quantity >= 1 ? double(owned(line)) / double(line.quantity) : 0.0;
      };
      // Ascending, so the least complete lines come first: 1 of 4 (0.25) stands before 1 of 2
      // (0.5).
      std::stable_sort(rows.begin(), rows.end(),
                       [&](const auto& a, const auto& b) { return completion(item(a)) < completion(item(b)); });
      break;
    }
  }
}

bool PartsChecklistViewModel::isSelected(const PartLine& item) const {
  return PartLines::isSelected(item, selections());
}

PartsChecklistViewModel::MissingLines PartsChecklistViewModel::missingLinesForPrint() const {
  MissingLines missing;
  // The sort mode and owned counts are copied along with the lines, so ordered() can sort later
  // without reaching back into the view model.
  missing.sortBy = sortBy_;
  for (const auto& item : items_) {
    const qint32 owned = quantityOwned(item);
    // Follows the chips but not the search text or the completeness filter. A line with 3 of 5
    // owned is taken; one with 5 of 5 is not.
    if (owned >= item.quantity || !isSelected(item)) continue;
    missing.lines.append(item);
    missing.owned.insert(item.id, owned);
  }
  return missing;
}

// Callable on an expiring object only, because it moves the lines out; the object is spent
// afterwards.
QList<PartLine> PartsChecklistViewModel::MissingLines::ordered() && {
  sortRows(lines, std::identity(), sortBy, [this](const PartLine& line) { return owned.value(line.id); });
  return std::move(lines);
}

bool PartsChecklistViewModel::hasMissingItemsForPrint() const {
  // Has to stay the same test as in missingLinesForPrint, or printing would be offered for an
  // empty list. It stops at the first match and copies nothing.
  return std::any_of(items_.cbegin(), items_.cend(),
                     [this](const PartLine& item) { return quantityOwned(item) < item.quantity && isSelected(item); });
}

// ---- counting ----

void PartsChecklistViewModel::increment(const PartLine& item) {
  if (refusesCounting()) return;
  const qint32 owned = quantityOwned(item);
  // The owned count never steps past the required quantity, which also keeps owned + 1 within 32
  // bits.
  if (owned >= item.quantity) return;
  std::shared_ptr<PartInventoryEntry> entry;
  try {
    entry = EntryWriter(viewContext_, brickSet_).entry(item, counts_);
  } catch (const ObjectStoreError& error) {
    reportReadFailure(error.message());
    return;
  }
  if (!entry) return;
  entry->setQuantityOwned(owned + 1);
  // The held count changes only once the store has accepted it. After a refused save, save() has
  // already tried to read the counts back, and the revision below is raised in either case so that
  // views redraw.
  if (save()) counts_.insert(item.id, {entry->objectID(), owned + 1});
  bumpRevision();
}

void PartsChecklistViewModel::decrement(const PartLine& item) {
  if (refusesCounting()) return;
  const auto stored = counts_.constFind(item.id);
  if (stored == counts_.cend() || stored->quantityOwned < 1) return;
  // Copied out because `stored` points into counts_, which save() may replace as a whole when the
  // store refuses.
  const qint32 owned = stored->quantityOwned;
  std::shared_ptr<PartInventoryEntry> entry;
  try {
    entry = EntryWriter(viewContext_, brickSet_).storedEntry(*stored);
  } catch (const ObjectStoreError& error) {
    reportReadFailure(error.message());
    return;
  }
  // Taking away the last piece deletes the entry; from 3 the entry stays and holds 2. The same
  // test after the save keeps counts_ in step with what was stored.
  if (owned == 1) {
    viewContext_.deleteObject(entry.get());
  } else {
    entry->setQuantityOwned(owned - 1);
  }
  if (save()) {
    if (owned == 1) {
      counts_.remove(item.id);
    } else {
      counts_.insert(item.id, {entry->objectID(), owned - 1});
    }
  }
  bumpRevision();
}

void PartsChecklistViewModel::markAllComplete() {
  if (refusesCounting()) return;
  // Takes its own copy of the lines because it runs in a worker context, while a load may replace
  // items_.
  startBulkAction([items = items_](EntryWriter& writer, QHash<QString, StoredCount>& counts) {
    writer.fetchRowsFor(items, counts);
    // Every row a line may hang on is now held: the loop reads nothing more from the store.
    for (const auto& item : items) {
      // A line that requires nothing and has no entry is skipped. If it does have one, the entry
      // is set to the required quantity like the others.
      if (item.quantity < 1 && !counts.contains(item.id)) continue;  // complete without a record
      const auto entry = writer.entry(item, counts);
      // Null means the copy has no catalog set. The loop goes on, since other lines may have
      // stored entries that can still be completed.
      if (!entry) continue;
      entry->setQuantityOwned(item.quantity);
      counts.insert(item.id, {entry->objectID(), item.quantity});
    }
  });
}

void PartsChecklistViewModel::resetAll() {
  if (refusesCounting()) return;
  startBulkAction([](EntryWriter& writer, QHash<QString, StoredCount>& counts) {
    // No lines are passed because nothing will be created; what matters is that the copy's entries
    // are fetched together.
    writer.fetchRowsFor({}, counts);
    QList<std::shared_ptr<PartInventoryEntry>> entries;
    for (const auto& stored : std::as_const(counts)) entries.append(writer.storedEntry(stored));
    // Deleted once every read has succeeded.
    for (const auto& entry : entries) writer.remove(*entry);
    // This is the worker's copy of the counts. It replaces counts_ only after the save, so a
    // refused reset leaves the shown numbers alone.
    counts.clear();
  });
}

void PartsChecklistViewModel::startBulkAction(BulkChange change) {
  // The view context takes the save by merging.
  const ObjectID copyID = brickSet_ ? brickSet_->objectID() : ObjectID();
  // Set before the work starts, so that no step changes counts_ meanwhile: the result replaces the
  // whole map and would lose it.
  isSaving_ = true;
  runInBackground(
      this,
      withWorkerContext(viewContext_,
                        [copyID, counts = counts_, change = std::move(change)](ManagedObjectContext& worker) mutable {
                          BulkResult result;
                          try {
                            const auto copy = copyID.isNull()
                                                  ? nullptr
                                                  : std::static_pointer_cast<BrickSet>(worker.existingObject(copyID));
                            EntryWriter writer(worker, copy);
                            change(writer, counts);
                          } catch (const ObjectStoreError& error) {
                            result.readError = error.message();
                            // Returns before the save, so changes made in the worker ahead of the
                            // failed read are never written.
                            return result;
                          }
                          try {
                            worker.save();
                          } catch (const ObjectStoreError& error) {
                            result.saveError = error.message();
                            return result;
                          }
                          result.counts = std::move(counts);
                          return result;
                        }),
      [this](BulkResult result) {
        // Cleared before the outcome is looked at, so counting is possible again after a failure
        // as well.
        isSaving_ = false;
        if (result.readError) {
          reportReadFailure(*result.readError);
          // Nothing was stored or shown differently, so the revision stays.
          return;
        }
        // A refused save left the store and the counts held here as they were.
        if (result.saveError) {
          reportSaveFailure(*result.saveError);
        } else {
          counts_ = std::move(result.counts);
        }
        bumpRevision();
      });
}

// Returns whether the view context's changes were stored. The caller updates counts_ on true; on
// false its pending changes are gone and it must not apply them to the map.
bool PartsChecklistViewModel::save() {
  try {
    viewContext_.save();
    return true;
  } catch (const ObjectStoreError& error) {
    // What is shown must be what is stored: drop the unsaved counts and read the stored ones.
    viewContext_.rollback();
    // This read can fail too. counts_ then keeps its former values, and clearing entriesRead_
    // blocks counting until a load reads the entries again. Both failures are reported.
    try {
      counts_ = readCounts(viewContext_, brickSet_->objectID());
    } catch (const ObjectStoreError& readError) {
      entriesRead_ = false;
      reportReadFailure(readError.message());
    }
    reportSaveFailure(error.message());
    return false;
  }
}

void PartsChecklistViewModel::reportSaveFailure(const QString& message) {
  qCCritical(AppLogger::persistence()) << "Checklist counts could not be saved:" << message;
  emit saveFailed(localizedFormat(QStringLiteral("detail.parts.saveFailed.%@"), {message}));
}

bool PartsChecklistViewModel::refusesCounting() {
  // The order matters: refusedWithoutEntries reports a failure when it refuses, so it comes last.
  // A running bulk action or a copy that is not owned refuses silently.
  return isSaving_ || copyState_ != CopyState::owned || refusedWithoutEntries();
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
  // Changed counts are announced through this number; itemsChanged stands for new lines.
  ++revision_;
  emit revisionChanged(revision_);
}

}  // namespace pellworth
