#pragma once

#include "Concurrency/BackgroundWork.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "ViewModels/Shell/CatalogLoad.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <optional>

namespace pellworth {

class UserDefaults;

// The state of the minifigure catalog list: its search, the theme it browses, whether it shows a
// smart collection's rows, the rows with their first years, and the grid-or-table choice. Setters
// tell observers only of a change. Each load supersedes the one before, so a slow answer never
// replaces a newer one.
class MinifigListViewModel : public QObject {
  Q_OBJECT

 public:
  using CatalogMinifigResult = RebrickableCatalog::CatalogMinifigResult;
  static constexpr int kSearchLimit = 500;
  static constexpr int kThemeLimit = 1000;
  static constexpr int kFirstYearWordMin = 1949;
  static constexpr int kFirstYearWordMax = 2100;

  // A search text split into the words searched for and the first year word, if any.
  struct SearchTerms {
    QString query;
    std::optional<int> year;
    friend bool operator==(const SearchTerms&, const SearchTerms&) = default;
  };
  static SearchTerms parseSearchTerms(const QString& text);

  MinifigListViewModel(CatalogSource catalog, UserDefaults& defaults, QObject* parent = nullptr);

  const QString& searchText() const { return searchText_; }
  void setSearchText(const QString& text);
  bool isSmartCollection() const { return isSmartCollection_; }
  // Entering smart-collection mode also drops the banner of an earlier set-number search.
  void setSmartCollection(bool value);
  bool isLoadingCatalog() const { return isLoadingCatalog_; }
  void setLoadingCatalog(bool loading);
  const QList<CatalogMinifigResult>& catalogResults() const { return catalogResults_; }
  void setCatalogResults(const QList<CatalogMinifigResult>& rows);
  // Why the last catalog load could not run (its rows are then empty); absent after one that ran.
  const std::optional<QString>& catalogLoadFailure() const { return catalogLoadFailure_; }
  bool isGridView() const { return isGridView_; }
  // Always stored, also when unchanged.
  void setGridView(bool grid);
  const QSet<QString>& ownedMinifigNums() const { return ownedMinifigNums_; }
  void setOwnedMinifigNums(const QSet<QString>& figNums);
  const std::optional<QString>& matchedSetName() const { return matchedSetName_; }
  const std::optional<int>& browsingThemeID() const { return browsingThemeID_; }
  // The limit, when the last search or theme listing found more figures than it lists.
  const std::optional<int>& catalogMoreThan() const { return catalogMoreThan_; }
  // First year of each figure of the last search or theme listing.
  const QHash<QString, int>& yearCache() const { return yearCache_; }

  bool hasActiveQuery() const;

  // Leaves smart-collection and theme mode; lists the figures of the set the text names (a text of
  // years alone names none), else the figures matching its words whose first year is its year
  // word. A blank text clears the list.
  void search();
  // The browser's run after its search text changed: a smart collection keeps its list, and an
  // empty text keeps a theme listing (the main window empties the text when it enters a theme).
  void searchForEditedText();
  // Leaves smart-collection mode and lists the figures of a theme and its descendants.
  void browseTheme(int themeID);
  void loadCatalogResults(std::function<QList<CatalogMinifigResult>(const RebrickableCatalog&)> query);
  void cancelCatalogLoad();

 signals:
  void changed();

 private:
  struct Listing {
    QList<CatalogMinifigResult> figures;
    QHash<QString, int> firstYears;
    std::optional<QString> setName;
    std::optional<int> moreThan;
  };
  static Listing searchListing(const RebrickableCatalog& catalog, const QString& text, const SearchTerms& terms);
  static QHash<QString, int> firstYears(const RebrickableCatalog& catalog, const QList<CatalogMinifigResult>& figures);
  void loadListing(std::function<Listing(const RebrickableCatalog&)> query);
  void applyListing(Listing listing);
  void setMatchedSetName(const std::optional<QString>& name);

  CatalogSource catalog_;
  UserDefaults& defaults_;
  RequestSlot catalogLoad_{this};
  QString searchText_;
  bool isSmartCollection_ = false;
  bool isLoadingCatalog_ = false;
  bool isGridView_ = true;
  QList<CatalogMinifigResult> catalogResults_;
  std::optional<QString> catalogLoadFailure_;
  QSet<QString> ownedMinifigNums_;
  std::optional<QString> matchedSetName_;
  std::optional<int> browsingThemeID_;
  std::optional<int> catalogMoreThan_;
  QHash<QString, int> yearCache_;
};

}  // namespace pellworth
