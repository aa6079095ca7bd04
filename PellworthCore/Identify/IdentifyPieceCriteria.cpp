/*
 * Tells whether the user gave any criterion; an optional holding false counts as one,
 * dimensionExactAxisCount alone does not.
 */
#include "Identify/IdentifyPieceCriteria.h"

namespace pellworth {

bool IdentifyPieceCriteria::isEmpty() const {
  return colorGroups.isEmpty() && !requireTransparent && !shape && !requireTechnic && !requireCurved &&
         !requireSloped && !requireStudsOnTop && !requireStudsOnSide && !requireStudsOnBottom &&
         nameSearchTerm.isEmpty() && dimensionAxes.isEmpty();
}

}  // namespace pellworth
