#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace pellworth {

// Small pieces shared by the part pages.
// Catalog text shown as it is, never read as markup.
QLabel* plainLabel(const QString& text);
// The label in the dimmed foreground.
QLabel* secondaryLabel(QLabel* label);
// An indeterminate progress bar at most `maxWidth` wide.
QWidget* busyIndicator(int maxWidth);

}  // namespace pellworth
