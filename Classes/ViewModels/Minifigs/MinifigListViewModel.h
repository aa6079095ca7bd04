#pragma once

#include "Concurrency/BackgroundWork.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "ViewModels/Shell/CatalogLoad.h"

#include <QObject>

#include <optional>

namespace pellworth {

// The state of the minifigure catalog list: its search, the theme it browses, whether it shows a
// smart collection's rows, and the rows. Setters tell observers only of a change.
class MinifigListViewModel : public QObject {
  Q_OBJECT

 public:
  using CatalogMinifigResult = RebrickableCatalog::CatalogMinifigResult;
  static constexpr int searchLimit = 1000;

  explicit MinifigListViewModel(CatalogSource catalog, QObject* parent = nullptr);

  const QString& searchText() const { return searchText_; }
  void setSearchText(const QString& text);
  bool isSmartCollection() const { return isSmartCollection_; }
  void setSmartCollection(bool value);
  bool isLoadingCatalog() const { return isLoadingCatalog_; }
  void setLoadingCatalog(bool loading);
  const QList<CatalogMinifigResult>& catalogResults() const { return catalogResults_; }
  void setCatalogResults(const QList<CatalogMinifigResult>& rows);
  const std::optional<int>& currentThemeID() const { return currentThemeID_; }

  // Leaves smart-collection and theme mode; searches for a non-blank text, else clears the rows.
  void search();
  // Leaves smart-collection mode and lists the minifigures of a theme.
  void browseTheme(int themeID);
  void loadCatalogResults(std::function<QList<CatalogMinifigResult>(const RebrickableCatalog&)> query);
  void cancelCatalogLoad();

 signals:
  void changed();

 private:
  CatalogSource catalog_;
  RequestSlot catalogLoad_{this};
  QString searchText_;
  bool isSmartCollection_ = false;
  bool isLoadingCatalog_ = false;
  QList<CatalogMinifigResult> catalogResults_;
  std::optional<int> currentThemeID_;
};

}  // namespace pellworth
