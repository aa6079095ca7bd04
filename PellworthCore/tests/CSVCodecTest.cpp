/*
 * Tests CSV handling at three levels: CSVReader fed with pieces of bytes, CSVText on whole texts
 * and single records, and CSVCodec on inventory records. Most tests run a table that pairs an
 * input with its expected rows, or with an error and the line it names. The record from fullRecord
 * serves both the exact-text test and the round trip, so a value changed there must be changed in
 * the expected text too.
 */
#include "CollectionFiles/CSVCodec.h"

#include "CSV/CSVReader.h"
#include "CSV/CSVText.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace pellworth {
namespace {

// The 28 columns in the order in which encode writes them; the expected rows below rely on this
// order.
const QString kHeader =
    "id,set_number,set_name,year,theme,piece_count,date_added,is_favorite,notes,acquisition_type,acquisition_date,"
    "acquisition_source,price_paid,price_currency,overall_condition,box_condition,instructions_condition,built_status,"
    "sticker_status,completeness,is_disposed,disposal_type,disposal_date,disposal_price,disposal_currency,"
    "disposal_notes,is_trashed,trashed_date";

QDateTime utc(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
  return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC);
}

// Sets every column to a value, several of them awkward to write: quotes with a comma, two kinds
// of line break in one text, a Unicode line separator and a negative price.
InventoryRecord fullRecord() {
  InventoryRecord r;
  r.id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
  r.setNumber = "10001-1";
  r.setName = "Café \"Corner\", big";
  r.year = 2007;
  r.theme = "Town";
  r.pieceCount = 2056;
  r.dateAdded = utc(2023, 11, 5, 9, 30);
  r.isFavorite = true;
  r.notes = "line one\nline two\r\nline three";
  r.acquisitionType = AcquisitionType::purchased;
  r.acquisitionDate = utc(2020, 1, 2, 3, 4, 5);
  r.acquisitionSource = "Shop";
  r.pricePaid = *Decimal::fromString(u"129.99");
  r.priceCurrency = "EUR";
  r.overallCondition = OverallCondition::used;
  r.boxCondition = BoxCondition::fair;
  r.instructionsCondition = InstructionsCondition::good;
  r.builtStatus = BuiltStatus::partiallyBuilt;
  r.stickerStatus = StickerStatus::noStickers;
  r.completeness = SetCompleteness::incomplete;
  r.isDisposed = true;
  r.disposalType = DisposalType::sold;
  r.disposalDate = utc(2024, 3, 1, 12);
  r.disposalPrice = *Decimal::fromString(u"-0.5");
  r.disposalCurrency = "USD";
  r.disposalNotes = "sold\u2028on";
  r.isTrashed = true;
  r.trashedDate = utc(2024, 3, 2);
  return r;
}

TEST(CSVCodec, EncodesTheExactText) {
  // Without records the header stands alone and has no line break after it: a break is written
  // before each row, not after it.
  EXPECT_EQ(CSVCodec::encode({}), kHeader);
  InventoryRecord bare;
  bare.id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
  bare.setNumber = "75192-1";
  bare.dateAdded = utc(2023, 11, 5, 9, 30);
  // Two spaces are a value and must come out as they are, unlike unset notes, which leave the cell
  // empty.
  bare.notes = "  ";
  // The second record shows the unset fields: optional ones become empty cells, while the three
  // flags are written as "false". Ids are written in upper case although the source text has lower
  // case.
  EXPECT_EQ(CSVCodec::encode({fullRecord(), bare}),
            kHeader +
                "\n0F8FAD5B-D9CB-469F-A165-70867728950E,10001-1,\"Café \"\"Corner\"\", big\",2007,Town,2056,"
                "2023-11-05T09:30:00Z,true,\"line one\nline two\r\nline three\",purchased,2020-01-02T03:04:05Z,Shop,"
                "129.99,EUR,used,fair,good,partially_built,no_stickers,incomplete,true,sold,2024-03-01T12:00:00Z,"
                "-0.5,USD,\"sold\u2028on\",true,2024-03-02T00:00:00Z"
                "\n0F8FAD5B-D9CB-469F-A165-70867728950E,75192-1,,,,,2023-11-05T09:30:00Z,false,  ,,,,,,,,,,,,false,,,,,"
                ",false,");
}

