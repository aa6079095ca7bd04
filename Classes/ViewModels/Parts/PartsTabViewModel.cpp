/*
 * Holds the part rows of one set and derives from them the lists and piece counts that a view
 * shows. A load builds the inventory from the catalog, ranks the rows for sorting and numbers
 * them, so that a row's position is its index in allRows_. Search, grouping, sorting and selection
 * setters then change one setting and go through publish(), which drops the cached result and
 * signals. The next reader calls shown(), which filters and sorts again and keeps the result until
 * the following publish(). The lists of the set's own rows are passed around as positions, while
 * figure groups carry copies of their rows.
 */
#include "ViewModels/Parts/PartsTabViewModel.h"

#include "ViewModels/Parts/CatalogPartLookups.h"

#include <algorithm>
#include <limits>

namespace pellworth {

namespace {


// The prefix keeps the ids of the same part apart when it occurs both in the set and in a figure;
// the set's own lines pass an empty one and keep their id.
PartLine partRow(CatalogPartLookups& lookups, const RebrickableCatalog::CatalogInventoryPartResult& line,
                const QString& idPrefix) {
  PartLine row = catalogLine(lookups, line);
  row.id.prepend(idPrefix);
  row.isSpare = line.isSpare;
  return row;
}

}  // namespace

// Construction starts no load. The first one needs loadParts(), because setSetNum() returns early
// for the number given here.
PartsTabViewModel::PartsTabViewModel(QString setNum, CatalogSource catalog, QObject* parent)
    : QObject(parent), setNum_(std::move(setNum)), catalog_(std::move(catalog)) {}

// ---- loading ----

void PartsTabViewModel::setSetNum(const QString& setNum) {
  if (setNum == setNum_) return;
  setNum_ = setNum;
  loadParts();
}

void PartsTabViewModel::loadParts() {
  const std::shared_ptr<RebrickableCatalog> catalog = catalog_ ? catalog_() : nullptr;
  if (!catalog) {
    load_.supersede();
    isLoading_ = false;
    publish();
    return;
  }
  // The first function captures the catalog pointer and a copy of the set number but not `this`,
  // so it must stay free of member access; the members are replaced in the second one.
  load_.run(
      [catalog, number = setNum_] {
        Inventory inventory = buildInventory(*catalog, number);
        // The sort keys are computed once over every row of the inventory.
        QList<PartLine> all = inventory.parts;
        for (const auto& group : inventory.minifigGroups) all.append(group.parts);
        PartLines::assignSortRanks(all);
        // Ranks were assigned on the joined copy, so each row is copied back from it in the order
        // it was joined. The position is set after the copy, which would overwrite it. With 3 set
        // rows and figures of 2 and 1 rows, the figures' rows get positions 3, 4 and 5.
        qsizetype at = 0;
        const auto take = [&](PartLine& row) {
          row = all[at];
          row.position = at++;
        };
        for (auto& row : inventory.parts) take(row);
        for (auto& group : inventory.minifigGroups) {
          for (auto& row : group.parts) take(row);
        }
        return inventory;
      },
      [this](Inventory inventory) {
        parts_ = std::move(inventory.parts);
        minifigGroups_ = std::move(inventory.minifigGroups);
        // Must join the rows in the order they were numbered, set rows first, or
        // allRows_[row.position] would give another row.
        allRows_ = parts_;
        for (const auto& group : minifigGroups_) allRows_.append(group.parts);
        isLoading_ = false;
        emit inventoryChanged();
        publish();
      });
}

PartsTabViewModel::Inventory PartsTabViewModel::buildInventory(const RebrickableCatalog& catalog,
                                                               const QString& setNum) {
  CatalogPartLookups lookups(catalog);
  Inventory inventory;
  for (const auto& line : catalog.inventoryParts(setNum)) inventory.parts.append(partRow(lookups, line, {}));
  for (const auto& figure : catalog.inventoryMinifigs(setNum)) {
    MinifigGroup group;
    for (const auto& line : catalog.inventoryParts(figure.figNum)) {
      PartLine row = partRow(lookups, line, figure.figNum + u':');
      // A figure's spares come with the set, not with each figure: they join the set's spares, so
      // a figure counts the same pieces here as in the checklist.
      if (row.isSpare) {
        // The product is taken in 64 bits and capped before it is narrowed, so a large count
        // cannot wrap to a negative one. One spare in a figure that comes 3 times gives 3.
        row.quantity =
            qint32(std::min<qint64>(qint64(line.quantity) * figure.quantity, std::numeric_limits<qint32>::max()));
        inventory.parts.append(std::move(row));
      } else {
        group.parts.append(std::move(row));
      }
    }
    // This also drops a figure whose lines are all spares; those have already joined the set's
    // rows above.
    if (group.parts.isEmpty()) continue;  // a figure without parts is left out
    const auto minifig = catalog.minifig(figure.figNum);
    group.id = figure.figNum;
    group.figNum = figure.figNum;
    // A figure the catalog has no entry for is shown under its number and without an image.
    group.name = minifig ? minifig->name : figure.figNum;
    group.quantity = figure.quantity;
    group.imgURL = minifig ? minifig->imgURL : std::nullopt;
    inventory.minifigGroups.append(std::move(group));
  }
  return inventory;
}

// ---- state ----

void PartsTabViewModel::setSearchText(const QString& text) {
  if (searchText_ == text) return;
  searchText_ = text;
  publish();
}

void PartsTabViewModel::setGroupBy(GroupMode mode) {
  if (groupBy_ == mode) return;
  groupBy_ = mode;
  // Grouping by colour does not offer the colour sort, so that choice falls back to name. groupBy_
  // has to be set first, as availableSortModes() reads it.
  if (!availableSortModes().contains(sortBy_)) sortBy_ = SortMode::name;
  publish();
}

void PartsTabViewModel::setSortBy(SortMode mode) {
  if (sortBy_ == mode) return;
  sortBy_ = mode;
  publish();
}

// Both selections are replaced together and published once; an unchanged pair emits nothing.
void PartsTabViewModel::setSelections(PartLines::Selections selections) {
  if (selections == this->selections()) return;
  selectedColors_ = std::move(selections.colors);
  selectedCategories_ = std::move(selections.categories);
  publish();
}

void PartsTabViewModel::toggleColor(int colorID) {
  setSelections(PartLines::toggledColor(allRows_, selections(), colorID));
}

void PartsTabViewModel::selectOnlyColor(int colorID) {
  setSelections(PartLines::onlyColor(allRows_, selections(), colorID));
}

void PartsTabViewModel::clearColorSelection() { setSelections({{}, selectedCategories_}); }

void PartsTabViewModel::toggleCategory(const QString& category) {
  setSelections(PartLines::toggledCategory(allRows_, selections(), category));
}

void PartsTabViewModel::selectOnlyCategory(const QString& category) {
  setSelections(PartLines::onlyCategory(allRows_, selections(), category));
}

void PartsTabViewModel::clearCategorySelection() { setSelections({selectedColors_, {}}); }

void PartsTabViewModel::publish() {
  // The cache goes before the signal, so that a slot reading the lists from changed() gets them
  // computed with the new settings.
  shown_.reset();
  emit changed();
}

// ---- derived lists ----

const PartsTabViewModel::Shown& PartsTabViewModel::shown() const {
  if (shown_) return *shown_;
  const QString needle = searchText_.toLower();
  QList<qsizetype> kept;
  kept.reserve(parts_.size());
  for (const auto& row : parts_) {
    if (passes(row, needle)) kept.append(row.position);
  }
  sort(kept, [this](qsizetype at) -> const PartLine& { return allRows_[at]; });
  Shown shown;
  // Splitting after the sort keeps both lists in the chosen order.
  for (const qsizetype at : kept) (allRows_[at].isSpare ? shown.spares : shown.regular).append(at);
  shown.minifigGroups = filteredMinifigGroupsNow();
  return shown_.emplace(std::move(shown));
}

bool PartsTabViewModel::passes(const PartLine& row, const QString& needle) const {
  return PartLines::isSelected(row, selections()) && (needle.isEmpty() || PartLines::matchesSearch(row, needle));
}

// Works on rows as well as on positions; `row` maps an element to its PartLine.
template <typename Rows, typename Row>
void PartsTabViewModel::sort(Rows& rows, Row row) const {
  switch (sortBy_) {
    case SortMode::name: PartLines::sortByName(rows, row); break;
    case SortMode::color: PartLines::sortByColorThenName(rows, row); break;
    case SortMode::quantity: PartLines::sortByQuantity(rows, row); break;
    case SortMode::partNumber: PartLines::sortByPartNumber(rows, row); break;
  }
}

QList<PartLine> PartsTabViewModel::sortRows(QList<PartLine> rows) const {
  sort(rows);
  return rows;
}

QList<PartLine> PartsTabViewModel::rowsAt(const QList<qsizetype>& positions) const {
  QList<PartLine> rows;
  rows.reserve(positions.size());
  for (const qsizetype at : positions) rows.append(allRows_[at]);
  return rows;
}

QList<PartsTabViewModel::MinifigGroup> PartsTabViewModel::filteredMinifigGroups() const {
  return shown().minifigGroups;
}

QList<PartsTabViewModel::MinifigGroup> PartsTabViewModel::filteredMinifigGroupsNow() const {
  if (searchText_.isEmpty() && selectedColors_.isEmpty() && selectedCategories_.isEmpty()) return minifigGroups_;
  const QString needle = searchText_.toLower();
  QList<MinifigGroup> groups;
  for (const auto& group : minifigGroups_) {
    // A figure whose name matches the search keeps its rows without testing them against the text,
    // though the colour and category selections still apply. Rows stay in inventory order here,
    // since the sort mode is not used.
    const bool nameMatches = !needle.isEmpty() && group.name.toLower().contains(needle);
    QList<PartLine> kept;
    for (const auto& row : group.parts) {
      if (passes(row, nameMatches ? QString() : needle)) kept.append(row);
    }
    if (kept.isEmpty()) continue;
    MinifigGroup copy = group;
    copy.parts = std::move(kept);
    groups.append(std::move(copy));
  }
  return groups;
}

QList<std::pair<QString, QList<qsizetype>>> PartsTabViewModel::groupedRegularPositions() const {
  const QList<qsizetype>& positions = regularPositions();
  if (groupBy_ == GroupMode::none) return {{QString(), positions}};
  // The explicit reference return type avoids copying a string for each row.
  const auto key = [this](qsizetype at) -> const QString& {
    return groupBy_ == GroupMode::color ? allRows_[at].colorName : allRows_[at].category;
  };
  return PartLines::groupedPositions(positions, key, key);
}

QList<PartsTabViewModel::ColorInfo> PartsTabViewModel::availableColors() const {
  // The colour selection is not passed, so choosing a colour does not change which colours are
  // offered; categories below work the same way round.
  return PartLines::colorFacet(allRows_, selectedCategories_);
}

QStringList PartsTabViewModel::availableCategories() const {
  return PartLines::categoryFacet(allRows_, selectedColors_);
}

QList<PartsTabViewModel::SortMode> PartsTabViewModel::availableSortModes() const {
  if (groupBy_ == GroupMode::color) return {SortMode::name, SortMode::quantity, SortMode::partNumber};
  return {SortMode::name, SortMode::color, SortMode::quantity, SortMode::partNumber};
}

qint64 PartsTabViewModel::totalPieces() const {
  qint64 total = 0;
  for (const qsizetype at : regularPositions()) total += allRows_[at].quantity;
  return total;
}

qint64 PartsTabViewModel::sparePieces() const {
  qint64 total = 0;
  for (const qsizetype at : sparePositions()) total += allRows_[at].quantity;
  return total;
}

qint64 PartsTabViewModel::minifigPieces() const {
  qint64 total = 0;
  for (const auto& group : shown().minifigGroups) {
    qint64 perFigure = 0;
    for (const auto& row : group.parts) perFigure += row.quantity;
    // Group rows hold the pieces of one figure, so they are multiplied here: 4 pieces in a figure
    // that comes twice add 8. With filters set, just the kept rows count.
    total += group.quantity * perFigure;
  }
  return total;
}

}  // namespace pellworth
