#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace pellworth::CSVText {

// LF, VT, FF, CR, NEL (U+0085), LINE SEPARATOR (U+2028) and PARAGRAPH SEPARATOR (U+2029).
bool isLineBreak(QChar c);

// The field as written: quoted, with doubled quotes, when it holds a comma, a double quote or
// any line break (so a reader keeps it one field); otherwise unchanged.
QString escapeField(QStringView text);

// Without spaces, tabs and the other horizontal spaces at either end (line breaks stay).
QStringView trimHorizontalSpace(QStringView text);

// The records of a UTF-8 text, header included: quoted fields keep commas, quotes and line
// breaks; outside quotes every line break ends a record; records of nothing are dropped.
// A field that is not valid UTF-8 is read with replacement characters.
QList<QStringList> readRecords(QByteArrayView utf8);
QList<QStringList> readRecords(const QString& text);

// The fields of one record's text (a line break outside quotes ends the record).
QStringList parseRecord(QStringView line);

}  // namespace pellworth::CSVText
