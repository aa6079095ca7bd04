/*
 * Builds the pattern by escaping in a fixed order and then adding the wildcards.
 */
#include "Identify/LikePattern.h"

namespace pellworth {

QString likeContainsPattern(QStringView text) {
  QString escaped = text.toString();
  // The backslash goes first, or those added for the other two would be doubled: "5%_" becomes
  // "%5\%\_%".
  escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
  escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
  return QLatin1Char('%') + escaped + QLatin1Char('%');
}

}  // namespace pellworth
