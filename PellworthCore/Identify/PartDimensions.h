#pragma once

#include <QList>
#include <QtGlobal>

namespace pellworth {

// Stud dimensions read from a part name, in the order the name gives them
// ("Brick 2 x 4" → [2, 4]).
struct PartDimensions {
  QList<qint64> axes;

  // Whether the wanted axes fit these dimensions, in any order. Exact: the same
  // multiset of values; otherwise every wanted value needs its own equal axis.
  // No wanted axes fit every part.
  bool matches(const QList<qint64>& input, bool exactAxisCount) const;

  friend bool operator==(const PartDimensions&, const PartDimensions&) = default;
};

}  // namespace pellworth
