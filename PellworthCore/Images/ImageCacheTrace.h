#pragma once

#include <QString>

namespace pellworth {

// The image cache's one-line diagnostic trace. Debug builds write it at debug level to the
// "cache" category; release builds write nothing.
void imageCacheTrace(const QString& line);

// A URL text cut to its first `length` characters, as the trace lines show it.
inline QString traceURL(const QString& url, int length = 60) { return url.left(length); }

}  // namespace pellworth
