#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace pellworth::tour {

// One run of text a window draws: where (in the window's points, cut to what shows of it), what,
// and in which colour.
struct RecordedText {
  QRect rect;
  QString text;
  QColor colour;
};

// Every text `window` draws, as it paints itself and its children once more onto a device that
// records each run of text instead of drawing it. Texts drawn into a kept picture first (cached
// shapes) are pictures by then and are not seen.
QList<RecordedText> recordTexts(QWidget* window);

}  // namespace pellworth::tour
