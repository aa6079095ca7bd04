#include "Images/ImageCacheTrace.h"

#include <QLoggingCategory>

namespace pellworth {

#ifndef NDEBUG
Q_LOGGING_CATEGORY(imageCacheCategory, "app.tolvan.Pellworth.cache", QtInfoMsg)
#endif

void imageCacheTrace([[maybe_unused]] const QString& line) {
#ifndef NDEBUG
  qCDebug(imageCacheCategory).noquote() << line;
#endif
}

}  // namespace pellworth
