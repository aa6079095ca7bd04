#pragma once

#include "Concurrency/BackgroundWork.h"
#include "StoredEnum.h"
#include "ViewModels/Parts/PartLine.h"
#include "ViewModels/Parts/PartLineQueries.h"
#include "ViewModels/Shell/CatalogLoad.h"

#include <QObject>
#include <QSet>

#include <optional>

namespace pellworth {

// The read-only inventory of a catalog set or minifigure: its own part lines (spares kept and
// listed apart) and its minifigures as groups with per-figure quantities, with search, colour and
// category selections, grouping and sorting. Main thread; the catalog work runs on the pool.
class PartsTabViewModel : public QObject {
  Q_OBJECT

 public:
  struct MinifigGroup {
    QString id;
    QString figNum;
    QString name;
    qint64 quantity = 0;
    std::optional<QString> imgURL;
    QList<PartLine> parts;
  };
  struct Inventory {
    QList<PartLine> parts;
    QList<MinifigGroup> minifigGroups;
  };
  using ColorInfo = PartColorInfo;
  enum class SortMode { name, color, quantity, partNumber };
  using GroupMode = PartGrouping;

  explicit PartsTabViewModel(QString setNum, CatalogSource catalog = sharedCatalogSource(), QObject* parent = nullptr);

  const QString& setNum() const { return setNum_; }
  // Shows another inventory (a host page that moved to another set) and loads it.
  void setSetNum(const QString& setNum);
  // Loads the inventory of the number (again); a load that a newer one overtook is dropped.
  void loadParts();
  static Inventory buildInventory(const RebrickableCatalog& catalog, const QString& setNum);

  bool isLoading() const { return isLoading_; }
  const QList<PartLine>& parts() const { return parts_; }
  const QList<MinifigGroup>& minifigGroups() const { return minifigGroups_; }

  const QString& searchText() const { return searchText_; }
  void setSearchText(const QString& text);
  GroupMode groupBy() const { return groupBy_; }
  // A grouping that no longer offers the sort resets the sort to name.
  void setGroupBy(GroupMode mode);
  SortMode sortBy() const { return sortBy_; }
  void setSortBy(SortMode mode);
  const QSet<int>& selectedColors() const { return selectedColors_; }
  const QSet<QString>& selectedCategories() const { return selectedCategories_; }

  void toggleColor(int colorID);
  void selectOnlyColor(int colorID);
  void clearColorSelection();
  void toggleCategory(const QString& category);
  void selectOnlyCategory(const QString& category);
  void clearCategorySelection();

  // Derived lists, made once per change of the inventory or of a setting. The shown lines are
  // positions in allRows(): a keystroke or a new grouping copies no rows.
  const QList<PartLine>& allRows() const { return allRows_; }
  QList<PartLine> sortRows(QList<PartLine> rows) const;
  const QList<qsizetype>& regularPositions() const { return shown().regular; }
  const QList<qsizetype>& sparePositions() const { return shown().spares; }
  QList<PartLine> regularParts() const { return rowsAt(regularPositions()); }
  QList<PartLine> spareParts() const { return rowsAt(sparePositions()); }
  QList<MinifigGroup> filteredMinifigGroups() const;
  // The regular lines by colour name or category (key order: plain text); one unnamed group
  // without grouping.
  QList<std::pair<QString, QList<qsizetype>>> groupedRegularPositions() const;
  QList<ColorInfo> availableColors() const;
  QStringList availableCategories() const;
  QList<SortMode> availableSortModes() const;
  // Pieces, each line times its quantity: the regular lines, the spare lines (the set's and its
  // figures', all of them), and the figures' regular lines times each figure's count. Spares count
  // toward no total, as in the checklist.
  qint64 totalPieces() const;
  qint64 sparePieces() const;
  qint64 minifigPieces() const;

 signals:
  // A load brought another inventory; `changed` follows.
  void inventoryChanged();
  void changed();

 private:
  struct Shown {
    QList<qsizetype> regular;  // positions in allRows_
    QList<qsizetype> spares;
    QList<MinifigGroup> minifigGroups;
  };
  const Shown& shown() const;
  QList<PartLine> rowsAt(const QList<qsizetype>& positions) const;
  // Whether a row passes the selections and the search (`needle`: the search lower-cased).
  bool passes(const PartLine& row, const QString& needle) const;
  template <typename Rows, typename Row = std::identity>
  void sort(Rows& rows, Row row = {}) const;
  QList<MinifigGroup> filteredMinifigGroupsNow() const;
  // Drops what was derived from the old state and tells the change.
  void publish();
  PartLines::Selections selections() const { return {selectedColors_, selectedCategories_}; }
  void setSelections(PartLines::Selections selections);

  QString setNum_;
  CatalogSource catalog_;
  RequestSlot load_{this};
  bool isLoading_ = true;
  QList<PartLine> parts_;
  QList<MinifigGroup> minifigGroups_;
  QList<PartLine> allRows_;  // the parts, then each figure's
  mutable std::optional<Shown> shown_;
  QString searchText_;
  GroupMode groupBy_ = GroupMode::color;
  SortMode sortBy_ = SortMode::name;
  QSet<int> selectedColors_;
  QSet<QString> selectedCategories_;
};

template <>
struct EnumTraits<PartsTabViewModel::SortMode> {
  using E = PartsTabViewModel::SortMode;
  static constexpr std::array<EnumCase<E>, 4> kCases{{
      {E::name, u"Name", u"name"},
      {E::color, u"Color", u"color"},
      {E::quantity, u"Quantity", u"quantity"},
      {E::partNumber, u"Part Number", u"partNumber"},
  }};
};

}  // namespace pellworth