TEST(CSVCodec, RoundTripKeepsMultiLineTexts) {
  const InventoryRecord r = fullRecord();
  // The same record goes in twice, so the test also shows that rows with equal ids are both kept,
  // in order.
  const auto result = CSVCodec::decode(CSVCodec::encode({r, r}));
  EXPECT_TRUE(result.errors.isEmpty());
  ASSERT_EQ(result.records.size(), 2);
  EXPECT_EQ(result.records[0], r);
  EXPECT_EQ(result.records[1], r);
}

TEST(CSVCodec, RejectsFilesItCannotRead) {
  // Turns the thrown error into a value to compare; none means that decode returned normally.
  const auto kindOf = [](const QString& text) -> std::optional<CSVCodec::DecodeError::Kind> {
    try {
      CSVCodec::decode(text);
    } catch (const CSVCodec::DecodeError& error) {
      return error.kind();
    }
    return std::nullopt;
  };
  using Kind = CSVCodec::DecodeError::Kind;
  EXPECT_EQ(kindOf(""), Kind::emptyFile);
  EXPECT_EQ(kindOf("\n\r\n\n"), Kind::emptyFile);
  // Header names are matched as written: the space makes " set_number" a different name, so the
  // required column is missing.
  EXPECT_EQ(kindOf("id, set_number"), Kind::missingRequiredColumns);
  EXPECT_EQ(kindOf(QString(QChar(0xFEFF)) + "id,set_number"), std::nullopt);  // a byte-order mark is no part of "id"
  EXPECT_EQ(kindOf("set_number"), Kind::missingRequiredColumns);
  // A header without rows is a valid file.
  EXPECT_EQ(kindOf("id,set_number"), std::nullopt);
  EXPECT_EQ(CSVCodec::DecodeError(Kind::emptyFile).errorDescription(), "The CSV file is empty.");
}

// Two values for one column: which one a record means cannot be told.
TEST(CSVCodec, RefusesAHeaderNamingAColumnTwice) {
  try {
    CSVCodec::decode("id,set_number,notes,notes\nA,6000-1,first,second");
    ADD_FAILURE() << "read";
  } catch (const CSVCodec::DecodeError& error) {
    // The error carries the header's line and the name of the column.
    EXPECT_EQ(error, CSVCodec::DecodeError(CSVCodec::DecodeError::Kind::repeatedColumn, 1, "notes"));
    EXPECT_TRUE(error.errorDescription().contains("notes"));
  }
}

TEST(CSVCodec, ReadsRowsByNameAndReportsBadOnes) {
  const QString text =
      "set_number,id,is_favorite,acquisition_type,date_added,acquisition_date,year,extra\n"
      "\n"
      " 10001-1 ,0f8fad5b-d9cb-469f-a165-70867728950e,TRUE,Purchased,2024-03-01,junk,1x\n"
      "10002-1,not-a-uuid\n"
      "   \n"
      "10003-1,{0f8fad5b-d9cb-469f-a165-70867728950e}\n"
      "10004-1,0F8FAD5B-D9CB-469F-A165-70867728950E,1,purchased,2024-03-01T12:00:00+02:00,,-7,x\n";
  const auto result = CSVCodec::decode(text);
  // These numbers count rows with the header as 1 and leave out the empty line: 10001-1 is 2, the
  // bad id 3, the row of spaces 4 and the id in braces 5. Braces are refused even though QUuid
  // itself can parse them.
  EXPECT_EQ(result.errors, (QStringList{"Line 3: missing id or set_number", "Line 4: missing id or set_number",
                                        "Line 5: missing id or set_number"}));
  ASSERT_EQ(result.records.size(), 2);
  const InventoryRecord& first = result.records[0];
  EXPECT_EQ(first.setNumber, "10001-1");
  // A cell that cannot be read does not reject its row. "TRUE" counts as false, and "Purchased",
  // "junk" and "1x" give none. The row also has seven cells for eight columns, so a short row is
  // accepted.
  EXPECT_FALSE(first.isFavorite);
  EXPECT_EQ(first.acquisitionType, std::nullopt);
  // A date without a time means the start of that day in local time, so the expectation depends on
  // the machine's time zone just as the result does.
  EXPECT_EQ(first.dateAdded, QDate(2024, 3, 1).startOfDay(Qt::LocalTime));
  EXPECT_EQ(first.acquisitionDate, std::nullopt);
  EXPECT_EQ(first.year, std::nullopt);
  // The header has no notes column, so the field stays unset.
  EXPECT_EQ(first.notes, std::nullopt);
  const InventoryRecord& second = result.records[1];
  EXPECT_TRUE(second.isFavorite);
  EXPECT_EQ(second.acquisitionType, AcquisitionType::purchased);
  // The offset is applied: 12:00 at +02:00 is 10:00 UTC.
  EXPECT_EQ(second.dateAdded, utc(2024, 3, 1, 10));
  EXPECT_EQ(second.year, -7);
}

