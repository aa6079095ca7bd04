/*
 * Turns the text typed into a picker into catalog rows, and a chosen row or the text itself into a
 * part filter. setSearchText hands the trimmed text to a background search through search_, and
 * its answer comes back through setRows and then setLoading. state() is worked out on each call
 * from the loading flag, the trimmed text and the rows, so it has nothing of its own to keep in
 * step.
 */
#include "IdentifyPickerViewModel.h"

#include "Services/Rebrickable/CatalogInterruption.h"
#include "ViewModels/Shell/ChangeTracking.h"

namespace pellworth {

IdentifyPickerViewModel::IdentifyPickerViewModel(Kind kind, CatalogSource catalog, QObject* parent)
    : QObject(parent), kind_(kind), catalog_(std::move(catalog)), search_(this) {}

void IdentifyPickerViewModel::setSearchText(const QString& text) {
  if (text == searchText_) return;
  const QString before = trimmedText();
  // Stored before the trimmed texts are compared, so going from "ab" to "ab " still updates
  // searchText() though no search starts.
  searchText_ = text;
  const QString trimmed = trimmedText();
  // Spaces at either end search nothing new: the rows (or the running search) already answer it.
  if (trimmed == before) return;
  if (trimmed.size() < kMinimumSearchLength) {
    // Superseded first, so that a search still running cannot fill the rows again after they are
    // cleared.
    search_.supersede();
    setRows({});
    setLoading(false);
    return;
  }
  setLoading(true);
  // The search works on copies of the source, kind and text and captures no this, so it reads no
  // member that the main thread may change meanwhile.
  search_.run(
      [source = catalog_, kind = kind_, trimmed](const CancellationToken& token) -> QList<Row> {
        const std::shared_ptr<RebrickableCatalog> catalog = source ? source() : nullptr;
        const CatalogInterruption interruption(token);
        return catalog ? search(*catalog, kind, trimmed) : QList<Row>();
      },
      [this](QList<Row> rows) {
        // Rows go in before the flag drops. The other way round, a loadingChanged listener would
        // see state() judge the old rows, such as empty just before results.
        setRows(std::move(rows));
        setLoading(false);
      });
}

IdentifyPickerViewModel::State IdentifyPickerViewModel::state() const {
  if (isLoading_) return State::loading;
  // The same trim as the search, so a text that searches nothing never offers itself as a term.
  if (trimmedText().size() < kMinimumSearchLength) return State::placeholder;
  return rows_.isEmpty() ? State::empty : State::results;
}

void IdentifyPickerViewModel::toggleColorGroup(ColorGroup group) {
  if (!colorGroups_.remove(group)) colorGroups_.insert(group);
  emit colorGroupsChanged();
}

IdentifyPickerViewModel::IdentifyPartFilter IdentifyPickerViewModel::filterFor(const Row& row) const {
  using Case = IdentifyPartFilter::KindCase;
  // The colour groups are left out even when some are toggled on; only part filters carry them.
  if (kind_ == Kind::minifigs) return IdentifyPartFilter({Case::specificMinifig, row.number}, row.name, {});
  return IdentifyPartFilter({Case::specific, row.number}, row.name, colorGroups_);
}

IdentifyPickerViewModel::IdentifyPartFilter IdentifyPickerViewModel::searchTermFilter() const {
  using Case = IdentifyPartFilter::KindCase;
  const QString text = trimmedText();
  if (kind_ == Kind::minifigs) return IdentifyPartFilter({Case::minifigSearchTerm, text}, text, {});
  return IdentifyPartFilter({Case::searchTerm, text}, text, colorGroups_);
}

QList<IdentifyPickerViewModel::Row> IdentifyPickerViewModel::uniqueParts(
    const QList<RebrickableCatalog::CatalogBrowsePartResult>& results) {
  QList<Row> rows;
  QSet<QString> seen;
  for (const auto& part : results) {
    if (seen.contains(part.partNum)) continue;
    seen.insert(part.partNum);
    rows.append({part.id(), part.partNum, part.name, part.imgURL});
  }
  return rows;
}

QList<IdentifyPickerViewModel::Row> IdentifyPickerViewModel::search(const RebrickableCatalog& catalog, Kind kind,
                                                                    const QString& text) {
  // One row past the limit tells a list that was cut from one that ends there.
  if (kind == Kind::parts) return uniqueParts(catalog.searchParts(text, kResultLimit + 1));
  QList<Row> rows;
  for (const auto& figure : catalog.searchMinifigs(text, kResultLimit + 1))
    rows.append({figure.figNum, figure.figNum, figure.name, figure.imgURL});
  return rows;
}

void IdentifyPickerViewModel::setRows(QList<Row> rows) {
  const bool cut = rows.size() > kResultLimit;
  // 101 rows become 100 with the cut flag set; exactly 100 stay as they are with it cleared.
  if (cut) rows.resize(kResultLimit);
  const bool cutChanged = assignIfChanged(isCut_, cut);
  // The rows' assignment stands left of ||, so it runs even when the flag has changed, and one
  // signal covers both.
  if (assignIfChanged(rows_, rows) || cutChanged) emit rowsChanged();
}

void IdentifyPickerViewModel::setLoading(bool loading) {
  if (assignIfChanged(isLoading_, loading)) emit loadingChanged();
}

}  // namespace pellworth
