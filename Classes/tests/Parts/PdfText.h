#pragma once

#include <QString>

namespace pellworth::test {

// The text of a PDF written by Qt's PDF engine, as far as its fonts' ToUnicode maps tell: each
// shown string on a line of its own.
QString pdfText(const QString& path);

}  // namespace pellworth::test
