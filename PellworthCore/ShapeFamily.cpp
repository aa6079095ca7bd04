/*
 * Answers questions about a shape family from one fixed table, which the three public functions
 * read through `info`.
 */
#include "ShapeFamily.h"

namespace pellworth {

namespace {

struct FamilyInfo {
  const char* systemImage;
  QList<int> categoryIDs;
  int axisCount;
};

// Rows are found by the enumerator's value, so they must stand in the order of ShapeFamily:
// `windowDoor` has the value 5 and takes the sixth row. A new family needs its row at the same
// place. The table is built on first use and outlives the returned reference.
const FamilyInfo& info(ShapeFamily family) {
  static const FamilyInfo table[] = {
      {"square.grid.3x3.fill", {3, 5, 6, 8, 11, 20, 37}, 3},
      {"square.fill", {9, 14, 15, 19, 21, 49, 67}, 2},
      {"circle.fill", {6, 20, 21, 37, 47, 67}, 2},
      {"circle", {20, 21, 67}, 2},
      {"circle.circle", {29}, 2},
      {"door.left.hand.open", {16, 47}, 3},
      {"rectangle.split.2x1.fill", {23, 40}, 3},
      {"leaf.fill", {76}, 0},
      {"pawprint.fill", {28, 74, 75}, 0},
      {"square.stack.3d.up", {58}, 0},
      {"gear", {8, 12, 22, 25, 26, 40, 44, 45, 46, 51, 52, 53, 54, 55}, 0},
  };
  return table[static_cast<int>(family)];
}

}  // namespace

QString systemImage(ShapeFamily family) { return QString::fromLatin1(info(family).systemImage); }
QList<int> categoryIDs(ShapeFamily family) { return info(family).categoryIDs; }
int dimensionAxisCount(ShapeFamily family) { return info(family).axisCount; }

}  // namespace pellworth
