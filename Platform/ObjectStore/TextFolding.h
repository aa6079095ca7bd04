#pragma once

#include <QString>

namespace pellworth {

// The text a [c], [d] or [cd] comparison compares: canonical decomposition, combining marks
// dropped for diacritic-insensitive, Unicode case folding for case-insensitive. Both sides of a
// comparison are folded the same way, in SQL (the pw_fold function) and in memory.
QString foldedText(const QString& text, int predicateOptions);

}  // namespace pellworth
