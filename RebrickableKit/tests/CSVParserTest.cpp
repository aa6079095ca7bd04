/*
 * Checks the CSV parser and the chunked reader against the same field rules. A table of small
 * inputs fixes what CSVParser::parse returns, with the header line dropped. The reader tests then
 * feed CSVReader in pieces or from a device and collect rows through its callback, which also
 * receives the header as a row. That is why row counts and indexes in the reader tests are one
 * higher than the data rows alone.
 */
#include "CSV/CSVParser.h"
#include "CSV/CSVReader.h"
#include "ParameterNames.h"

#include <QBuffer>
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace pellworth;

namespace {

using Rows = QList<QStringList>;

struct ParseCase {
  const char* name;
  QByteArray input;  // header line included
  Rows expected;
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of the raw
// bytes of the structure.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class CSVParserCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CSVParserCases, ParsesAsTheFieldRulesSay) {
  EXPECT_EQ(CSVParser::parse(QByteArrayView(GetParam().input)), GetParam().expected) << GetParam().name;
}

const QByteArray kH = "h\n";  // a header line, dropped by every parse

// Several cases differ by one character on purpose. "1,Technic," ends in a comma and so has a
// third, empty field, while a final line break adds no row. CR LF is one break but CR CR is two,
// so "a\r\rb" has an empty row in the middle. A bad byte empties its own field only: "ok" survives
// beside "bad\xff".
INSTANTIATE_TEST_SUITE_P(
    Table, CSVParserCases,
    ::testing::Values(
        ParseCase{"empty text", "", {}}, ParseCase{"header only", "id,name\n", {}},
        ParseCase{"header only, no line break", "id,name", {}},
        ParseCase{"one row without final break", kH + "1,Technic,", {{"1", "Technic", ""}}},
        ParseCase{"final break makes no empty row", kH + "a\n", {{"a"}}},
        ParseCase{"quoted comma", kH + "a,\"b,c\",d\n", {{"a", "b,c", "d"}}},
        ParseCase{"doubled quote", kH + "\"x\"\"y\"\n", {{"x\"y"}}},
        ParseCase{"quotes inside a field are dropped", kH + "ab\"cd\"ef\n", {{"abcdef"}}},
        ParseCase{"only an escaped quote", kH + "\"\"\"\",z\n", {{"\"", "z"}}},
        ParseCase{"trailing comma gives an empty field", kH + "x,\n", {{"x", ""}}},
        ParseCase{"empty line gives one empty field", kH + "a\n\nb\n", {{"a"}, {""}, {"b"}}},
        ParseCase{"CR LF", kH + "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        ParseCase{"lone CR", kH + "a,b\rc,d", {{"a", "b"}, {"c", "d"}}},
        ParseCase{"CR CR is an empty row", kH + "a\r\rb", {{"a"}, {""}, {"b"}}},
        ParseCase{"header ending in CR LF", "h\r\nrow", {{"row"}}},
        ParseCase{"quoted line breaks stay in the field",
                  kH + "1,\"two\r\nlines\nhere\",3\n",
                  {{"1", "two\r\nlines\nhere", "3"}}},
        ParseCase{"spaces are kept", kH + " a , b \n", {{" a ", " b "}}},
        ParseCase{"text ending inside quotes", kH + "a,\"open\nrest", {{"a", "open\nrest"}}},
        ParseCase{"extra columns stay", kH + "1,2,3,4,5,6,7,8\n", {{"1", "2", "3", "4", "5", "6", "7", "8"}}},
        ParseCase{"UTF-8 text", kH + "Caf\xc3\xa9,\"\xe2\x80\x9cq\xe2\x80\x9d\"\n", {{"Café", "“q”"}}},
        ParseCase{"invalid UTF-8 empties only its field", kH + "ok,bad\xff,\"q\xc3\"\n", {{"ok", "", ""}}},
        ParseCase{"truncated multibyte character", kH + "a\xe2\x80,b\n", {{"", "b"}}}),
    test::NamedCase());

// The non-ASCII letters matter: they take two bytes each in UTF-8, so the text overload is checked
// beyond plain ASCII. The second expectation pins the actual rows, since two equally wrong results
// would pass the first.
TEST(CSVParser, TextAndBytesGiveTheSameRows) {
  const QString text = QString::fromUtf8("h\n\"Bricks, Sloped\",Ünïcode\r\n");
  EXPECT_EQ(CSVParser::parse(text), CSVParser::parse(QByteArrayView(text.toUtf8())));
  EXPECT_EQ(CSVParser::parse(text), (Rows{{"Bricks, Sloped", "Ünïcode"}}));
}

// The reader must give the same rows however its input is cut into chunks, including
// cuts between CR and LF, inside a doubled quote and inside a multibyte character.
TEST(CSVReader, ChunkBoundariesDoNotChangeTheRows) {
  // Holds six rows. After "Café" the first CR ends that row, and the CR LF behind it ends an empty
  // one, which is row 3. The last row has no line break and ends in a comma, so it has three
  // fields.
  const QByteArray input =
      "id,name\r\n1,\"a \"\"quoted\"\" name, with comma\"\r\n2,Caf\xc3\xa9\r\r\n3,\"multi\nline\"\n4,x,";
  const auto readInChunks = [&](qsizetype chunk) {
    Rows rows;
    CSVReader reader([&](CSVRow row) {
      QStringList fields;
      for (const auto field : row) fields.append(QString::fromUtf8(field));
      rows.append(fields);
    });
    // The last piece is cut to what remains, as sliced() must not reach past the end.
    for (qsizetype at = 0; at < input.size(); at += chunk)
      reader.append(QByteArrayView(input).sliced(at, std::min(chunk, input.size() - at)));
    // The input ends without a line break, so the last row is complete only once finish() is
    // called.
    reader.finish();
    return rows;
  };
  // The uncut input gives the reference. Its size is asserted, not just expected, because the
  // lines below index up to row 5.
  const Rows whole = readInChunks(input.size());
  ASSERT_EQ(whole.size(), 6);
  EXPECT_EQ(whole[1], (QStringList{"1", "a \"quoted\" name, with comma"}));
  EXPECT_EQ(whole[3], QStringList{""});
  EXPECT_EQ(whole[5], (QStringList{"4", "x", ""}));
  // A chunk size of 1 cuts between every pair of bytes, so it covers each split named above; the
  // larger sizes move the cuts and mix whole and split sequences.
  for (qsizetype chunk = 1; chunk < 12; ++chunk) EXPECT_EQ(readInChunks(chunk), whole) << "chunk " << chunk;
}

// Reads about 3.4 MB from a device. The 200000 data rows and the header make 200001 callbacks, and
// the last value shows that the end was reached.
TEST(CSVReader, ReadsADeviceToItsEnd) {
  QByteArray big = "id,value\n";
  for (int i = 0; i < 200000; ++i) big += QByteArray::number(i) + ",\"v" + QByteArray::number(i) + "\"\r\n";
  QBuffer device(&big);
  ASSERT_TRUE(device.open(QIODevice::ReadOnly));
  qsizetype rows = 0;
  QByteArray last;
  CSVReader reader([&](CSVRow row) {
    ++rows;
    // Copied into an owning array because it is compared after the callback has returned.
    last = row[1].toByteArray();
  });
  ASSERT_TRUE(reader.readAll(device));
  EXPECT_EQ(rows, 200001);
  EXPECT_EQ(last, "v199999");
}

}  // namespace
