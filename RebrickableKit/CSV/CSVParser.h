#pragma once

#include <QByteArrayView>
#include <QList>
#include <QStringList>

namespace pellworth::CSVParser {

// Every row of one table's text except the first (the header line), each as its fields'
// texts. Never fails: a field whose bytes are not valid UTF-8 becomes empty text, and
// malformed quoting only moves where fields end. Field rules: see CSVReader.
QList<QStringList> parse(QByteArrayView utf8);
QList<QStringList> parse(const QString& text);

}  // namespace pellworth::CSVParser
