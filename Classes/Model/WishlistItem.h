/*
 * Holds a wished-for set as a self-contained record: its facts are attributes of the item itself,
 * with no relationship to a catalog set or an owned copy.
 */
#pragma once

#include "ObjectStore/ManagedObject.h"

#include <QDateTime>

namespace pellworth {

// A wish-listed set, kept apart from the catalog copies.
class WishlistItem : public ManagedObject {
 public:
  // PersistenceController::resetCollection() names this entity by its own literal, so both must
  // change together.
  static QString entityName() { return QStringLiteral("WishlistItem"); }

  PELLWORTH_ATTRIBUTE(std::optional<QString>, setNumber, setSetNumber)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, setName, setSetName)
  PELLWORTH_ATTRIBUTE(qint16, year, setYear)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, themeName, setThemeName)
  PELLWORTH_ATTRIBUTE(qint32, pieceCount, setPieceCount)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, imageURL, setImageURL)
  PELLWORTH_ATTRIBUTE(std::optional<QDateTime>, dateAdded, setDateAdded)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, notes, setNotes)
};

}  // namespace pellworth
