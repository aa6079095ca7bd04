#pragma once

#include "Model/OwnedItem.h"

#include <QDateTime>
#include <QUuid>

namespace pellworth {

class CatalogSet;
class MinifigCollectionItem;
class PartInventoryEntry;

// One owned copy of a set. Enumerated fields hold the raw values of their enumerations.
class BrickSet : public OwnedItem {
 public:
  static QString entityName() { return QStringLiteral("BrickSet"); }

  PELLWORTH_ATTRIBUTE(std::optional<QUuid>, id, setId)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, boxCondition, setBoxCondition)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, instructionsCondition, setInstructionsCondition)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, builtStatus, setBuiltStatus)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, stickerStatus, setStickerStatus)
  PELLWORTH_ATTRIBUTE(std::optional<QString>, completeness, setCompleteness)

  std::shared_ptr<CatalogSet> catalogSet() const;
  void setCatalogSet(const CatalogSet* value);
  QList<std::shared_ptr<PartInventoryEntry>> partInventoryEntries() const;
  QList<std::shared_ptr<MinifigCollectionItem>> minifigCollectionItems() const;

  // The catalog set's name, else its number; absent without a catalog set or both.
  std::optional<QString> displayName() const;
  // The catalog set's number; absent without a catalog set.
  std::optional<QString> setNumber() const;
  // The checklist entries in no defined order.
  QList<std::shared_ptr<PartInventoryEntry>> inventoryEntryList() const { return partInventoryEntries(); }
};

}  // namespace pellworth
