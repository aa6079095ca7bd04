/*
 * A plain value type that holds an owned set's details, acquisition, condition, disposal and trash
 * state, with optionals keeping "not given" apart from an empty text or a zero.
 */
#pragma once

#include "CollectionEnums.h"
#include "Decimal.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellworth {

// One owned copy as plain values, the row of CSVCodec's text.
struct InventoryRecord {
  QUuid id;
  QString setNumber;
  std::optional<QString> setName;
  std::optional<qint64> year;
  std::optional<QString> theme;
  std::optional<qint64> pieceCount;
  QDateTime dateAdded;
  bool isFavorite = false;
  std::optional<QString> notes;
  std::optional<AcquisitionType> acquisitionType;
  std::optional<QDateTime> acquisitionDate;
  std::optional<QString> acquisitionSource;
  std::optional<Decimal> pricePaid;
  std::optional<QString> priceCurrency;
  std::optional<OverallCondition> overallCondition;
  std::optional<BoxCondition> boxCondition;
  std::optional<InstructionsCondition> instructionsCondition;
  std::optional<BuiltStatus> builtStatus;
  std::optional<StickerStatus> stickerStatus;
  std::optional<SetCompleteness> completeness;
  // The flag and the disposal fields below are independent members; nothing here clears or
  // requires one when the other changes.
  bool isDisposed = false;
  std::optional<DisposalType> disposalType;
  std::optional<QDateTime> disposalDate;
  std::optional<Decimal> disposalPrice;
  std::optional<QString> disposalCurrency;
  std::optional<QString> disposalNotes;
  bool isTrashed = false;
  std::optional<QDateTime> trashedDate;

  // Compares member by member, so a new field joins the comparison by itself, and an absent text
  // differs from an empty one.
  bool operator==(const InventoryRecord&) const = default;
};

}  // namespace pellworth
