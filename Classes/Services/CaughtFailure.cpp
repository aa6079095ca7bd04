/*
 * Does the logging for the `caughtFailure` template, whose header thus needs no logger.
 */
#include "Services/CaughtFailure.h"

#include "AppLogger.h"

namespace pellworth {

QString loggedFailure(const char* what, const std::exception& error) {
  qCCritical(AppLogger::persistence()) << what << "failed:" << error.what();
  // A copy, since the text of `what()` dies with the exception.
  return QString::fromUtf8(error.what());
}

}  // namespace pellworth
