#pragma once

#include "Concurrency/ServiceThreads.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QList>
#include <QPaintDevice>
#include <QPainter>
#include <QStaticText>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <memory>
#include <utility>
#include <vector>

namespace pellworth {

// Texts laid out once for one font and drawn as often as rows show them: a list shows the same
// colour and category names on many rows, and every row again each time it is painted. Another
// font starts the texts afresh; so does a full cache.
class LaidOutTexts {
 public:
  // Kept at most; one more starts the texts afresh.
  static constexpr qsizetype kMostTexts = 4000;

  const QStaticText& text(const QString& text, const QFont& font) {
    if (font != font_ || texts_.size() >= kMostTexts) {
      texts_.clear();
      elided_.clear();
      font_ = font;
    }
    auto found = texts_.find(text);
    if (found == texts_.end()) {
      QStaticText laidOut(text);
      laidOut.setTextFormat(Qt::PlainText);
      laidOut.prepare(QTransform(), font);
      found = texts_.insert(text, laidOut);
    }
    return *found;
  }

  // `text`, cut with an ellipsis where it is wider than `room`.
  const QStaticText& fitted(const QString& text, const QFont& font, int room) {
    const QStaticText& whole = this->text(text, font);
    if (whole.size().width() <= room) return whole;
    const std::pair<QString, int> key(text, room);
    auto cut = elided_.constFind(key);
    if (cut == elided_.cend()) cut = elided_.insert(key, QFontMetrics(font).elidedText(text, Qt::ElideRight, room));
    // A copy: laying the cut text out may start the texts afresh, the kept cut texts with them.
    const QString shown = *cut;
    return this->text(shown, font);
  }

 private:
  QFont font_;
  QHash<QString, QStaticText> texts_;
  QHash<std::pair<QString, int>, QString> elided_;
};

// The `Texts` (a struct with a `font`) of `font`, kept for the whole process and used on the main
// thread; `fill` sets up one made for a font not kept yet. At most `most` fonts are kept, then
// they start afresh. Never destroyed, so never after the fonts' application is gone.
template <typename Texts, typename Fill>
Texts& keptPerFont(const QFont& font, std::size_t most, Fill fill) {
  static auto* const perFont = new std::vector<std::unique_ptr<Texts>>;
  for (const auto& each : *perFont) {
    if (each->font == font) return *each;
  }
  if (perFont->size() >= most) perFont->clear();
  auto texts = std::make_unique<Texts>();
  texts->font = font;
  fill(*texts);
  perFont->push_back(std::move(texts));
  return *perFont->back();
}

// The texts of the whole process laid out once (`QStaticText`) and drawn as often as views show
// them: rows and cards repeat names, and every one again each time it is painted. Each text is
// kept by its words, font and the width it was cut or broken at; once kKeptLaidOutTexts are kept,
// the least recently asked for goes. Off the main thread a text is laid out afresh and not kept.
inline constexpr int kKeptLaidOutTexts = 8000;

// `text` on one line in `font`.
QStaticText laidOutText(const QString& text, const QFont& font);
// `text` on one line, cut with an ellipsis (where `mode` says) where it is wider than `room`.
QStaticText fittedText(const QString& text, const QFont& font, int room, Qt::TextElideMode mode = Qt::ElideRight);
// `text` in at most two lines of `width`, the second one cut with an ellipsis at its end.
QStringList cardNameLines(const QString& text, const QFont& font, int width);
// The lines of cardNameLines, laid out.
QList<QStaticText> laidOutCardName(const QString& text, const QFont& font, int width);

// Draws one line of `text` in the painter's font and pen as `painter.drawText(box, alignment,
// text)` does, from its kept layout where kept layouts can stand for drawing on `painter`.
void drawTextLine(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text);

// Whether kept layouts can stand for drawing on `painter`: the screen or an image, from the main
// thread, whose texts alone are kept; a printer or a worker lays its texts out itself.
inline bool drawsLaidOutTexts(const QPainter& painter) {
  const int device = painter.device()->devType();
  return (device == QInternal::Widget || device == QInternal::Pixmap || device == QInternal::Image) && isMainThread();
}

}  // namespace pellworth
