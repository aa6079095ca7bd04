#pragma once

#include "DrawnCardsWidget.h"
#include "Views/Identify/IdentifyCandidateCard.h"

#include <QList>

namespace pellworth {

class ImageCacheService;

// The cards of an identify form's candidates, drawn by one widget in as many columns as fit at
// the cards' minimum width. Only the cards that get drawn cost anything: a card asks for its
// picture when it is first drawn. A click, or Space or Return on the card that has the focus
// (Tab and the arrow keys move it), announces the card's position.
class IdentifyCandidateGrid : public DrawnCardsWidget {
  Q_OBJECT

 public:
  static constexpr int kSpacing = 12;

  explicit IdentifyCandidateGrid(QWidget* parent = nullptr, ImageCacheService* images = nullptr);
  ~IdentifyCandidateGrid() override;

  // Cards with other content start again: no picture, no focus.
  void setCards(const QList<IdentifyCandidateCard::Content>& cards);
  const QList<IdentifyCandidateCard::Content>& cards() const { return cards_; }
  int cardCount() const override { return int(cards_.size()); }
  QRect cardRect(int index) const override;
  int indexAt(const QPoint& point) const override;
  QString cardName(int index) const override { return cards_[index].name; }
  QString cardDescription(int index) const override { return cards_[index].caption; }
  int columnCount() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 signals:
  void cardPicked(int index);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  PictureSource pictureSource(int index) const override;
  QSizeF pictureBox(int index) const override;
  void activate(int index) override { emit cardPicked(index); }
  void focusedCardChanged() override;

 private:
  int columnWidth() const;

  QList<IdentifyCandidateCard::Content> cards_;
};

}  // namespace pellworth
