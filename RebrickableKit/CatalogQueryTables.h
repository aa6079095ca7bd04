#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

#include <utility>

namespace pellworth {

class SQLiteConnection;

// Derived tables that the application's catalog queries read instead of
// aggregating the inventory lines on every call: the distinct part, colour and
// image triples with their names, the sets each colour group makes up a share
// of, the quantities of each part and colour per set, and each part's image. Built
// once, after the base tables and their indexes; the plain queries never read
// them, so their plans stay as they are.
namespace CatalogQueryTables {

// The layout the readers expect, stored in "catalog_query_tables".
inline constexpr int version = 2;

// The least share of a set's non-spare pieces that a colour group must make up
// for identify-a-set to find the set by that group.
inline constexpr double colorGroupShare = 0.15;

// Each part's image: that of its earliest inventory line that has one. The builder folds
// the lines into it as they stream in, which spares a grouping pass over every line.
class PartImages {
 public:
  // Call once per stored inventory line, in the order the lines are stored.
  void addLine(QByteArrayView partNum, QByteArrayView image) {
    if (!images_.contains(QByteArray::fromRawData(partNum.data(), partNum.size())))
      images_.insert(partNum.toByteArray(), image.toByteArray());
  }
  const QHash<QByteArray, QByteArray>& images() const { return images_; }

 private:
  QHash<QByteArray, QByteArray> images_;
};

// The non-spare quantity of each inventory and colour, folded from the lines as they stream
// in; the sets each colour group makes up a share of are reckoned from it.
class InventoryColorQuantities {
 public:
  void addLine(qint64 inventoryID, qint64 colorID, qint64 quantity, bool isSpare) {
    if (!isSpare) quantities_[{inventoryID, colorID}] += quantity;
  }
  const QHash<std::pair<qint64, qint64>, qint64>& quantities() const { return quantities_; }

 private:
  QHash<std::pair<qint64, qint64>, qint64> quantities_;
};

// What the builder gathers from every stored inventory line while the lines stream in.
struct StreamedLines {
  PartImages partImages;
  InventoryColorQuantities colorQuantities;
};

// Creates and fills the tables; throws the connection's SQLiteError. Without streamed
// lines, what they hold is gathered from the stored inventory lines.
void create(SQLiteConnection& db, const StreamedLines* lines = nullptr);

}  // namespace CatalogQueryTables
}  // namespace pellworth
