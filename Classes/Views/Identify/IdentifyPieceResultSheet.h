#pragma once

#include "Identify/IdentifyPieceCriteria.h"
#include "Views/Identify/IdentifyPreviewSheet.h"

namespace pellworth {

class NotificationCenter;

// The preview of a piece found by the identify-a-piece form: its number as stored and its
// category (left out when empty); revealing asks the main window for the part.
class IdentifyPieceResultSheet : public IdentifyPreviewSheet {
  Q_OBJECT

 public:
  explicit IdentifyPieceResultSheet(const IdentifyPieceResult& part, QWidget* parent = nullptr,
                                    NotificationCenter* center = nullptr, ImageCacheService* images = nullptr);

  const IdentifyPieceResult& part() const { return part_; }

 private:
  IdentifyPieceResult part_;
};

}  // namespace pellworth
