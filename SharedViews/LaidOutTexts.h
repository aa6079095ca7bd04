#pragma once

#include "Concurrency/ServiceThreads.h"

#include <QFont>
#include <QGuiApplication>
#include <QList>
#include <QPaintDevice>
#include <QPainter>
#include <QStaticText>
#include <QString>
#include <QStringList>

namespace pellworth {

// The texts of the whole process laid out once (`QStaticText`) and drawn as often as views show
// them: rows and cards repeat names, and every one again each time it is painted. Each text is
// kept by its words, font and the width it was cut or broken at; once kKeptLaidOutTexts are kept,
// the least recently asked for goes. Off the main thread a text is laid out afresh and not kept.
inline constexpr int kKeptLaidOutTexts = 8000;

// `text` on one line in `font`, read in `direction` as a painter of that direction reads it (the
// painter of a widget, in the application's): a name that starts in Hebrew keeps its ".csv" after
// it in a left-to-right window, and before it where the direction is left to the text.
QStaticText laidOutText(const QString& text, const QFont& font,
                        Qt::LayoutDirection direction = QGuiApplication::layoutDirection());
// `text` on one line, cut with an ellipsis (where `mode` says) where it is wider than `room`.
QStaticText fittedText(const QString& text, const QFont& font, int room, Qt::TextElideMode mode = Qt::ElideRight,
                       Qt::LayoutDirection direction = QGuiApplication::layoutDirection());
// `text` in at most two lines of `width`, the second one cut with an ellipsis at its end.
QStringList cardNameLines(const QString& text, const QFont& font, int width);
// The lines of cardNameLines, laid out.
QList<QStaticText> laidOutCardName(const QString& text, const QFont& font, int width);

// Draws one line of `text` in the painter's font, pen and direction as `painter.drawText(box,
// alignment, text)` does, from its kept layout where kept layouts can stand for drawing on
// `painter`.
void drawTextLine(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text);

// Whether kept layouts can stand for drawing on `painter`: the screen or an image, from the main
// thread, whose texts alone are kept; a printer or a worker lays its texts out itself.
inline bool drawsLaidOutTexts(const QPainter& painter) {
  const int device = painter.device()->devType();
  return (device == QInternal::Widget || device == QInternal::Pixmap || device == QInternal::Image) && isMainThread();
}

}  // namespace pellworth
