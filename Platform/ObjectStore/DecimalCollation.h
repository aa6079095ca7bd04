#pragma once

#include <QUtf8StringView>

namespace pellworth {

// Orders plain decimal numerals ("-12.50", "3", "0.005") by value, exactly: the "decimal"
// collation of stored decimal attributes. Texts that are no numerals sort after every numeral,
// among themselves by their bytes. Returns <0, 0 or >0.
int compareDecimalTexts(QUtf8StringView a, QUtf8StringView b);

}  // namespace pellworth
