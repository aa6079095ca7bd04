#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QFont;
class QPainter;

namespace pellworth {

// The card of one minifigure in a grid: its square picture with a green check mark when the
// collection holds a copy, and its name below in two lines. The selected card is tinted and
// outlined in the accent colour; every other card has the same outline in no colour, so selecting
// moves nothing. A plain value: it keeps no state and handles no input (the grid does).
struct MinifigGridItemView {
  static constexpr int kPadding = 10;
  static constexpr int kPictureSpacing = 8;
  static constexpr int kCornerRadius = 12;
  static constexpr int kMarkInset = 6;

  QString figNum;
  QString name;
  int numParts = 0;
  std::optional<QString> imgURL;
  bool isSelected = false;
  bool isOwned = false;

  static QFont nameFont();
  // A card `width` wide: the square picture, the name's two lines, the padding around.
  static QSize cardSize(int width);
  // Where the picture sits in a card drawn in `card`.
  static QRectF pictureRect(const QRect& card);

  // Draws the card in `rect` with `picture` (a null image shows the missing-picture tile).
  void paint(QPainter& painter, const QRect& rect, const QImage& picture) const;
  // The card as one accessibility element: the name, then the check mark's meaning.
  QString accessibleText() const;
};

}  // namespace pellworth
