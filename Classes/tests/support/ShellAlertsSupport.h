#pragma once

#include "TimeBounds.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

namespace pellworth::test {

// The visible alert whose title is `title`, once it appears (null after the wait).
inline QMessageBox* alertTitled(const QString& title, int timeoutMs = 5000) {
  QMessageBox* found = nullptr;
  (void)test::waitFor(
      [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
          auto* box = qobject_cast<QMessageBox*>(widget);
          if (box && box->isVisible() && box->text() == title) found = box;
        }
        return found != nullptr;
      },
      timeoutMs);
  return found;
}

}  // namespace pellworth::test
