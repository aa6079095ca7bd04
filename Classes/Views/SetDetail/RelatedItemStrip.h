#pragma once

#include "Views/SetDetail/RelatedItemCard.h"

#include <QList>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace pellworth {

class ImageCacheService;
class ImageLoader;

// The cards of a set page's row, side by side, 12 apart and padded 4 above and below, drawn by
// one widget: a row of many cards shows a few, and only the cards that get drawn cost anything (a
// card fits its name and asks for its picture when it is first drawn). A click anywhere on a card,
// or Return or Space on the card that has the focus (Tab and the arrow keys move it), announces the
// card's position. Screen readers meet each card as a button of its own.
class RelatedItemStrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSpacing = 12;
  static constexpr int kPadding = 4;

  explicit RelatedItemStrip(const QList<RelatedItemCard::Content>& cards, QWidget* parent = nullptr,
                            ImageCacheService* images = nullptr);
  ~RelatedItemStrip() override;

  const QList<RelatedItemCard::Content>& cards() const { return cards_; }
  QRect cardRect(int index) const;
  // -1 where no card is.
  int indexAt(const QPoint& point) const;
  // How many cards asked for their picture so far.
  int picturesAsked() const;
  // -1 while no card has the focus.
  int focusedCard() const { return focused_; }

 signals:
  void cardClicked(int index);
  // The card that has the focus now stands in `rect`, which the row scrolls into view.
  void focusMoved(const QRect& rect);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void hideEvent(QHideEvent* event) override;

 private:
  ImageLoader& loaderFor(int index);
  const QString& fittedName(int index);
  void setFocusedCard(int index);
  void updateSpinner();

  ImageCacheService* images_;
  QList<RelatedItemCard::Content> cards_;
  QList<int> lefts_;  // each card's left edge
  // One per card, made when the card is first drawn.
  std::vector<std::unique_ptr<ImageLoader>> loaders_;
  std::vector<std::optional<QString>> fittedNames_;
  int pressed_ = -1;
  int focused_ = -1;
  QTimer spinnerTimer_;
  int spinnerPhase_ = 0;
};

}  // namespace pellworth
