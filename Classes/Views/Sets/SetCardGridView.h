#pragma once

#include "Views/Sets/CardGridView.h"
#include "Views/Sets/SetCardDelegate.h"

namespace pellworth {

class ImageCacheService;

// A grid of set cards, with their content from the owner's card source.
class SetCardGridView : public CardGridView {
  Q_OBJECT

 public:
  SetCardGridView(int selectionKeyRole, SetCardSource source, QWidget* parent = nullptr,
                  ImageCacheService* images = nullptr)
      : CardGridView(selectionKeyRole, new SetCardDelegate(std::move(source), images), parent) {}
};

}  // namespace pellworth
