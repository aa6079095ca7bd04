#pragma once

#include <QString>

namespace pellworth::PartLineCounts {

// How many lines of a part in one colour, in the words the parts tab and the checklist share and
// in the locale's grouping ("1,067 part-and-color lines").
QString lines(qint64 count);
// How many of them are complete ("12 of 55 part-and-color lines").
QString completeLines(qint64 complete, qint64 count);

}  // namespace pellworth::PartLineCounts
