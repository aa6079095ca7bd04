#include "WrappingButton.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QStyle>

using namespace pellworth;

namespace {

// The lines as the button lays them out where it draws them.
QRect linesIn(const WrappingButton& button, const QRect& place) {
  return button.fontMetrics().boundingRect(place, Qt::TextWordWrap | Qt::TextShowMnemonic | Qt::AlignCenter,
                                           button.text());
}

}  // namespace

// At every width from its least to past its one-line width, the text is drawn inside the button,
// beside the icon, in lines the button's height holds: at a few points under its one-line width a
// price card's "Load Prices from BrickLink" ran past the button's edge on one line.
TEST(WrappingButton, TheTextStaysInsideTheButtonAtEveryWidth) {
  const struct {
    const char* name;
    bool icon;
  } cases[] = {{"with an icon", true}, {"without one", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WrappingButton button;
    button.setText(QStringLiteral("Load Prices from BrickLink"));
    if (c.icon) button.setIcon(button.style()->standardIcon(QStyle::SP_ArrowDown));
    const int least = button.minimumSizeHint().width();
    const int oneLine = button.sizeHint().width();
    ASSERT_LT(least, oneLine);
    for (int width = least; width <= oneLine + 10; ++width) {
      SCOPED_TRACE(width);
      button.resize(width, button.heightForWidth(width));
      const QRect text = button.textRect();
      const QRect lines = linesIn(button, text);
      EXPECT_GE(text.left(), c.icon ? button.iconSize().width() : 0);
      EXPECT_LE(text.right(), button.width() - 1);
      EXPECT_LE(lines.width(), text.width()) << "a line wider than its room";
      EXPECT_LE(lines.height(), text.height()) << "more lines than the height holds";
      EXPECT_EQ(lines.height() > button.fontMetrics().height() + 1, width < oneLine) << "wraps only when narrower";
    }
  }
}
