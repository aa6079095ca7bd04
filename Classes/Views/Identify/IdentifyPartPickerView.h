#pragma once

#include "Views/Identify/IdentifyPickerView.h"

namespace pellworth {

// Picks a catalog part (one row per part number) or a part search term, with optional colour
// groups that travel in the filter.
class IdentifyPartPickerView : public IdentifyPickerView {
  Q_OBJECT

 public:
  explicit IdentifyPartPickerView(OnPick onPick, CatalogSource catalog = sharedCatalogSource(),
                                  QWidget* parent = nullptr, ImageCacheService* images = nullptr)
      : IdentifyPickerView(IdentifyPickerViewModel::Kind::parts, std::move(onPick), std::move(catalog), parent,
                           images) {}
};

}  // namespace pellworth
