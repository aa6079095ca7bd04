#pragma once

#include "Concurrency/BackgroundWork.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "ViewModels/Shell/CatalogLoad.h"

#include <QObject>

#include <optional>

namespace pellworth {

// The state of the parts catalog list: the category of the sidebar, the search, the colour and
// category filters, whether it shows a smart collection's rows, and the rows.
class PartsBrowserViewModel : public QObject {
  Q_OBJECT

 public:
  using CatalogBrowsePartResult = RebrickableCatalog::CatalogBrowsePartResult;
  static constexpr int browseLimit = 1000;

  explicit PartsBrowserViewModel(CatalogSource catalog, QObject* parent = nullptr);

  bool isSmartCollection() const { return isSmartCollection_; }
  void setSmartCollection(bool value);
  const std::optional<int>& currentCategoryID() const { return currentCategoryID_; }
  void setCurrentCategoryID(const std::optional<int>& categoryID);
  const QString& searchText() const { return searchText_; }
  void setSearchText(const QString& text);
  bool isLoading() const { return isLoading_; }
  void setLoading(bool loading);
  const QList<CatalogBrowsePartResult>& catalogResults() const { return catalogResults_; }
  void setCatalogResults(const QList<CatalogBrowsePartResult>& rows);
  const QList<int>& selectedCategoryIDs() const { return selectedCategoryIDs_; }
  const QList<int>& selectedColorIDs() const { return selectedColorIDs_; }
  void clearFilters();

  // With a category or a non-blank search text, browses the catalog; otherwise clears the rows.
  void loadResults();
  void loadCatalogResults(std::function<QList<CatalogBrowsePartResult>(const RebrickableCatalog&)> query);
  void cancelCatalogLoad();

 signals:
  void changed();

 private:
  CatalogSource catalog_;
  RequestSlot catalogLoad_{this};
  bool isSmartCollection_ = false;
  std::optional<int> currentCategoryID_;
  QString searchText_;
  bool isLoading_ = false;
  QList<CatalogBrowsePartResult> catalogResults_;
  QList<int> selectedCategoryIDs_;
  QList<int> selectedColorIDs_;
};

}  // namespace pellworth
