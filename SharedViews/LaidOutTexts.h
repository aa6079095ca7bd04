#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QStaticText>
#include <QString>
#include <QTransform>

#include <utility>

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

}  // namespace pellworth
