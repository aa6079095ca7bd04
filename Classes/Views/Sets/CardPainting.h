#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QStringList>

class QPainter;

namespace pellworth {

// The pieces that the set and minifigure cards draw alike.

// `name` in the lines of cardNameLines, from `topLeft` down, each line `width` wide and one line
// spacing of `font` high with its text centred in it vertically and aligned across it as
// `alignment` says (left or centred); in the painter's pen.
void paintCardName(QPainter& painter, const QPointF& topLeft, qreal width, const QString& name, const QFont& font,
                   Qt::Alignment alignment = Qt::AlignLeft);
// The rounded card: the accent at 10 % with a 2-point accent outline when selected, else the
// control background.
void paintCardBackground(QPainter& painter, const QRectF& card, qreal cornerRadius, bool selected);
// The picture fitted in `box`, at its own size when it was fitted to it (CardPictures); a missing
// one shows a tile with the photo symbol.
void paintCardPicture(QPainter& painter, const QRectF& box, const QImage& picture);
// A small translucent capsule holding `text`, its top-trailing corner at `corner`; the capsule is
// `padding` wider and taller than the text on each side.
QRectF paintCapsuleBadge(QPainter& painter, const QPointF& topTrailing, const QString& text, const QFont& font,
                         const QSizeF& padding);
// The translucent material behind the marks drawn over a picture.
QColor cardBadgeMaterial();

}  // namespace pellworth
