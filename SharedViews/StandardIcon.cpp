/*
 * Keeps the icons of the style asked last in one static table, and empties it when a call comes
 * with another style.
 */
#include "StandardIcon.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace pellworth {

QIcon standardIcon(QStyle::StandardPixmap icon, const QWidget* widget) {
  // A QPointer becomes null when its style is deleted, so a new style at the same address is not
  // taken for the old one.
  static QPointer<QStyle> madeBy;
  static QHash<int, QIcon> icons;
  QStyle* style = widget ? widget->style() : QApplication::style();
  if (madeBy != style) {
    icons.clear();
    madeBy = style;
  }
  auto found = icons.constFind(int(icon));
  if (found == icons.cend()) found = icons.insert(int(icon), style->standardIcon(icon, nullptr, widget));
  return *found;
}

}  // namespace pellworth
