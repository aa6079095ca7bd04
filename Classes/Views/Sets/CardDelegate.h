#pragma once

#include <QSize>
#include <QStyledItemDelegate>

#include <functional>

namespace pellworth {

class CardPictures;

// What the card delegates of the grids share: the card width the grid lays out (the height
// follows from it), the selection test of the grid that keeps the selection, and the pictures.
class CardDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  CardDelegate(CardPictures* pictures, QObject* parent = nullptr);

  void setCardWidth(int width) { cardWidth_ = width; }
  int cardWidth() const { return cardWidth_; }
  void setSelectionTest(std::function<bool(const QModelIndex&)> isSelected) { isSelected_ = std::move(isSelected); }
  // The size of a card `width` wide.
  virtual QSize cardSize(int width) const = 0;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  CardPictures* pictures() const { return pictures_; }
  int pendingCount() const;
  bool hasPicture(const QString& url) const;

 protected:
  bool isSelected(const QModelIndex& index) const { return isSelected_ && isSelected_(index); }

 private:
  CardPictures* pictures_;
  int cardWidth_ = 200;
  std::function<bool(const QModelIndex&)> isSelected_;
};

}  // namespace pellworth
