#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace pellworth::CSVText {

// LF, VT, FF, CR, NEL (U+0085), LINE SEPARATOR (U+2028) and PARAGRAPH SEPARATOR (U+2029).
bool isLineBreak(QChar c);

enum class Quoting { whenNeeded, always };

// The field as written: quoted, with doubled quotes, when it holds a comma, a double quote or
// any line break (so a reader keeps it one field), or always when `quoting` says so; otherwise
// unchanged.
QString escapeField(QStringView text, Quoting quoting = Quoting::whenNeeded);

// Without spaces, tabs and the other horizontal spaces at either end (line breaks stay).
QStringView trimHorizontalSpace(QStringView text);

// A text that ends inside a quoted field: what the field holds, and where the rows after it
// begin, cannot be told. `line` is the line of its opening quote (from 1, blank lines counted).
struct UnclosedQuote {
  int line = 0;
};

// Text after the closing quote of a quoted field (`"Figure 12" tall,`): the quote was meant as
// a character, and where the field ends cannot be told. `line` is the line of that text.
struct TextAfterQuote {
  int line = 0;
};

// A NUL character, which no field of a text file holds (a binary file, or a damaged one).
// `line` is its line.
struct NulCharacter {
  int line = 0;
};

// A header that names one column twice: which of the two values a row means cannot be told.
struct RepeatedColumn {
  QString name;
};

// Each column's position by its name, used exactly as written. Throws RepeatedColumn for a name
// given twice (columns without a name are never read, so they may repeat).
QHash<QString, qsizetype> headerIndex(const QStringList& header);

// The records of a UTF-8 text, header included, each handed over as it is read: a quote opens
// a quoted field only at the field's start (elsewhere it is text); quoted fields keep commas,
// quotes and line breaks; outside quotes every line break ends a record; records of nothing
// are dropped. A field that is not valid UTF-8 is read with replacement characters. Throws
// NulCharacter, before any record, for a text that holds one; after the last record,
// UnclosedQuote when the text ends inside a quoted field, or TextAfterQuote when a quoted
// field is followed by more than a comma or line break (whichever comes first in the text).
void forEachRecord(QByteArrayView utf8, const std::function<void(QStringList&& fields)>& visit);

}  // namespace pellworth::CSVText
