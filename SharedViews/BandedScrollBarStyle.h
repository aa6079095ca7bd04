#pragma once

#include <QProxyStyle>

namespace pellworth {

// The desktop's style, with tall scroll bars drawn in bands (see RasterBands.h): every list's
// scroll bar is repainted as it scrolls, and its groove is a fill as tall as the list.
class BandedScrollBarStyle : public QProxyStyle {
 public:
  // Over `base` (owned), or over the desktop's own style.
  explicit BandedScrollBarStyle(QStyle* base = nullptr);

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
};

// Sets the application's style: the desktop's own, or `base` (owned), with banded scroll bars.
void installPlatformStyle(QStyle* base = nullptr);

}  // namespace pellworth
