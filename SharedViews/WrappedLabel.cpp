#include "WrappedLabel.h"

namespace pellworth {

WrappedLabel::WrappedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setWordWrap(true); }

int WrappedLabel::heightForWidth(int width) const {
  // A few widths at a time; anything more starts afresh.
  if (text() != measuredText_ || font() != measuredFont_ || heights_.size() >= 16) {
    heights_.clear();
    measuredText_ = text();
    measuredFont_ = font();
  }
  if (const auto found = heights_.constFind(width); found != heights_.cend()) return *found;
  const int height = QLabel::heightForWidth(width);
  heights_.insert(width, height);
  return height;
}

// A new style, palette or margins may measure differently.
void WrappedLabel::changeEvent(QEvent* event) {
  heights_.clear();
  QLabel::changeEvent(event);
}

}  // namespace pellworth
