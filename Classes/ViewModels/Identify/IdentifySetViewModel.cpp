/*
 * Holds what the user remembers of a set and turns it into a catalog query whose answer is
 * published through results_. Colour groups, part filters, their quantities and piece buckets
 * refresh by themselves; the years, the minifigure count and the sticker and animal answers only
 * emit criteriaChanged, so their caller must call refresh() afterwards. A query works on the copy
 * made by makeCriteria, never on the members, because the user can go on editing while it runs.
 */
#include "IdentifySetViewModel.h"

#include <algorithm>

namespace pellworth {

IdentifySetViewModel::IdentifySetViewModel(CatalogSource catalog, QObject* parent)
    : QObject(parent),
      results_(this, std::move(catalog),
               {[this] { emit candidateCountChanged(); }, [this] { emit candidatesChanged(); },
                [this] { emit loadingChanged(); }}) {}

void IdentifySetViewModel::setMinYear(std::optional<int> year) {
  if (assignIfChanged(minYear_, year)) emit criteriaChanged();
}

void IdentifySetViewModel::setMaxYear(std::optional<int> year) {
  if (assignIfChanged(maxYear_, year)) emit criteriaChanged();
}

void IdentifySetViewModel::setMinMinifigCount(std::optional<int> count) {
  if (assignIfChanged(minMinifigCount_, count)) emit criteriaChanged();
}

void IdentifySetViewModel::setStickers(IdentifyTriState value) {
  if (assignIfChanged(stickers_, value)) emit criteriaChanged();
}

void IdentifySetViewModel::setAnimals(IdentifyTriState value) {
  if (assignIfChanged(animals_, value)) emit criteriaChanged();
}

// Whether a picker is open is no criterion: it has its own signal, starts no query and is left
// alone by reset().
void IdentifySetViewModel::setShowingPartPicker(bool showing) {
  if (assignIfChanged(showingPartPicker_, showing)) emit pickersChanged();
}

void IdentifySetViewModel::setShowingMinifigPicker(bool showing) {
  if (assignIfChanged(showingMinifigPicker_, showing)) emit pickersChanged();
}

// The optionals are tested for holding a value, not for being non-zero, so a minifigure count of 0
// is an active criterion.
bool IdentifySetViewModel::hasActiveCriteria() const {
  return !selectedColorGroups_.isEmpty() || !partFilters_.isEmpty() || !selectedPieceBuckets_.isEmpty() || minYear_ ||
         maxYear_ || minMinifigCount_ || stickers_ != IdentifyTriState::dontKnow ||
         animals_ != IdentifyTriState::dontKnow;
}

void IdentifySetViewModel::toggleColorGroup(ColorGroup group) {
  if (!selectedColorGroups_.remove(group)) selectedColorGroups_.insert(group);
  emit criteriaChanged();
  refresh();
}

// Of the minifigure counts only a stored 0 is dropped here: a minimum of 2 stays, and an unset
// count does not compare equal to 0. A filter already listed changes nothing and starts no query.
void IdentifySetViewModel::addPartFilter(const IdentifyPartFilter& filter) {
  if (partFilters_.contains(filter)) return;
  partFilters_.append(filter);
  // A minifigure filter contradicts "sets without minifigures".
  if (filter.kind.isMinifig() && minMinifigCount_ == 0) minMinifigCount_.reset();
  emit criteriaChanged();
  refresh();
}

void IdentifySetViewModel::removePartFilter(const IdentifyPartFilter& filter) {
  if (partFilters_.removeAll(filter) > 0) emit criteriaChanged();
  // Runs even when no filter was removed, and then starts the query again for the same criteria.
  refresh();
}

void IdentifySetViewModel::setMinQuantity(int quantity, const IdentifyPartFilter& filter) {
  const qsizetype index = partFilters_.indexOf(filter);
  if (index < 0) return;
  // A request for 0 becomes 1 and one for 25 becomes 20. Stepping past either end therefore yields
  // the value already held, and the next line returns without a signal or a query.
  const int clamped = std::clamp(quantity, kMinFilterQuantity, kMaxFilterQuantity);
  if (!assignIfChanged(partFilters_[index].minQuantity, clamped)) return;
  emit criteriaChanged();
  refresh();
}

void IdentifySetViewModel::togglePieceBucket(IdentifyPieceBucket bucket) {
  // The signal depends on the whole set having changed; the refresh does not.
  if (assignIfChanged(selectedPieceBuckets_, toggled(selectedPieceBuckets_, bucket))) emit criteriaChanged();
  refresh();
}

void IdentifySetViewModel::reset() {
  selectedColorGroups_.clear();
  partFilters_.clear();
  selectedPieceBuckets_.clear();
  minYear_.reset();
  maxYear_.reset();
  minMinifigCount_.reset();
  stickers_ = IdentifyTriState::dontKnow;
  animals_ = IdentifyTriState::dontKnow;
  // Emitted after every criterion is back to its start, so listeners see hasActiveCriteria()
  // false. The results are then cleared directly, which also supersedes a running query.
  emit criteriaChanged();
  results_.clear();
}

void IdentifySetViewModel::refresh() {
  if (!hasActiveCriteria()) {
    // Without this branch an empty form would query the catalog with no restriction at all.
    results_.clear();
    return;
  }
  results_.start([criteria = makeCriteria()](const RebrickableCatalog& catalog, const CancellationToken& token) {
    return runQuery(catalog, criteria, token);
  });
}

IdentifySetViewModel::Results::Found IdentifySetViewModel::runQuery(const RebrickableCatalog& catalog,
                                                                    const IdentifyCriteria& criteria,
                                                                    const CancellationToken& token) {
  Results::Found found;
  // The count is not held to the grid's limit, so moreThanCount stays false: 250 matches give a
  // count of 250 beside at most 100 candidates. A count of 0, or a query cancelled meanwhile,
  // skips the fetch.
  found.count = catalog.identifySetCount(criteria);
  // A broad search shows its first matches beside the count, so the set in hand can still be
  // among them.
  if (!token.isCancelled() && found.count >= 1) {
    found.candidates = catalog.identifySets(criteria, kGridThreshold);
  }
  return found;
}

IdentifySetViewModel::IdentifyCriteria IdentifySetViewModel::makeCriteria() const {
  IdentifyCriteria criteria;
  criteria.colorGroups = selectedColorGroups_.values();
  // A list of its own: the query reads it on a worker while a step writes a quantity into the
  // model's list in place, which a list still shared would race.
  criteria.partFilters = QList<IdentifyPartFilter>(partFilters_.cbegin(), partFilters_.cend());
  // The chosen buckets reach the query as one pair of piece bounds, not as a list of buckets.
  const PieceRange pieces = pieceRange(selectedPieceBuckets_);
  criteria.minPieces = pieces.minPieces;
  criteria.maxPieces = pieces.maxPieces;
  criteria.minYear = minYear_;
  criteria.maxYear = maxYear_;
  criteria.minMinifigCount = minMinifigCount_;
  criteria.requireStickers = criterionValue(stickers_);
  criteria.requireAnimals = criterionValue(animals_);
  return criteria;
}

}  // namespace pellworth
