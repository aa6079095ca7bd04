#pragma once

#include "Views/Sets/CardDelegate.h"

#include <QImage>
#include <QModelIndex>

#include <functional>

namespace pellworth {

class ImageCacheService;

// What one card shows. The grid's owner reads it from its model's row.
struct SetCardContent {
  QString imageURL;
  QString name;
  QString setNumber;
  QString year;
  QString pieces;
  bool isFavorite = false;
  bool isOwned = false;
  int copyCount = 0;

  // The copy-count capsule's text; empty below two copies.
  QString countBadge() const;
  // The card as one accessibility element: its texts and marks in reading order.
  QString accessibleText() const;
};

using SetCardSource = std::function<SetCardContent(const QModelIndex& index)>;

// Paints the set cards of a grid. Only the cards the view asks to paint (the visible ones) are
// drawn, and only their pictures are requested.
class SetCardDelegate : public CardDelegate {
  Q_OBJECT

 public:
  explicit SetCardDelegate(SetCardSource source, ImageCacheService* service = nullptr, QObject* parent = nullptr);

  QSize cardSize(int width) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  SetCardSource source_;
};

// Paints one card in `rect` (also used by tests to look at a card without a view).
void paintSetCard(QPainter& painter, const QRect& rect, const SetCardContent& content, const QImage& picture,
                  bool selected);

}  // namespace pellworth
