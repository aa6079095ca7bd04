#pragma once

#include <QLoggingCategory>

namespace pellworth {

// The application's shared log categories, "<bundle id>.<name>". Other components make their
// own through logCategory("catalog") and the like.
struct AppLogger {
  AppLogger() = delete;

  static const QLoggingCategory& persistence();
  static const QLoggingCategory& networking();
  static const QLoggingCategory& sync();
  static const QLoggingCategory& cache();
  static const QLoggingCategory& general();
};

}  // namespace pellworth
