/*
 * Builds small label and progress widgets without a parent, so the caller's layout has to take
 * ownership; secondaryLabel() returns its argument so calls can be nested.
 */
#include "Views/Parts/PartPageWidgets.h"

#include "PlatformAdjustments.h"

#include <QLabel>
#include <QProgressBar>

namespace pellworth {

QLabel* plainLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QLabel* secondaryLabel(QLabel* label) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, secondaryForeground());
  label->setPalette(palette);
  return label;
}

QWidget* busyIndicator(int maxWidth) {
  auto* progress = new QProgressBar;
  // Equal bounds of 0 put the bar in Qt's busy mode.
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setMaximumWidth(maxWidth);
  return progress;
}

}  // namespace pellworth
