#pragma once

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

#include <utility>

namespace pellworth {

// The desktop's style, with tall scroll bars drawn in bands (see RasterBands.h): every list's
// scroll bar is repainted as it scrolls, and its groove is a fill as tall as the list.
//
// It works around Qt 6.4's raster engine, which blends a see-through fill, outline or line of 96
// device rows or more on the global thread pool while the painting thread waits (frames lost on a
// busy machine). Check it again at each Qt upgrade: where the engine no longer hands such blends
// to its pool, the desktop's own style draws the same pixels and this proxy can go, with the bands
// of CachedShape.cpp and separatorLine().
//
// A header's sort arrow shows the direction of the values: up for ascending, down for descending
// (Qt hands the styles the opposite flag, and Fusion on Linux draws it as it is).
//
// A standard icon is made once: the base style decodes every size of the icon's pictures again on
// each call, and a file dialog or an alert asks for a dozen as it is built (a large part of a file
// dialog's first showing). Icons are kept for the main thread only.
//
// A list does not repaint whole as its window is activated or deactivated when its palette has the
// same colours for both: Qt repaints every list's viewport then, for a selection drawn in the
// inactive colours, and each alert, sheet or panel that opened repainted every list of the window
// under it and of its own, drawing the same pixels again. The list with the keyboard still repaints
// as it loses or takes the focus.
class PlatformStyle : public QProxyStyle {
 public:
  // Over `base` (owned), or over the desktop's own style.
  explicit PlatformStyle(QStyle* base = nullptr);

  void polish(QWidget* widget) override;
  void unpolish(QWidget* widget) override;
  using QProxyStyle::polish;
  using QProxyStyle::unpolish;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;

  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;

 private:
  // By icon and by whether it is drawn right to left, the one thing the base styles read of the
  // option or the application for it.
  mutable QHash<std::pair<int, bool>, QIcon> icons_;
  // Keeps activation changes from the viewports of lists whose colours stay the same.
  QObject* sameColoursFilter_;
};

// Sets the application's style, with banded scroll bars: over the style it has (the desktop's own
// or the one the user chose), or over `base` (owned).
void installPlatformStyle(QStyle* base = nullptr);

}  // namespace pellworth
