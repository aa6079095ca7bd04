#pragma once

#include "Views/Minifigs/MinifigGridItemView.h"
#include "Views/Sets/CardDelegate.h"

#include <QModelIndex>

#include <functional>

namespace pellworth {

class ImageCacheService;

// One card of a minifigure grid, with the marks the collection list lays over its picture.
struct MinifigCard {
  MinifigGridItemView item;
  // The copies of the figure, shown from two on.
  int copyCount = 0;
  // The link mark of a copy that came from a set.
  bool cameFromSet = false;
};

using MinifigCardSource = std::function<MinifigCard(const QModelIndex& index)>;

// Paints the minifigure cards of a grid; the grid decides which card is selected.
class MinifigCardDelegate : public CardDelegate {
  Q_OBJECT

 public:
  explicit MinifigCardDelegate(MinifigCardSource source, ImageCacheService* service = nullptr,
                               QObject* parent = nullptr);

  QSize cardSize(int width) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  MinifigCardSource source_;
};

// Paints one card with its marks in `rect` (also used by tests to look at a card without a view).
void paintMinifigCard(QPainter& painter, const QRect& rect, const MinifigCard& card, const QImage& picture);

}  // namespace pellworth
