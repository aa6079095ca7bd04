#pragma once

#include "Images/BackgroundRemovalStrategy.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace pellworth {

class ImageCacheService;
class ImageLoader;

// A widget that draws many picture cards itself instead of holding a widget per card, so only
// the cards that get drawn cost anything: a card asks for its picture the first time it is drawn,
// and a spinner turns over the pictures under way. A click, or Space or Return on the card that
// has the focus (Tab and the arrow keys move it, up and down to the nearest card of the next row),
// activates the card. Screen readers meet the
// widget as a list and each card as a button of its own, with its name, description, place and a
// press.
class DrawnCardsWidget : public QWidget {
  Q_OBJECT

 public:
  struct PictureSource {
    std::optional<QString> url;
    BackgroundRemovalStrategy backgroundRemoval = BackgroundRemovalStrategy::floodFill;
  };

  ~DrawnCardsWidget() override;

  virtual int cardCount() const = 0;
  virtual QRect cardRect(int index) const = 0;
  // -1 where no card is.
  virtual int indexAt(const QPoint& point) const = 0;
  // How many cards asked for their picture so far.
  int picturesAsked() const;
  // -1 while no card has the focus.
  int focusedCard() const { return focused_; }
  // What a screen reader says of a card.
  virtual QString cardName(int index) const = 0;
  virtual QString cardDescription(int index) const = 0;
  // Whether a card that toggles is on; none for a card that only acts.
  virtual std::optional<bool> isCardChecked(int) const { return std::nullopt; }
  // Activates a card as a click on it does.
  void pressCard(int index);
  // The focused card is where the keyboard is: a scroll area the focus comes into shows that card,
  // not the middle of a tall grid.
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 protected:
  explicit DrawnCardsWidget(QWidget* parent = nullptr, ImageCacheService* images = nullptr);

  virtual PictureSource pictureSource(int index) const = 0;
  // What a turn of the spinner repaints.
  virtual QRect pictureRect(int index) const { return cardRect(index); }
  // The box, in points, a card's picture is fitted into where it is drawn: a worker fits it there.
  virtual QSizeF pictureBox(int index) const = 0;
  virtual void activate(int index) = 0;
  // After the focus moved to another card, or off the cards (-1).
  virtual void focusedCardChanged() {}

  // The loading state of the card's picture, fitted to its box; the first call asks for it, and so
  // does a call after the box changed size.
  ImageLoader& loaderFor(int index);
  int spinnerPhase() const { return spinnerPhase_; }
  // For new cards: no picture asked, nothing pressed; the focus on `focused`.
  void resetCards(int focused);
  void setFocusedCard(int index);
  // Runs the spinner while a picture that was asked for loads; a paint ends with it.
  void updateSpinner();

  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // A card opens what it shows: the second press of a double-click opens it no second time. A
  // widget whose cards toggle counts it as a press of its own.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // The shared cache unless one was given, taken when a first picture is asked for.
  ImageCacheService* images_;
  // One per card, made when the card is first drawn.
  std::vector<std::unique_ptr<ImageLoader>> loaders_;
  int pressed_ = -1;
  int focused_ = -1;
  QTimer spinnerTimer_;
  int spinnerPhase_ = 0;
};

}  // namespace pellworth
