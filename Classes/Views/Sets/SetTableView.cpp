/*
 * Sets up the collection's and the catalog's set tables, and turns a row of either list model into
 * a card for the grids. Each table hands its base class the columns and the role of its selection
 * key, gives the text cells one delegate and the picture column another, then ties its header to
 * the model's sorting. The card functions do not need a table: they read the row's columns and
 * roles straight from the index.
 */
#include "Views/Sets/SetTableView.h"

#include "DisplayFormatters.h"

#include "BrickImageDelegate.h"
#include "Localization.h"
#include "ViewModels/Sets/CatalogSetListModel.h"
#include "ViewModels/Sets/CollectionSetListModel.h"
#include "Views/Sets/SetTableCellDelegate.h"

#include <QHeaderView>

namespace pellworth {

namespace {

using Column = SetListTable::Column;
using Collection = CollectionSetListModel;
using Catalog = CatalogSetListModel;

// The names and themes elide; the other columns keep their content's width. The columns after the
// name give way, the last first, where the table has not the room for them.
QList<Column> collectionColumns() {
  // One entry for each collection column, in the model's column order. The first six serve the
  // catalog's table too, so a change among them shows in both.
  return {{50, 50, true, false},
          {70, 90, false, true},
          {150, 250, false, true, true},
          {80, 120, false, false, true, true},
          {50, 60, false, true, false, true},
          {60, 70, false, true, false, true},
          {80, 100, false, true, false, true},
          {70, 90, false, false, false, true},
          {80, 100, false, true, false, true}};
}

// The first six entries run from the picture to the pieces; condition, value and date added belong
// to owned copies only.
QList<Column> catalogColumns() { return collectionColumns().mid(0, 6); }

// The list model sorts: a click hands it the column, and its indicator comes back to the header.
template <typename Model>
void followModelSort(SetListTable& table, Model* model) {
  QObject::connect(&table, &SetListTable::sortableHeaderClicked, model, &Model::clickHeader);
  // The table is held by reference. It is also the connection's context object, so the connection
  // ends with the table and the lambda cannot run after it.
  const auto show = [&table, model] { table.setSortIndicator(model->sortIndicator()); };
  QObject::connect(model, &Model::sortIndicatorChanged, &table, show);
  // The signal tells only of later changes, so the order the model already has is shown once by
  // hand.
  show();
}

// Reads the display text of another cell in the same row, so a card shows a text just as the table
// does.
QString sibling(const QModelIndex& index, int column) { return index.siblingAtColumn(column).data().toString(); }

}  // namespace

SetTableView::SetTableView(CollectionSetListModel* model, QWidget* parent, ImageCacheService* images)
    : SetListTable(model, collectionColumns(), Collection::ObjectIDRole, parent) {
  SetTableCellDelegate::Marks marks;
  // The column is tested first, so the favourite role is read only for cells of the name column.
  marks.trailingMark = [](const QModelIndex& index) {
    return index.column() == Collection::NameColumn && index.data(Collection::IsFavoriteRole).toBool()
               ? TrailingMark::favoriteStar
               : TrailingMark::none;
  };
  // The catalog's table leaves both condition fields at -1, a column no valid index has.
  marks.conditionColumn = Collection::ConditionColumn;
  marks.conditionRole = Collection::ConditionRole;
  setItemDelegate(new SetTableCellDelegate(marks, this));
  // A column's delegate takes precedence over the table's general one. The view does not own its
  // delegates, so both are made as children of the table.
  setItemDelegateForColumn(
      Collection::ImageColumn,
      new BrickImageDelegate(Collection::ImageURLRole, BackgroundRemovalStrategy::floodFill, this, images));
  followModelSort(*this, model);
}

CatalogTableContent::CatalogTableContent(CatalogSetListModel* model, QWidget* parent, ImageCacheService* images)
    : SetListTable(model, catalogColumns(), Catalog::SetNumRole, parent) {
  SetTableCellDelegate::Marks marks;
  marks.trailingMark = [](const QModelIndex& index) {
    return index.column() == Catalog::SetNumberColumn && index.data(Catalog::IsOwnedRole).toBool()
               ? TrailingMark::ownedCheckmark
               : TrailingMark::none;
  };
  setItemDelegate(new SetTableCellDelegate(marks, this));
  setItemDelegateForColumn(
      Catalog::ImageColumn,
      new BrickImageDelegate(Catalog::ImageURLRole, BackgroundRemovalStrategy::floodFill, this, images));
  followModelSort(*this, model);
}

void CatalogTableContent::setIdentity(const QString& identity) {
  // Setting the same identity again keeps the scroll position; only a real change goes back to the
  // top.
  if (identity == identity_) return;
  identity_ = identity;
  scrollToTop();
}

namespace {

// The texts both cards read from their row's columns and roles.
struct CardColumns {
  // `name` and `setNumber` are columns, the other three are roles. All are plain ints, so the
  // compiler will not notice two that are swapped in the initialiser.
  int imageURLRole, name, setNumber, yearRole, piecesRole;
  const char* piecesKey;
};

SetCardContent cardFromColumns(const QModelIndex& index, const CardColumns& columns) {
  SetCardContent card;
  card.imageURL = index.data(columns.imageURLRole).toString();
  card.name = sibling(index, columns.name);
  card.setNumber = sibling(index, columns.setNumber);
  // A fact the catalog does not know is left off the card's line.
  const qint64 year = index.data(columns.yearRole).toLongLong();
  // A role without data reads as 0 here; isKnownSetFact then decides whether the number is shown.
  const qint64 pieces = index.data(columns.piecesRole).toLongLong();
  if (isKnownSetFact(year)) card.year = formatSetYear(year);
  if (isKnownSetFact(pieces))
    card.pieces = localizedFormat(QLatin1String(columns.piecesKey), {formatPieceCount(pieces)});
  return card;
}

}  // namespace

SetCardContent collectionCard(const QModelIndex& index) {
  SetCardContent card =
      cardFromColumns(index, {Collection::ImageURLRole, Collection::NameColumn, Collection::SetNumberColumn,
                              Collection::YearRole, Collection::PieceCountRole, "setList.pieceCount.%@"});
  card.isFavorite = index.data(Collection::IsFavoriteRole).toBool();
  card.copyCount = index.data(Collection::CopyCountRole).toInt();
  return card;
}

SetCardContent catalogCard(const QModelIndex& index) {
  SetCardContent card = cardFromColumns(index, {Catalog::ImageURLRole, Catalog::NameColumn, Catalog::SetNumberColumn,
                                                Catalog::YearRole, Catalog::PieceCountRole, "catalog.pieceCount.%@"});
  card.isOwned = index.data(Catalog::IsOwnedRole).toBool();
  return card;
}

}  // namespace pellworth
