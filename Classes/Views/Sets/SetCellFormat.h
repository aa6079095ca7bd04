#pragma once

#include <QFont>
#include <QString>

namespace pellworth {

// Texts and fonts the set tables and cards share.
namespace SetCellFormat {
// A count with the locale's grouping.
QString grouped(qint64 value);
// The body font with monospaced figures, for set numbers.
QFont monospacedBody();
// Keys of the column titles ("table.column." + name).
QString columnTitle(const char* name);
}  // namespace SetCellFormat

}  // namespace pellworth
