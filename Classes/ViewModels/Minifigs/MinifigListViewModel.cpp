#include "ViewModels/Minifigs/MinifigListViewModel.h"
#include "ViewModels/Shell/ChangeTracking.h"

namespace pellworth {

MinifigListViewModel::MinifigListViewModel(CatalogSource catalog, QObject* parent)
    : QObject(parent), catalog_(std::move(catalog)) {}

void MinifigListViewModel::setSearchText(const QString& text) {
  if (assignIfChanged(searchText_, text)) emit changed();
}

void MinifigListViewModel::setSmartCollection(bool value) {
  if (assignIfChanged(isSmartCollection_, value)) emit changed();
}

void MinifigListViewModel::setLoadingCatalog(bool loading) {
  if (assignIfChanged(isLoadingCatalog_, loading)) emit changed();
}

void MinifigListViewModel::setCatalogResults(const QList<CatalogMinifigResult>& rows) {
  if (assignIfChanged(catalogResults_, rows)) emit changed();
}

void MinifigListViewModel::loadCatalogResults(
    std::function<QList<CatalogMinifigResult>(const RebrickableCatalog&)> query) {
  loadCatalogRows<CatalogMinifigResult>(
      catalogLoad_, catalog_, std::move(query), [this](QList<CatalogMinifigResult> rows) { setCatalogResults(rows); },
      [this](bool loading) { setLoadingCatalog(loading); });
}

void MinifigListViewModel::cancelCatalogLoad() {
  catalogLoad_.supersede();
  setLoadingCatalog(false);
}

void MinifigListViewModel::search() {
  setSmartCollection(false);
  currentThemeID_.reset();
  const QString text = searchText_.trimmed();
  if (text.isEmpty()) {
    cancelCatalogLoad();
    setCatalogResults({});
    return;
  }
  loadCatalogResults([text](const RebrickableCatalog& catalog) { return catalog.searchMinifigs(text, searchLimit); });
}

void MinifigListViewModel::browseTheme(int themeID) {
  setSmartCollection(false);
  currentThemeID_ = themeID;
  loadCatalogResults(
      [themeID](const RebrickableCatalog& catalog) { return catalog.minifigsInTheme(themeID, searchLimit); });
}

}  // namespace pellworth
