#pragma once

#include <QIcon>
#include <QStyle>

namespace pellworth {

// The widget's style's standard icon, made once per style: the style loads its image files again
// on every call. Main thread only.
QIcon standardIcon(QStyle::StandardPixmap icon, const QWidget* widget);

}  // namespace pellworth
