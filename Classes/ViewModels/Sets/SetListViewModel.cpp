#include "ViewModels/Sets/SetListViewModel.h"

#include "UserDefaults.h"

namespace pellworth {

SetListViewModel::SetListViewModel(CatalogSource catalog, UserDefaults& defaults, QObject* parent)
    : QObject(parent), catalog_(std::move(catalog)), defaults_(defaults) {}

void SetListViewModel::setSearchText(const QString& text) {
  if (text == searchText_) return;
  searchText_ = text;
  emit searchTextChanged();
}

void SetListViewModel::setCurrentCatalogThemeID(const std::optional<int>& themeID) {
  if (themeID == currentCatalogThemeID_) return;
  currentCatalogThemeID_ = themeID;
  emit currentCatalogThemeIDChanged();
}

void SetListViewModel::setCatalogResults(const QList<CatalogSetResult>& rows) {
  if (rows == catalogResults_) return;
  catalogResults_ = rows;
  emit catalogResultsChanged();
}

void SetListViewModel::setLoadingCatalog(bool loading) {
  if (loading == isLoadingCatalog_) return;
  isLoadingCatalog_ = loading;
  emit isLoadingCatalogChanged();
}

void SetListViewModel::setSearchFocusTrigger(bool value) {
  if (value == searchFocusTrigger_) return;
  searchFocusTrigger_ = value;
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