TEST(CSVText, QuotedFieldsKeepEveryLineBreak) {
  const QStringList breaks{
      "\n", "\r", "\r\n", "\v", "\f", QString(QChar(0x85)), QString(QChar(0x2028)), QString(QChar(0x2029))};
  for (const QString& lineBreak : breaks) {
    const QString field = "a" + lineBreak + "b, \"c\"";
    // The same break is used inside quotes, where it must stay in the field, and outside, where it
    // ends a record. The two in a row form a blank line, which adds no record.
    const QString text = "h1,h2" + lineBreak + CSVText::escapeField(field) + ",x" + lineBreak + lineBreak + "y,z";
    EXPECT_EQ(CSVText::readRecords(text), (QList<QStringList>{{"h1", "h2"}, {field, "x"}, {"y", "z"}}))
        << "break U+" << QString::number(lineBreak.back().unicode(), 16).toStdString();
  }
  // Quotes are added only where a field needs them.
  EXPECT_EQ(CSVText::escapeField(u"plain text"), "plain text");
  EXPECT_EQ(CSVText::escapeField(u""), "");
}

// Multi-byte line breaks cut between chunks must still end their record, and a quoted one must
// still stay in its field.
TEST(CSVReader, UnicodeBreaksReadAlikeHoweverTheInputIsCut) {
  // The dash (E2 80 94) and the no-break space (C2 A0) begin with the same bytes as the Unicode
  // line breaks but are ordinary text, so a decision made before the last byte of a sequence would
  // split them wrongly.
  const QByteArray input =
      "a,b\xC2\x85\"x\xE2\x80\xA8y\",\xE2\x80\xA9\v\f1,\xC3\xA9\xE2\x80\xA8\r\n\n2,\xE2\x80\x94\xC2\xA0";
  const auto read = [&](qsizetype chunk) {
    QList<QStringList> rows;
    CSVReader reader(
        [&](CSVRow row) {
          QStringList fields;
          for (const auto field : row) fields.append(QString::fromUtf8(field));
          rows.append(fields);
        },
        {.unicodeLineBreaks = true, .skipBlankRows = true});
    for (qsizetype at = 0; at < input.size(); at += chunk)
      reader.append(QByteArrayView(input).sliced(at, std::min(chunk, input.size() - at)));
    // The last row has no line break after it, so only finish can tell the reader that it is
    // complete.
    reader.finish();
    return rows;
  };
  const QList<QStringList> expected{{"a", "b"}, {"x\u2028y", ""}, {"1", "\u00E9"}, {"2", "\u2014\u00A0"}};
  // Sizes from one byte up to the whole input put a cut inside each multi-byte sequence at least
  // once.
  for (qsizetype chunk = 1; chunk <= input.size(); ++chunk) EXPECT_EQ(read(chunk), expected) << "chunk " << chunk;
}

