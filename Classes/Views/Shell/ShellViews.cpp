/*
 * Keeps the single table of view factories for the whole process and builds the centred
 * "unavailable" label window.
 */
#include "Views/Shell/ShellViews.h"

#include "Localization.h"
#include "PlatformAdjustments.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pellworth {

ShellViews& ShellViews::shared() {
  static ShellViews views;
  return views;
}

QWidget* placeholderWindow(const QString& title) {
  // It has no parent, so whoever asked for the window has to own it.
  auto* window = new QWidget;
  window->setWindowTitle(title);
  auto* layout = new QVBoxLayout(window);
  auto* label = new QLabel(localized(QStringLiteral("shell.placeholder.unavailable")));
  label->setAlignment(Qt::AlignCenter);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, secondaryForeground());
  label->setPalette(palette);
  layout->addWidget(label);
  return window;
}

}  // namespace pellworth
