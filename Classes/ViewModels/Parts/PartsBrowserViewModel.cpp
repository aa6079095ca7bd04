#include "ViewModels/Parts/PartsBrowserViewModel.h"
#include "ViewModels/Shell/ChangeTracking.h"

namespace pellworth {

PartsBrowserViewModel::PartsBrowserViewModel(CatalogSource catalog, QObject* parent)
    : QObject(parent), catalog_(std::move(catalog)) {}

void PartsBrowserViewModel::setSmartCollection(bool value) {
  if (assignIfChanged(isSmartCollection_, value)) emit changed();
}

void PartsBrowserViewModel::setCurrentCategoryID(const std::optional<int>& categoryID) {
  if (assignIfChanged(currentCategoryID_, categoryID)) emit changed();
}

void PartsBrowserViewModel::setSearchText(const QString& text) {
  if (assignIfChanged(searchText_, text)) emit changed();
}

void PartsBrowserViewModel::setLoading(bool loading) {
  if (assignIfChanged(isLoading_, loading)) emit changed();
}

void PartsBrowserViewModel::setCatalogResults(const QList<CatalogBrowsePartResult>& rows) {
  if (assignIfChanged(catalogResults_, rows)) emit changed();
}

void PartsBrowserViewModel::clearFilters() {
  const bool changedCategories = assignIfChanged(selectedCategoryIDs_, QList<int>{});
  const bool changedColours = assignIfChanged(selectedColorIDs_, QList<int>{});
  if (changedCategories || changedColours) emit changed();
}

void PartsBrowserViewModel::loadCatalogResults(
    std::function<QList<CatalogBrowsePartResult>(const RebrickableCatalog&)> query) {
  loadCatalogRows<CatalogBrowsePartResult>(
      catalogLoad_, catalog_, std::move(query),
      [this](QList<CatalogBrowsePartResult> rows) { setCatalogResults(rows); },
      [this](bool loading) { setLoading(loading); });
}

void PartsBrowserViewModel::cancelCatalogLoad() {
  catalogLoad_.supersede();
  setLoading(false);
}

void PartsBrowserViewModel::loadResults() {
  const QString text = searchText_.trimmed();
  const std::optional<int> category = currentCategoryID_;
  if (!category && text.isEmpty()) {
    cancelCatalogLoad();
    setCatalogResults({});
    return;
  }
  loadCatalogResults([text, category](const RebrickableCatalog& catalog) {
    return catalog.browseParts(text, category, {}, browseLimit);
  });
}

}  // namespace pellworth
