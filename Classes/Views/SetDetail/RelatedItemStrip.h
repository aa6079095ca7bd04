#pragma once

#include "DrawnCardsWidget.h"
#include "Views/SetDetail/RelatedItemCard.h"

#include <QList>

#include <optional>
#include <vector>

namespace pellworth {

class ImageCacheService;

// The cards of a set page's row, side by side, 12 apart and padded 4 above and below, drawn by
// one widget: a row of many cards shows a few, and only the cards that get drawn cost anything (a
// card fits its name and asks for its picture when it is first drawn). A click anywhere on a card,
// or Return or Space on the card that has the focus (Tab and the arrow keys move it), announces the
// card's position.
class RelatedItemStrip : public DrawnCardsWidget {
  Q_OBJECT

 public:
  static constexpr int kSpacing = 12;
  static constexpr int kPadding = 4;

  explicit RelatedItemStrip(const QList<RelatedItemCard::Content>& cards, QWidget* parent = nullptr,
                            ImageCacheService* images = nullptr);
  ~RelatedItemStrip() override;

  const QList<RelatedItemCard::Content>& cards() const { return cards_; }
  int cardCount() const override { return int(cards_.size()); }
  QRect cardRect(int index) const override;
  int indexAt(const QPoint& point) const override;
  QString cardName(int index) const override { return cards_[index].name; }
  QString cardDescription(int index) const override { return cards_[index].identifier; }

 signals:
  void cardClicked(int index);
  // The card that has the focus now stands in `rect`, which the row scrolls into view.
  void focusMoved(const QRect& rect);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  PictureSource pictureSource(int index) const override;
  QRect pictureRect(int index) const override;
  QSizeF pictureBox(int index) const override;
  void activate(int index) override { emit cardClicked(index); }
  void focusedCardChanged() override;

 private:
  const QString& fittedName(int index);

  QList<RelatedItemCard::Content> cards_;
  QList<int> lefts_;  // each card's left edge
  std::vector<std::optional<QString>> fittedNames_;
};

}  // namespace pellworth
