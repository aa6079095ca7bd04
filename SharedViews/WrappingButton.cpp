#include "WrappingButton.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>

namespace pellworth {

namespace {

constexpr int kIconSpacing = 4;
constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextShowMnemonic;

}  // namespace

WrappingButton::WrappingButton(QWidget* parent) : QPushButton(parent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed, QSizePolicy::PushButton);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int WrappingButton::iconRoom() const { return icon().isNull() ? 0 : iconSize().width() + kIconSpacing; }

QSize WrappingButton::sizeAround(int textWidth, int textHeight) const {
  QStyleOptionButton option;
  initStyleOption(&option);
  const int iconHeight = icon().isNull() ? 0 : iconSize().height();
  const QSize contents(iconRoom() + textWidth, std::max(textHeight, iconHeight));
  return style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, this);
}

int WrappingButton::textWidthIn(int width) const {
  const int oneLine = fontMetrics().size(Qt::TextShowMnemonic, text()).width();
  const int chrome = sizeAround(oneLine, fontMetrics().height()).width() - oneLine;
  return std::max(1, width - chrome);
}

QSize WrappingButton::minimumSizeHint() const {
  int longestWord = 0;
  for (const QString& word : text().split(u' ', Qt::SkipEmptyParts))
    longestWord = std::max(longestWord, fontMetrics().size(Qt::TextShowMnemonic, word).width());
  const QSize least = sizeAround(longestWord, fontMetrics().height());
  return {std::min(least.width(), sizeHint().width()), heightForWidth(least.width())};
}

int WrappingButton::heightForWidth(int width) const {
  const QRect lines =
      fontMetrics().boundingRect(QRect(0, 0, textWidthIn(width), 1 << 20), kTextFlags | Qt::AlignCenter, text());
  return sizeAround(lines.width(), lines.height()).height();
}

void WrappingButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  option.icon = QIcon();
  painter.drawControl(QStyle::CE_PushButtonBevel, option);
  QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  const QRect lines = fontMetrics().boundingRect(room, kTextFlags | Qt::AlignCenter, text());
  if (!icon().isNull()) {
    // The icon stands before the lines, the two centred together.
    const int together = iconRoom() + lines.width();
    const int left = room.left() + std::max(0, (room.width() - together) / 2);
    const QRect place(QPoint(left, room.center().y() - iconSize().height() / 2), iconSize());
    icon().paint(&painter, place, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    room.setLeft(left + iconRoom());
    room.setWidth(lines.width());
  }
  painter.drawItemText(room, kTextFlags | Qt::AlignCenter, palette(), isEnabled(), text(), QPalette::ButtonText);
  if (option.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(option);
    focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

}  // namespace pellworth
