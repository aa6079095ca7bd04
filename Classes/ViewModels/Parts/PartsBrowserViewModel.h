#pragma once

#include "Concurrency/BackgroundWork.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "ViewModels/Parts/PartLineQueries.h"
#include "ViewModels/Shell/CatalogLoad.h"

#include <QObject>
#include <QSet>

#include <optional>

namespace pellworth {

class UserDefaults;

// The state of the parts catalog browser: the category of the sidebar, the search, the colour and
// category filters, whether it shows a smart collection's rows, and the rows. The rows of one load
// are narrowed in memory; choosing filters never queries the catalog again.
class PartsBrowserViewModel : public QObject {
  Q_OBJECT

 public:
  using CatalogBrowsePartResult = RebrickableCatalog::CatalogBrowsePartResult;
  static constexpr int kBrowseLimit = 1000;

  // One colour offered as a filter chip.
  using ColorInfo = PartColorInfo;

  // Chromatic colours by hue then lightness, then the neutral ones from black to white; colours
  // with equal keys keep their order.
  static void sortAvailableColors(QList<ColorInfo>& colors);

  PartsBrowserViewModel(CatalogSource catalog, UserDefaults& defaults, QObject* parent = nullptr);

  bool isSmartCollection() const { return isSmartCollection_; }
  void setSmartCollection(bool value);
  const std::optional<int>& currentCategoryID() const { return currentCategoryID_; }
  void setCurrentCategoryID(const std::optional<int>& categoryID);
  const QString& searchText() const { return searchText_; }
  void setSearchText(const QString& text);
  bool isLoading() const { return isLoading_; }
  void setLoading(bool loading);
  bool isTableView() const { return isTableView_; }
  void setTableView(bool table);
  const std::optional<CatalogBrowsePartResult>& selectedPart() const { return selectedPart_; }
  void setSelectedPart(const std::optional<CatalogBrowsePartResult>& part);
  const QList<CatalogBrowsePartResult>& catalogResults() const { return catalogResults_; }
  void setCatalogResults(const QList<CatalogBrowsePartResult>& rows);
  // Why the last catalog load could not run (its rows are then empty); absent after one that ran.
  const std::optional<QString>& catalogLoadFailure() const { return catalogLoadFailure_; }

  const QSet<int>& selectedColors() const { return selectedColors_; }
  void setSelectedColors(const QSet<int>& colors);
  const QSet<QString>& selectedCategories() const { return selectedCategories_; }
  void setSelectedCategories(const QSet<QString>& categories);
  bool hasActiveFilters() const { return !selectedCategories_.isEmpty() || !selectedColors_.isEmpty(); }
  void clearFilters();
  // Chooses or drops a colour; a chosen category the colours no longer offer is dropped.
  void toggleColor(int colorID);
  void selectOnlyColor(int colorID);
  // Chooses or drops a category; chosen colours stay, even when no row is left.
  void toggleCategory(const QString& category);

  const QList<CatalogBrowsePartResult>& filteredItems() const { return filteredItems_; }
  const QList<ColorInfo>& availableColors() const { return availableColors_; }
  const QStringList& availableCategories() const { return availableCategories_; }

  // With a category or a non-blank search text, browses the catalog; otherwise clears the rows.
  void loadResults();
  // Whether the last load found more rows than it keeps.
  bool isCut() const { return isCut_; }
  // The search text the rows were found for (absent for rows a text did not choose).
  const std::optional<QString>& rowsText() const { return rowsText_; }
  void loadCatalogResults(std::function<QList<CatalogBrowsePartResult>(const RebrickableCatalog&)> query);
  void cancelCatalogLoad();

 signals:
  void changed();
  void selectedPartChanged();

 private:
  void recomputeFiltered();
  void keepOfferedCategories();
  void loadSearchResults(std::function<QList<CatalogBrowsePartResult>(const RebrickableCatalog&)> query,
                         std::optional<QString> text, std::optional<int> limit);

  CatalogSource catalog_;
  UserDefaults& defaults_;
  RequestSlot catalogLoad_{this};
  bool isSmartCollection_ = false;
  std::optional<int> currentCategoryID_;
  QString searchText_;
  bool isLoading_ = false;
  bool isTableView_ = false;
  std::optional<CatalogBrowsePartResult> selectedPart_;
  QList<CatalogBrowsePartResult> catalogResults_;
  std::optional<QString> rowsText_;
  bool isCut_ = false;
  std::optional<QString> catalogLoadFailure_;
  QSet<int> selectedColors_;
  QSet<QString> selectedCategories_;
  QList<CatalogBrowsePartResult> filteredItems_;
  QList<ColorInfo> availableColors_;
  QStringList availableCategories_;
};

}  // namespace pellworth
