#pragma once

#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace pellworth {

// Draws a shape that many rows repeat (an empty picture tile, a colour swatch) from a picture made
// the first time its `look` (everything else the shape is drawn from: colours, kind, fonts, text),
// size, device ratio and offset within a pixel are asked for with the application's font and
// palette, which the look need not name. `draw` paints the shape into `rect` as it would on the screen. Where
// the picture cannot stand for the shape (a printer, a turned or scaled painter, a worker thread),
// `draw` paints on `painter` directly.
void paintCachedShape(QPainter& painter, const QRectF& rect, const QString& look,
                      const std::function<void(QPainter&, const QRectF&)>& draw);

// The same for a frame of any size whose edges and inside repeat one pixel along it (a rounded
// box): the picture holds only its corners, `corner` pixels square, and one pixel of each edge and
// of the inside, whose colours fill the rest, so a frame that grows makes no new picture and a
// repaint of a small part of it draws little. Off the pixel grid the frame is kept whole, as
// paintCachedShape keeps it.
void paintCachedFrame(QPainter& painter, const QRectF& rect, const QString& look, int corner,
                      const std::function<void(QPainter&, const QRectF&)>& draw);

}  // namespace pellworth
