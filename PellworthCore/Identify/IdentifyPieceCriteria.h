/*
 * Plain values for the identify-a-piece search: the criteria that go in and the candidate parts
 * that come out, both comparable member by member.
 */
#pragma once

#include "ColorGroup.h"
#include "Identify/PartDimensions.h"
#include "ShapeFamily.h"

#include <QList>
#include <QString>
#include <optional>

namespace pellworth {

// What the user remembers of a loose piece. Absent optionals mean "don't care".
struct IdentifyPieceCriteria {
  QList<ColorGroup> colorGroups;
  // Three states for this and the other require fields: true demands the trait, false demands its
  // absence, and no value leaves it out of the search.
  std::optional<bool> requireTransparent;
  std::optional<ShapeFamily> shape;
  std::optional<bool> requireTechnic;
  std::optional<bool> requireCurved;
  std::optional<bool> requireSloped;
  std::optional<bool> requireStudsOnTop;
  std::optional<bool> requireStudsOnSide;
  std::optional<bool> requireStudsOnBottom;
  QString nameSearchTerm;
  QList<qint64> dimensionAxes;
  // Only qualifies dimensionAxes, so isEmpty ignores it.
  bool dimensionExactAxisCount = false;

  bool isEmpty() const;

  friend bool operator==(const IdentifyPieceCriteria&, const IdentifyPieceCriteria&) = default;
};

// One candidate part of the identify-a-piece tool.
struct IdentifyPieceResult {
  QString partNum;
  QString name;
  int partCatID = 0;
  QString categoryName;
  std::optional<QString> imgURL;
  // Absent when the part has no known sizes; such a part is dropped once sizes are asked for.
  std::optional<PartDimensions> dimensions;

  const QString& id() const { return partNum; }

  friend bool operator==(const IdentifyPieceResult&, const IdentifyPieceResult&) = default;
};

}  // namespace pellworth
