/*
 * Sets the look of the whole application. A Fusion style object first gives up its own light
 * palette and is then handed to installPlatformStyle, after which one palette is set
 * application-wide. The dark choice is built from fixed colours and takes nothing from the
 * desktop.
 */
#include "TourAppearance.h"

#include "PlatformStyle.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace pellworth::tour {
namespace {

QPalette darkPalette() {
  QPalette palette;
  const QColor window(0x2a, 0x2e, 0x32), base(0x1b, 0x1e, 0x20), text(0xfc, 0xfc, 0xfc);
  const QColor button(0x31, 0x36, 0x3b), highlight(0x3d, 0xae, 0xe9), disabled(0x76, 0x7b, 0x80);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, window);
  palette.setColor(QPalette::ToolTipBase, base);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, QColor(0xa1, 0xa9, 0xb1));
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, button);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, Qt::white);
  // The bevel shades follow the button colour, so changing it moves them too. Its brightest
  // channel is 0x3b = 59: lighter(150) multiplies that by 1.5 to about 88, and darker(150) divides
  // it to about 39.
  palette.setColor(QPalette::Light, button.lighter(150));
  palette.setColor(QPalette::Midlight, button.lighter(125));
  palette.setColor(QPalette::Mid, button.darker(120));
  palette.setColor(QPalette::Dark, button.darker(150));
  palette.setColor(QPalette::Shadow, Qt::black);
  palette.setColor(QPalette::Highlight, highlight);
  palette.setColor(QPalette::HighlightedText, text);
  palette.setColor(QPalette::Link, QColor(0x1d, 0x99, 0xf3));
  palette.setColor(QPalette::LinkVisited, QColor(0x9b, 0x59, 0xb6));
  // setColor without a group writes the role for all groups, so these disabled colours must come
  // after the general ones or they would be overwritten.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
    palette.setColor(QPalette::Disabled, role, disabled);
  palette.setColor(QPalette::Disabled, QPalette::Base, window);
  palette.setColor(QPalette::Disabled, QPalette::Button, window);
  palette.setColor(QPalette::Disabled, QPalette::Highlight, disabled);
  return palette;
}

}  // namespace

void applyAppearance(bool dark) {
  QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
  const QPalette light = fusion->standardPalette();
  installPlatformStyle(fusion);
  // Set after the style, so this palette is the last one applied here.
  QApplication::setPalette(dark ? darkPalette() : light);
}

}  // namespace pellworth::tour
