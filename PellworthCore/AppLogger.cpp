/*
 * Each accessor passes its own fixed name to logCategory() and returns the reference it gets, so
 * no category object is kept here.
 */
#include "AppLogger.h"

#include "Log.h"

namespace pellworth {

const QLoggingCategory& AppLogger::persistence() { return logCategory("persistence"); }
const QLoggingCategory& AppLogger::networking() { return logCategory("networking"); }
const QLoggingCategory& AppLogger::sync() { return logCategory("sync"); }
const QLoggingCategory& AppLogger::cache() { return logCategory("cache"); }
const QLoggingCategory& AppLogger::general() { return logCategory("general"); }

}  // namespace pellworth
