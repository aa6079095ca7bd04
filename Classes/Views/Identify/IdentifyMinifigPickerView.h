#pragma once

#include "Views/Identify/IdentifyPickerView.h"

namespace pellworth {

// Picks a catalog minifigure or a minifigure search term.
class IdentifyMinifigPickerView : public IdentifyPickerView {
  Q_OBJECT

 public:
  explicit IdentifyMinifigPickerView(OnPick onPick, CatalogSource catalog = sharedCatalogSource(),
                                     QWidget* parent = nullptr, ImageCacheService* images = nullptr)
      : IdentifyPickerView(IdentifyPickerViewModel::Kind::minifigs, std::move(onPick), std::move(catalog), parent,
                           images) {}
};

}  // namespace pellworth
