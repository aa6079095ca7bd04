/*
 * Lays out and paints a push button whose text wraps to the width it is given. sizeAround and
 * widthHolding go from a text size to a button size through the style, and textWidthIn goes back
 * from a button width to the text's share of it. heightForWidth and textRect both wrap at
 * textWidthIn with the same flags, so the lines painted are those the height was worked out for.
 * Nothing is stored: each answer comes from the current text, font, icon and style.
 */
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
  // Preferred lets a layout narrow the button down to minimumSizeHint; Fixed holds its height to
  // what heightForWidth answers.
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
  // What the style and the icon add to the text, measured on one line and taken as the same at
  // other widths. If 200 of text makes a button of 230, chrome is 30, and a button of 130 leaves
  // the text 100.
  const int chrome = sizeAround(oneLine, fontMetrics().height()).width() - oneLine;
  // The style may keep more room around its contents than it asks for around them: the text is
  // given no more than the contents' rectangle leaves beside the icon.
  QStyleOptionButton option;
  initStyleOption(&option);
  option.rect = QRect(0, 0, width, std::max(height(), 1));
  const int contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width() - iconRoom();
  // At least 1, so a button narrower than its chrome still gives the text a valid width to wrap
  // in.
  return std::max(1, std::min(width - chrome, contents));
}

QRect WrappingButton::textRect() const {
  QStyleOptionButton option;
  initStyleOption(&option);
  const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  // The height of 1 << 20 is more than the lines need, so the width alone decides how they wrap.
  const QSize lines =
      fontMetrics()
          .boundingRect(QRect(0, 0, textWidthIn(width()), 1 << 20), kTextFlags | Qt::AlignCenter, text())
          .size();
  // The icon stands before the lines, the two centred together.
  const int left = room.left() + std::max(0, (room.width() - iconRoom() - lines.width()) / 2) + iconRoom();
  // As high as the whole room, for the drawing to centre the lines in. In a room of 200 with 20
  // for the icon and lines of 100, the icon starts at 40 and the text at 60.
  return {left, room.top(), lines.width(), room.height()};
}

int WrappingButton::widthHolding(int textWidth) const {
  const int width = sizeAround(textWidth, fontMetrics().height()).width();
  // Adds what the text still lacks: if a width of 130 leaves only 94 for a text of 100, the answer
  // is 136.
  return width + std::max(0, textWidth - textWidthIn(width));
}

QSize WrappingButton::sizeHint() const {
  const int width = widthHolding(fontMetrics().size(Qt::TextShowMnemonic, text()).width());
  return {width, heightForWidth(width)};
}

QSize WrappingButton::minimumSizeHint() const {
  int longestWord = 0;
  for (const QString& word : text().split(u' ', Qt::SkipEmptyParts))
    longestWord = std::max(longestWord, fontMetrics().size(Qt::TextShowMnemonic, word).width());
  // Capped at the hint's width, so the minimum never asks for more than the one-line button.
  const int least = std::min(widthHolding(longestWord), sizeHint().width());
  return {least, heightForWidth(least)};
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
  // Cleared in this option only; textRect and the drawing below read the button's own text and
  // icon.
  option.text.clear();
  option.icon = QIcon();
  painter.drawControl(QStyle::CE_PushButtonBevel, option);
  const QRect place = textRect();
  if (!icon().isNull()) {
    const QRect iconPlace(QPoint(place.left() - iconRoom(), place.center().y() - iconSize().height() / 2), iconSize());
    icon().paint(&painter, iconPlace, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
  }
  painter.drawItemText(place, kTextFlags | Qt::AlignCenter, palette(), isEnabled(), text(), QPalette::ButtonText);
  if (option.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(option);
    focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

}  // namespace pellworth
