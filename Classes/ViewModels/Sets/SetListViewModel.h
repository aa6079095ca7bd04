#pragma once

#include "Services/Rebrickable/RebrickableCatalog.h"
#include "ViewModels/Shell/BackgroundWork.h"
#include "ViewModels/Shell/CatalogLoad.h"

#include <QObject>
#include <QString>

#include <optional>

namespace pellworth {

class UserDefaults;

// The state of the set lists and the wishlist shared by a main window's content column: the search
// text, the catalog theme being listed and the catalog rows. Setters tell observers only of a change.
class SetListViewModel : public QObject {
  Q_OBJECT

 public:
  using CatalogSetResult = RebrickableCatalog::CatalogSetResult;

  static constexpr int catalogLimit = 1000;
  // A longer list is emptied before a new load starts, so it never shows stale rows for long.
  static constexpr int keepRowsWhileLoading = 200;

  explicit SetListViewModel(CatalogSource catalog, UserDefaults& defaults, QObject* parent = nullptr);

  const QString& searchText() const { return searchText_; }
  void setSearchText(const QString& text);
  const std::optional<int>& currentCatalogThemeID() const { return currentCatalogThemeID_; }
  void setCurrentCatalogThemeID(const std::optional<int>& themeID);
  const QList<CatalogSetResult>& catalogResults() const { return catalogResults_; }
  void setCatalogResults(const QList<CatalogSetResult>& rows);
  bool isLoadingCatalog() const { return isLoadingCatalog_; }
  void setLoadingCatalog(bool loading);
  // The set list moves the keyboard focus into its search field whenever this changes.
  bool searchFocusTrigger() const { return searchFocusTrigger_; }
  void setSearchFocusTrigger(bool value);

  // Lists the current theme's sets, or searches the catalog for the search text.
  void loadCatalogSets();
  // Lists the sets stored as newly added by the last catalog build.
  void loadNewlyAddedSets();
  // Runs any catalog query into the rows, superseding the load before it.
  void loadCatalogResults(std::function<QList<CatalogSetResult>(const RebrickableCatalog&)> query);
  // Drops a running load and clears the loading flag.
  void cancelCatalogLoad();

 signals:
  void searchTextChanged();
  void currentCatalogThemeIDChanged();
  void catalogResultsChanged();
  void isLoadingCatalogChanged();
  void searchFocusTriggerChanged();

 private:
  CatalogSource catalog_;
  UserDefaults& defaults_;
  RequestSlot catalogLoad_{this};
  QString searchText_;
  std::optional<int> currentCatalogThemeID_;
  QList<CatalogSetResult> catalogResults_;
  bool isLoadingCatalog_ = false;
  bool searchFocusTrigger_ = false;
};

}  // namespace pellworth