// A quote typed inside a field (an inch mark) is text: only a field that begins with a quote is
// quoted.
TEST(CSVText, AQuoteOpensAQuotedFieldOnlyAtTheFieldStart) {
  const struct {
    const char* text;
    QList<QStringList> records;
  } cases[] = {
      {"set_number,notes\n10001-1,12\" tall figure\n6000-1,ok",
       {{"set_number", "notes"}, {"10001-1", "12\" tall figure"}, {"6000-1", "ok"}}},
      {"a\"b,c\"d,e", {{"a\"b", "c\"d", "e"}}},
      {"\"a,\"\"b\"\"\nc\",d", {{"a,\"b\"\nc", "d"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CSVText::readRecords(QByteArrayView(c.text)), c.records) << c.text;
    // Each expected record is also written with escapeField and read again, so reader and writer
    // must agree on what a quote within a field means.
    for (const QStringList& record : c.records) {
      QStringList escaped;
      for (const QString& field : record) escaped.append(CSVText::escapeField(field));
      EXPECT_EQ(CSVText::readRecords(escaped.join(u',')), QList<QStringList>{record}) << "written and read back";
    }
  }
  // With true passed, the inch mark stays as text and the later field is still read as quoted.
  // CSVCodec::parseRow, tested last, treats a quote inside a field as a switch instead.
  EXPECT_EQ(CSVText::parseRecord(u"12\" tall,\"x,y\"", true), (QStringList{"12\" tall", "x,y"}));
}

// A quoted field the text ends in leaves the rows after it unknowable: it is an error naming the
// line of its quote, counted as an editor shows lines (blank ones and any line break included).
TEST(CSVText, ATextEndingInsideQuotesNamesTheLineOfTheQuote) {
  const struct {
    const char* text;
    int line;
  } cases[] = {
      {"h\n\"open", 2},
      {"h1,h2\r\n\r\na,\"one\"\nb,\"two\nthree\n", 4},
      {"h\ra\vb\xC2\x85"
       "c\xE2\x80\xA8x,\"\"\"",
       5},
      {"\"", 1},
  };
  for (const auto& c : cases) {
    try {
      CSVText::readRecords(QByteArrayView(c.text));
      ADD_FAILURE() << c.text;
    } catch (const CSVText::UnclosedQuote& quote) {
      EXPECT_EQ(quote.line, c.line) << c.text;
    }
  }
  // A doubled quote followed by a single one is an escaped quote and then the closing one.
  EXPECT_NO_THROW(CSVText::readRecords(QByteArrayView("h\n\"closed\"\"\"")));
  try {
    CSVCodec::decode("id,set_number\nx,\"6000-1");
    ADD_FAILURE();
  } catch (const CSVCodec::DecodeError& error) {
    // decode passes the failure on as its own error type and keeps the line number.
    EXPECT_EQ(error, CSVCodec::DecodeError(CSVCodec::DecodeError::Kind::unclosedQuote, 2));
  }
}

// Text after a closing quote means the quote was a character, and where its field ends cannot
// be told; a NUL is in no text file. Either is an error naming its line, whichever comes first.
TEST(CSVText, TextAfterAClosingQuoteAndNulCharactersNameTheirLine) {
  enum Kind { afterQuote, nul, unclosed };
  const struct {
    // A byte array keeps its length, so a NUL can be part of the text; a C string would end there.
    QByteArray text;
    Kind kind;
    int line;
  } cases[] = {
      {"A,10001-1,\"Figure 12\" tall, red\",shop", afterQuote, 1},
      {"h\n\"x\"y\"z\",\"\"", afterQuote, 2},
      {"h\r\n\"a\nb\" \n", afterQuote, 3},
      {"h\n\"a\"b\n\"open", afterQuote, 2},
      {"h\n\"open\nmore", unclosed, 2},
      {QByteArrayLiteral("h\n\n\"a\"\0"), nul, 3},  // the literal's size, its NUL included
      {QByteArray("\0", 1), nul, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    try {
      CSVText::readRecords(QByteArrayView(c.text));
      ADD_FAILURE() << "read";
    } catch (const CSVText::TextAfterQuote& error) {
      // Each handler checks the expected kind, so an error of the wrong type fails here instead of
      // passing on a matching line number.
      EXPECT_EQ(c.kind, afterQuote);
      EXPECT_EQ(error.line, c.line);
    } catch (const CSVText::NulCharacter& error) {
      EXPECT_EQ(c.kind, nul);
      EXPECT_EQ(error.line, c.line);
    } catch (const CSVText::UnclosedQuote& error) {
      EXPECT_EQ(c.kind, unclosed);
      EXPECT_EQ(error.line, c.line);
    }
  }
  // A comma, a line break or the end of the text may follow a closing quote.
  EXPECT_EQ(CSVText::readRecords(QByteArrayView("\"a\",\"b\"\"\"\r\n\"c\"")),
            (QList<QStringList>{{"a", "b\""}, {"c"}}));
  try {
    CSVCodec::decode("id,set_number\nx,\"6000-1\"-2");
    ADD_FAILURE();
  } catch (const CSVCodec::DecodeError& error) {
    EXPECT_EQ(error, CSVCodec::DecodeError(CSVCodec::DecodeError::Kind::textAfterQuote, 2));
  }
  try {
    // The unquoted comma in "boxed, sealed" makes four cells for three columns. The row could not
    // be matched to the header, so it is refused with its line, unlike a row with too few cells.
    CSVCodec::decode("id,set_number,notes\nx,6000-1,a\ny,6000-1,boxed, sealed");
    ADD_FAILURE();
  } catch (const CSVCodec::DecodeError& error) {
    EXPECT_EQ(error, CSVCodec::DecodeError(CSVCodec::DecodeError::Kind::extraFields, 3));
  }
}

// A row longer than the reader's bound stops the reading as soon as the bound is passed, however
// the input is cut; a row at the bound is read.
TEST(CSVReader, ARowBeyondTheBoundIsRefusedHoweverTheInputIsCut) {
  const QByteArray atBound = "ab,\"c\"\"de\"\n";  // 10 bytes before its line break
  // The bound counts raw bytes, quotes and commas included: ab, is 3 bytes and the quoted field 7.
  // So 10 just admits the row and 9 does not.
  for (const qsizetype bound : {qsizetype(10), qsizetype(9)}) {
    for (qsizetype chunk = 1; chunk <= 12; ++chunk) {
      const QByteArray input = "x\n" + atBound + "y";
      int rows = 0;
      CSVReader reader([&](CSVRow) { ++rows; }, {.maxRowBytes = bound});
      const auto readAll = [&] {
        for (qsizetype at = 0; at < input.size(); at += chunk)
          reader.append(QByteArrayView(input).sliced(at, std::min(chunk, input.size() - at)));
        reader.finish();
      };
      if (bound == 10) {
        readAll();
        // The rows are "x", the long one and "y", which is complete only at finish.
        EXPECT_EQ(rows, 3) << chunk;
      } else {
        EXPECT_THROW(readAll(), CSVReader::RowTooLongError) << chunk;
        // Only "x" can come before the long row; how many rows were handed over by the time of the
        // error is not fixed beyond that.
        EXPECT_LE(rows, 1) << chunk;
      }
    }
  }
}

// parseRow is the lenient reading of a single line: quotes switch quoting on and off anywhere and
// are dropped, so a"b,c"d is the one field "ab,cd". An empty line gives one empty field, and a
// quote left open runs to the end without an error.
TEST(CSVText, SplitsOneRecordAsItsQuotesSay) {
  const struct {
    const char* line;
    QStringList fields;
  } cases[] = {
      {"", {""}},
      {"a,", {"a", ""}},
      {"a\"b,c\"d,e", {"ab,cd", "e"}},
      {"\"x\"\"y\"", {"x\"y"}},
      {"x\"\"", {"x"}},
      {"\"open, to the end", {"open, to the end"}},
  };
  for (const auto& c : cases) EXPECT_EQ(CSVCodec::parseRow(QString::fromUtf8(c.line)), c.fields) << c.line;
}

}  // namespace
}  // namespace pellworth
