#pragma once

#include "ColorGroup.h"
#include "ViewModels/Shell/CatalogLoad.h"

#include <QObject>
#include <QSet>

#include <optional>

namespace pellworth {

// The live catalog search of the part or minifigure picker, and the filter that a choice hands
// back. Every change of the text supersedes the search before it: only the newest text's rows are
// shown, and a search still running when the picker closes touches nothing. Main thread only.
class IdentifyPickerViewModel : public QObject {
  Q_OBJECT

 public:
  using IdentifyPartFilter = RebrickableCatalog::IdentifyPartFilter;
  enum class Kind { parts, minifigs };
  // What the content area shows, in the order the conditions are tested.
  enum class State { loading, placeholder, empty, results };

  // One listed catalog item: a part (in its first colour) or a minifigure.
  struct Row {
    QString id;      // part number and colour id, or figure number
    QString number;  // part or figure number
    QString name;
    std::optional<QString> imgURL;
    friend bool operator==(const Row&, const Row&) = default;
  };

  static constexpr int kMinimumSearchLength = 2;
  // Parts or figures listed at most.
  static constexpr int kResultLimit = 100;

  explicit IdentifyPickerViewModel(Kind kind, CatalogSource catalog = sharedCatalogSource(), QObject* parent = nullptr);

  Kind kind() const { return kind_; }
  const QString& searchText() const { return searchText_; }
  // Starts the search of the new text at once (or clears the rows when it is too short).
  void setSearchText(const QString& text);
  // The text without white space at either end: what is searched and what a search term holds.
  QString trimmedText() const { return searchText_.trimmed(); }

  bool isLoading() const { return isLoading_; }
  const QList<Row>& rows() const { return rows_; }
  // Whether the search found more than the rows listed.
  bool isCut() const { return isCut_; }
  State state() const;

  // Colour groups travel in a part filter only; they never change the search.
  const QSet<ColorGroup>& colorGroups() const { return colorGroups_; }
  void toggleColorGroup(ColorGroup group);

  IdentifyPartFilter filterFor(const Row& row) const;
  // The filter of the search-term row: the trimmed text itself.
  IdentifyPartFilter searchTermFilter() const;

  // The first row of each part number, in the catalog's order.
  static QList<Row> uniqueParts(const QList<RebrickableCatalog::CatalogBrowsePartResult>& results);

 signals:
  void rowsChanged();
  void loadingChanged();
  void colorGroupsChanged();

 private:
  static QList<Row> search(const RebrickableCatalog& catalog, Kind kind, const QString& text);
  void setRows(QList<Row> rows);
  void setLoading(bool loading);

  Kind kind_;
  CatalogSource catalog_;
  QString searchText_;
  QList<Row> rows_;
  bool isCut_ = false;
  bool isLoading_ = false;
  QSet<ColorGroup> colorGroups_;
  RequestSlot search_;
};

}  // namespace pellworth
