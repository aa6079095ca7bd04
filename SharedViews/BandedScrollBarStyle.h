#pragma once

#include <QProxyStyle>

namespace pellworth {

// The desktop's style, with tall scroll bars drawn in bands (see RasterBands.h): every list's
// scroll bar is repainted as it scrolls, and its groove is a fill as tall as the list. A header's
// sort arrow shows the direction of the values: up for ascending, down for descending (Qt hands
// the styles the opposite flag, and Fusion on Linux draws it as it is).
class BandedScrollBarStyle : public QProxyStyle {
 public:
  // Over `base` (owned), or over the desktop's own style.
  explicit BandedScrollBarStyle(QStyle* base = nullptr);

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
};

// Sets the application's style, with banded scroll bars: over the style it has (the desktop's own
// or the one the user chose), or over `base` (owned).
void installPlatformStyle(QStyle* base = nullptr);

}  // namespace pellworth
