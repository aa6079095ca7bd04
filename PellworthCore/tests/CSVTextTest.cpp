#include "CSV/CSVReader.h"
#include "CSV/CSVText.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace pellworth {
namespace {

QList<QStringList> records(QByteArrayView utf8) {
  QList<QStringList> read;
  CSVText::forEachRecord(utf8, [&](QStringList&& fields) { read.append(std::move(fields)); });
  return read;
}

QList<QStringList> records(const QString& text) { return records(QByteArrayView(text.toUtf8())); }

TEST(CSVText, QuotedFieldsKeepEveryLineBreak) {
  const QStringList breaks{
      "\n", "\r", "\r\n", "\v", "\f", QString(QChar(0x85)), QString(QChar(0x2028)), QString(QChar(0x2029))};
  for (const QString& lineBreak : breaks) {
    const QString field = "a" + lineBreak + "b, \"c\"";
    const QString text = "h1,h2" + lineBreak + CSVText::escapeField(field) + ",x" + lineBreak + lineBreak + "y,z";
    EXPECT_EQ(records(text), (QList<QStringList>{{"h1", "h2"}, {field, "x"}, {"y", "z"}}))
        << "break U+" << QString::number(lineBreak.back().unicode(), 16).toStdString();
  }
  EXPECT_EQ(CSVText::escapeField(u"plain text"), "plain text");
  EXPECT_EQ(CSVText::escapeField(u""), "");
}

// Multi-byte line breaks cut between chunks must still end their record, and a quoted one must
// still stay in its field.
TEST(CSVReader, UnicodeBreaksReadAlikeHoweverTheInputIsCut) {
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
    reader.finish();
    return rows;
  };
  const QList<QStringList> expected{{"a", "b"}, {"x\u2028y", ""}, {"1", "\u00E9"}, {"2", "\u2014\u00A0"}};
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
    EXPECT_EQ(records(QByteArrayView(c.text)), c.records) << c.text;
    for (const QStringList& record : c.records) {
      QStringList escaped;
      for (const QString& field : record) escaped.append(CSVText::escapeField(field));
      EXPECT_EQ(records(escaped.join(u',')), QList<QStringList>{record}) << "written and read back";
    }
  }
  EXPECT_EQ(records(QByteArrayView("12\" tall,\"x,y\"")), QList<QStringList>{(QStringList{"12\" tall", "x,y"})});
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
      records(QByteArrayView(c.text));
      ADD_FAILURE() << c.text;
    } catch (const CSVText::UnclosedQuote& quote) {
      EXPECT_EQ(quote.line, c.line) << c.text;
    }
  }
  EXPECT_NO_THROW(records(QByteArrayView("h\n\"closed\"\"\"")));
}

// Text after a closing quote means the quote was a character, and where its field ends cannot
// be told; a NUL is in no text file. Either is an error naming its line, whichever comes first.
TEST(CSVText, TextAfterAClosingQuoteAndNulCharactersNameTheirLine) {
  enum Kind { afterQuote, nul, unclosed };
  const struct {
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
      records(QByteArrayView(c.text));
      ADD_FAILURE() << "read";
    } catch (const CSVText::TextAfterQuote& error) {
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
  EXPECT_EQ(records(QByteArrayView("\"a\",\"b\"\"\"\r\n\"c\"")), (QList<QStringList>{{"a", "b\""}, {"c"}}));
}

// A row longer than the reader's bound stops the reading as soon as the bound is passed, however
// the input is cut; a row at the bound is read.
TEST(CSVReader, ARowBeyondTheBoundIsRefusedHoweverTheInputIsCut) {
  const QByteArray atBound = "ab,\"c\"\"de\"\n";  // 10 bytes before its line break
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
        EXPECT_EQ(rows, 3) << chunk;
      } else {
        EXPECT_THROW(readAll(), CSVReader::RowTooLongError) << chunk;
        EXPECT_LE(rows, 1) << chunk;
      }
    }
  }
}

TEST(CSVText, SplitsOneRecordAsItsQuotesSay) {
  const struct {
    const char* line;
    QStringList fields;
  } cases[] = {
      {"a,", {"a", ""}},
      {"a\"b,c\"d,e", {"a\"b", "c\"d", "e"}},
      {"\"x\"\"y\"", {"x\"y"}},
      {"x\"\"", {"x\"\""}},
  };
  for (const auto& c : cases) EXPECT_EQ(records(QByteArrayView(c.line)), QList<QStringList>{c.fields}) << c.line;
}

}  // namespace
}  // namespace pellworth
