#pragma once

#include "Services/Rebrickable/RebrickableCatalog.h"
#include "Views/Identify/IdentifyPreviewSheet.h"

namespace pellworth {

class NotificationCenter;

// The preview of a set found by the identify-a-set form: its number as shown (without "-1"), its
// year and pieces; revealing asks the main window for the set by its stored number.
class IdentifyResultSheet : public IdentifyPreviewSheet {
  Q_OBJECT

 public:
  using CatalogSetResult = RebrickableCatalog::CatalogSetResult;

  explicit IdentifyResultSheet(const CatalogSetResult& catalogSet, QWidget* parent = nullptr,
                               NotificationCenter* center = nullptr, ImageCacheService* images = nullptr);

  const CatalogSetResult& catalogSet() const { return catalogSet_; }
  // The year as plain digits and the pieces in the locale's grouping.
  static QStringList yearAndPiecesTexts(const CatalogSetResult& catalogSet);

 private:
  CatalogSetResult catalogSet_;
};

}  // namespace pellworth
