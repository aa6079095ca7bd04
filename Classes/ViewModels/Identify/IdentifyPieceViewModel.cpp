/*
 * Holds what the user has entered about a loose piece and turns it into a catalog query whose
 * answer is published through results_. Changes of colour group, shape or measures emit
 * criteriaChanged and refresh by themselves; the tri-state answers, the name and the
 * exact-measures flag only emit, so their caller must call refresh() afterwards. refresh() copies
 * the criteria into one value and passes it to the static runQuery, which therefore touches no
 * member from the worker. The observers given to results_ pass its changes on as this object's
 * signals.
 */
#include "IdentifyPieceViewModel.h"

#include "Identify/IdentifyLabels.h"
#include "Services/Rebrickable/RebrickableCatalog.h"

#include <algorithm>

namespace pellworth {

IdentifyPieceViewModel::IdentifyPieceViewModel(CatalogSource catalog, QObject* parent)
    : QObject(parent),
      results_(this, std::move(catalog),
               {[this] { emit candidateCountChanged(); }, [this] { emit candidatesChanged(); },
                [this] { emit loadingChanged(); }}) {}

// Takes the field by reference so that the seven answers share one comparison; setting the value
// already held emits nothing.
void IdentifyPieceViewModel::setAnswer(IdentifyTriState& answer, IdentifyTriState value) {
  if (assignIfChanged(answer, value)) emit criteriaChanged();
}

void IdentifyPieceViewModel::setTransparent(IdentifyTriState value) { setAnswer(transparent_, value); }
void IdentifyPieceViewModel::setTechnic(IdentifyTriState value) { setAnswer(technic_, value); }
void IdentifyPieceViewModel::setCurved(IdentifyTriState value) { setAnswer(curved_, value); }
void IdentifyPieceViewModel::setSloped(IdentifyTriState value) { setAnswer(sloped_, value); }
void IdentifyPieceViewModel::setStudsOnTop(IdentifyTriState value) { setAnswer(studsOnTop_, value); }
void IdentifyPieceViewModel::setStudsOnSide(IdentifyTriState value) { setAnswer(studsOnSide_, value); }
void IdentifyPieceViewModel::setStudsOnBottom(IdentifyTriState value) { setAnswer(studsOnBottom_, value); }

void IdentifyPieceViewModel::setNameSearchTerm(const QString& text) {
  if (assignIfChanged(nameSearchTerm_, text)) emit criteriaChanged();
}

void IdentifyPieceViewModel::setDimensionExactAxisCount(bool exact) {
  if (assignIfChanged(dimensionExactAxisCount_, exact)) emit criteriaChanged();
}

// The exact-measures flag is not tested: set alone, it still leaves refresh() clearing the
// results. A name of nothing but white space counts as no criterion either.
bool IdentifyPieceViewModel::hasActiveCriteria() const {
  const IdentifyTriState dontKnow = IdentifyTriState::dontKnow;
  return !selectedColorGroups_.isEmpty() || transparent_ != dontKnow || selectedShape_ || technic_ != dontKnow ||
         curved_ != dontKnow || sloped_ != dontKnow || studsOnTop_ != dontKnow || studsOnSide_ != dontKnow ||
         studsOnBottom_ != dontKnow || !nameSearchTerm_.trimmed().isEmpty() || !dimensionAxes_.isEmpty();
}

void IdentifyPieceViewModel::toggleColorGroup(ColorGroup group) {
  // remove() returns false when the group was not in the set, which is the case where it has to be
  // added.
  if (!selectedColorGroups_.remove(group)) selectedColorGroups_.insert(group);
  emit criteriaChanged();
  refresh();
}

void IdentifyPieceViewModel::selectShape(std::optional<ShapeFamily> shape) {
  if (shape == selectedShape_) return;
  selectedShape_ = shape;
  const int axes = dimensionAxisCount(shape);
  // Cuts from the end: measures 2, 4, 3 under a shape with two axes become 2, 4. The size test
  // matters because resize would also lengthen a shorter list, filling it with zeros.
  if (dimensionAxes_.size() > axes) dimensionAxes_.resize(axes);
  // The shape already says it; a separate answer could only contradict it.
  if (shape == ShapeFamily::technic) technic_ = IdentifyTriState::dontKnow;
  if (shape == ShapeFamily::curved) curved_ = IdentifyTriState::dontKnow;
  // Emitted only once shape, measures and answers agree, so a listener never reads a half-applied
  // choice.
  emit criteriaChanged();
  refresh();
}

void IdentifyPieceViewModel::setDimensionAxes(const QList<qint64>& axes) {
  QList<qint64> positive;
  for (qint64 value : axes) {
    if (value > 0) positive.append(value);
  }
  // The filtered list is what gets compared: 2, 0, 4 is kept as 2, 4, and entering a 0 beside
  // those two changes nothing and starts no query.
  if (!assignIfChanged(dimensionAxes_, positive)) return;
  emit criteriaChanged();
  refresh();
}

void IdentifyPieceViewModel::reset() {
  selectedColorGroups_.clear();
  for (IdentifyTriState* answer :
       {&transparent_, &technic_, &curved_, &sloped_, &studsOnTop_, &studsOnSide_, &studsOnBottom_}) {
    *answer = IdentifyTriState::dontKnow;
  }
  selectedShape_.reset();
  nameSearchTerm_.clear();
  dimensionAxes_.clear();
  dimensionExactAxisCount_ = false;
  // One signal for the whole reset. The results are cleared directly, since no criterion is left
  // to query for.
  emit criteriaChanged();
  results_.clear();
}

void IdentifyPieceViewModel::refresh() {
  if (!hasActiveCriteria()) {
    // Leaves the count without a value rather than at 0, so "nothing asked" stays distinct from
    // "nothing matches".
    results_.clear();
    return;
  }
  // The criteria are captured by value when the query starts; later edits reach the catalog only
  // through another refresh().
  results_.start([criteria = makeCriteria()](const RebrickableCatalog& catalog, const CancellationToken& token) {
    return runQuery(catalog, criteria, token);
  });
}

IdentifyPieceViewModel::Results::Found IdentifyPieceViewModel::runQuery(const RebrickableCatalog& catalog,
                                                                        const IdentifyPieceCriteria& criteria,
                                                                        const CancellationToken& token) {
  Results::Found result;
  // Measures are tested on the parsed names after the fetch, so no statement can count them.
  if (!criteria.dimensionAxes.isEmpty()) {
    // One part past the limit tells a count at the limit from more matches than are read.
    result.candidates = catalog.identifyPieces(criteria, kGridThreshold + 1);
    // Must be read before the resize below. With 101 parts read the flag is set and list and count
    // both end at 100; with exactly 100 read the count is also 100 but the flag stays false.
    result.moreThanCount = result.candidates.size() > kGridThreshold;
    result.candidates.resize(std::min<qsizetype>(result.candidates.size(), kGridThreshold));
    result.count = static_cast<int>(result.candidates.size());
    return result;
  }
  // Without measures the count comes from a query of its own, so moreThanCount keeps its false.
  // The token is tested between the two queries to spare the second one when a newer search has
  // already made this answer worthless. A count of 30 asks for 30 parts, one of 250 for 100.
  result.count = catalog.identifyPieceCount(criteria);
  // Above the grid's size the best-ranked parts show under the count.
  if (!token.isCancelled() && result.count >= 1)
    result.candidates = catalog.identifyPieces(criteria, std::min(result.count, kGridThreshold));
  return result;
}

IdentifyPieceCriteria IdentifyPieceViewModel::makeCriteria() const {
  IdentifyPieceCriteria criteria;
  criteria.colorGroups = selectedColorGroups_.values();
  criteria.requireTransparent = criterionValue(transparent_);
  criteria.shape = selectedShape_;
  criteria.requireTechnic = criterionValue(technic_);
  criteria.requireCurved = criterionValue(curved_);
  criteria.requireSloped = criterionValue(sloped_);
  criteria.requireStudsOnTop = criterionValue(studsOnTop_);
  criteria.requireStudsOnSide = criterionValue(studsOnSide_);
  criteria.requireStudsOnBottom = criterionValue(studsOnBottom_);
  // Passed on as typed; the trim in hasActiveCriteria serves only its own test.
  criteria.nameSearchTerm = nameSearchTerm_;
  criteria.dimensionAxes = dimensionAxes_;
  criteria.dimensionExactAxisCount = dimensionExactAxisCount_;
  return criteria;
}

}  // namespace pellworth
