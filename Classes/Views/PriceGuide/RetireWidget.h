#pragma once

#include <QBoxLayout>
#include <QWidget>

namespace pellworth {

// Takes a widget out of its parent at once and deletes it later: a click handler inside it may
// still be running, while the rebuilt content must be the only content from now on.
inline void retireWidget(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

// Replaces `body` at the end of `host` by a new empty widget; returns its column.
inline QVBoxLayout* replaceBody(QWidget*& body, QBoxLayout* host, int spacing) {
  retireWidget(body);
  body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  host->addWidget(body, 1);
  return column;
}

}  // namespace pellworth
