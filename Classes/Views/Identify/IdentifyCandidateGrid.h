#pragma once

#include "Views/Identify/IdentifyCandidateCard.h"

#include <QList>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace pellworth {

class ImageCacheService;
class ImageLoader;

// The cards of an identify form's candidates, drawn by one widget in as many columns as fit at
// the cards' minimum width. Only the cards that get drawn cost anything: a card asks for its
// picture when it is first drawn. A click, or Space or Return on the card that has the focus
// (Tab moves it), announces the card's position.
class IdentifyCandidateGrid : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSpacing = 12;

  explicit IdentifyCandidateGrid(QWidget* parent = nullptr, ImageCacheService* images = nullptr);
  ~IdentifyCandidateGrid() override;

  // Cards with other content start again: no picture, no focus.
  void setCards(const QList<IdentifyCandidateCard::Content>& cards);
  const QList<IdentifyCandidateCard::Content>& cards() const { return cards_; }
  QRect cardRect(int index) const;
  // -1 where no card is.
  int indexAt(const QPoint& point) const;
  int columnCount() const;
  // How many cards asked for their picture so far.
  int picturesAsked() const;
  // -1 while no card has the focus.
  int focusedCard() const { return focused_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 signals:
  void cardPicked(int index);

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
  int columnWidth() const;
  ImageLoader& loaderFor(int index);
  void setFocusedCard(int index);
  void updateSpinner();

  ImageCacheService* images_;
  QList<IdentifyCandidateCard::Content> cards_;
  // One per card, made when the card is first drawn.
  std::vector<std::unique_ptr<ImageLoader>> loaders_;
  int pressed_ = -1;
  int focused_ = -1;
  QTimer spinnerTimer_;
  int spinnerPhase_ = 0;
};

}  // namespace pellworth
