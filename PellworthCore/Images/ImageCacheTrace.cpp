/*
 * Passes each line unquoted to Qt's debug log, or nowhere under NDEBUG.
 */
#include "Images/ImageCacheTrace.h"

#include "Log.h"

namespace pellworth {

void imageCacheTrace([[maybe_unused]] const QString& line) {
#ifndef NDEBUG
  qCDebug(logCategory("cache")).noquote() << line;
#endif
}

}  // namespace pellworth
