#include "ViewModels/Sets/SetListViewModel.h"

#include "UserDefaults.h"
#include "ViewModels/Shell/ChangeTracking.h"

namespace pellworth {

SetListViewModel::SetListViewModel(CatalogSource catalog, UserDefaults& defaults, QObject* parent)
    : QObject(parent), catalog_(std::move(catalog)), defaults_(defaults) {}

void SetListViewModel::setSearchText(const QString& text) {
  if (!assignIfChanged(searchText_, text)) return;
  emit searchTextChanged();
}

void SetListViewModel::setCurrentCatalogThemeID(const std::optional<int>& themeID) {
  if (!assignIfChanged(currentCatalogThemeID_, themeID)) return;
  emit currentCatalogThemeIDChanged();
}

void SetListViewModel::setCatalogResults(const QList<CatalogSetResult>& rows) {
  if (!assignIfChanged(catalogResults_, rows)) return;
  emit catalogResultsChanged();
}

void SetListViewModel::setLoadingCatalog(bool loading) {
  if (!assignIfChanged(isLoadingCatalog_, loading)) return;
  emit isLoadingCatalogChanged();
}

void SetListViewModel::setSearchFocusTrigger(bool value) {
  if (!assignIfChanged(searchFocusTrigger_, value)) return;
  emit searchFocusTriggerChanged();
}

void SetListViewModel::loadCatalogResults(std::function<QList<CatalogSetResult>(const RebrickableCatalog&)> query) {
  if (catalogResults_.size() > keepRowsWhileLoading) setCatalogResults({});
  loadCatalogRows<CatalogSetResult>(
      catalogLoad_, catalog_, std::move(query), [this](QList<CatalogSetResult> rows) { setCatalogResults(rows); },
      [this](bool loading) { setLoadingCatalog(loading); });
}

void SetListViewModel::loadCatalogSets() {
  const std::optional<int> theme = currentCatalogThemeID_;
  const QString text = searchText_.trimmed();
  loadCatalogResults([theme, text](const RebrickableCatalog& catalog) {
    if (theme) return catalog.setsInTheme(*theme, text, catalogLimit);
    return catalog.searchSets(text, catalogLimit);
  });
}

void SetListViewModel::loadNewlyAddedSets() {
  const QStringList numbers = defaults_.get<QStringList>(QStringLiteral("catalog.newlyAddedSetNumbers")).value_or(QStringList{});
  loadCatalogResults([numbers](const RebrickableCatalog& catalog) {
    QList<CatalogSetResult> rows = catalog.setsByNumbers(numbers);
    if (rows.size() > catalogLimit) rows.resize(catalogLimit);
    return rows;
  });
}

void SetListViewModel::cancelCatalogLoad() {
  catalogLoad_.supersede();
  setLoadingCatalog(false);
}

}  // namespace pellworth
