#pragma once

#include "Images/BackgroundRemovalStrategy.h"

#include <QCache>
#include <QImage>
#include <QSet>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;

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
// drawn, and only their pictures are requested: background-free pictures from the image
// pipeline, a few at a time, the view repainted as each arrives.
class SetCardDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // Pictures requested at once; the rest wait until the view repaints.
  static constexpr int maxPendingLoads = 12;

  explicit SetCardDelegate(QAbstractItemView* view, ImageCacheService* service = nullptr);

  // The card width the grid lays out; the height follows from it.
  void setCardWidth(int width) { cardWidth_ = width; }
  int cardWidth() const { return cardWidth_; }
  // Whether a card is the selected one (the grid keeps the selection, not the view's model).
  void setSelectionTest(std::function<bool(const QModelIndex&)> isSelected) { isSelected_ = std::move(isSelected); }
  // Where a row's card content comes from.
  void setCardSource(SetCardSource source) { source_ = std::move(source); }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  int pendingCount() const { return int(pending_.size()); }
  bool hasPicture(const QString& url) const { return pictures_.contains(url); }

 private:
  QImage picture(const QString& url) const;
  void request(const QString& url) const;
  QImage remember(const QString& url, QImage picture) const;

  QAbstractItemView* view_;
  ImageCacheService* service_;
  int cardWidth_ = 200;
  std::function<bool(const QModelIndex&)> isSelected_;
  SetCardSource source_;
  // Pictures scaled for the largest card, by URL; the cost is in kilobytes.
  mutable QCache<QString, QImage> pictures_;
  mutable QSet<QString> pending_;
  mutable QSet<QString> failed_;
};

// Paints one card in `rect` (also used by tests to look at a card without a view).
void paintSetCard(QPainter& painter, const QRect& rect, const SetCardContent& content, const QImage& picture,
                  bool selected);

}  // namespace pellworth
