/*
 * Pins down how SQLiteConnection and SQLiteStatement behave over the real SQLite library: opening
 * modes, the kind and text of errors, binding and reading values, and the finalizing of statements
 * when a query ends or throws. Most tests share a fixture with an in-memory database; those about
 * opening and closing use files in a temporary folder. A statement is bound, stepped and finalized
 * in that order, with resetBindings between two runs.
 */
#include "SQLite/SQLiteConnection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>

using namespace pellworth;
using Error = SQLiteConnection::SQLiteError;

namespace {

class SQLiteConnectionTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so no table carries over from one to the next.
  SQLiteConnection db_{QStringLiteral(":memory:"), SQLiteConnection::OpenMode::create};

  // A query without a row gives -1, which cannot be mistaken for a real COUNT(*).
  qint64 count(const QString& sql) {
    return db_.queryOne(sql, {}, [](SQLiteStatement& s) { return s.integer(0); }).value_or(-1);
  }
  // Asked to start from null, sqlite3_next_stmt gives the first statement not yet finalized, so
  // null means that none is left.
  bool hasOpenStatements() { return sqlite3_next_stmt(db_.handle(), nullptr) != nullptr; }
};

TEST(SQLiteConnectionOpen, MissingFolderFailsAndCreateMakesTheFile) {
  QTemporaryDir folder;
  const QString inMissingFolder = folder.filePath("absent/catalog.sqlite");
  // SQLite creates files but not folders, so even the create mode has to fail here.
  for (const auto mode : {SQLiteConnection::OpenMode::readOnly, SQLiteConnection::OpenMode::create}) {
    try {
      SQLiteConnection db(inMissingFolder, mode);
      FAIL() << "opened a file in a missing folder";
    } catch (const Error& error) {
      EXPECT_EQ(error.kind(), Error::Kind::openFailed);
      EXPECT_EQ(error.description(), "Failed to open database: " + error.message());
      EXPECT_EQ(error.message(), "unable to open database file");
    }
  }
  // The file does not exist yet and readWrite does not make it; the same path then opens with
  // create.
  EXPECT_THROW(SQLiteConnection(folder.filePath("new.sqlite"), SQLiteConnection::OpenMode::readWrite), Error);
  SQLiteConnection created(folder.filePath("new.sqlite"), SQLiteConnection::OpenMode::create);
  EXPECT_TRUE(QFile::exists(folder.filePath("new.sqlite")));
}

TEST(SQLiteConnectionOpen, ReadOnlyRefusesWrites) {
  QTemporaryDir folder;
  const QString path = folder.filePath("ro.sqlite");
  // The temporary connection is destroyed at the end of this line, before the read-only one opens
  // the same file.
  SQLiteConnection(path, SQLiteConnection::OpenMode::create).execute("CREATE TABLE t (x)");
  SQLiteConnection readOnly(path, SQLiteConnection::OpenMode::readOnly);
  EXPECT_THROW(readOnly.execute("INSERT INTO t VALUES (1)"), Error);
}

TEST_F(SQLiteConnectionTest, ExecuteRunsEveryStatementUntilTheFirstFailure) {
  db_.execute("CREATE TABLE a (x); CREATE TABLE b (x); INSERT INTO a VALUES (1);");
  EXPECT_EQ(count("SELECT COUNT(*) FROM a"), 1);
  try {
    // The first insert takes effect and the misspelled one ends the run, so the table goes from 1
    // row to 2 and the value 4 is not inserted.
    db_.execute("INSERT INTO a VALUES (2); INSER INTO a VALUES (3); INSERT INTO a VALUES (4);");
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), Error::Kind::executeFailed);
    EXPECT_EQ(error.message(), R"(near "INSER": syntax error)");
    EXPECT_TRUE(error.description().startsWith("SQL execution failed: near"));
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM a"), 2);
}

TEST_F(SQLiteConnectionTest, PrepareFailsOnBadOrEmptyText) {
  // SQLite compiles an empty text or a lone comment to no statement and reports no error, so the
  // wrapper has to raise prepareFailed for these itself.
  for (const QString sql : {"", "-- only a comment", "SELECT * FROM missing_table"}) {
    try {
      db_.prepare(sql);
      FAIL() << sql.toStdString();
    } catch (const Error& error) {
      EXPECT_EQ(error.kind(), Error::Kind::prepareFailed);
      EXPECT_TRUE(error.description().startsWith("Failed to prepare statement: "));
    }
  }
  EXPECT_FALSE(hasOpenStatements());
}

TEST_F(SQLiteConnectionTest, PrepareCompilesOnlyTheFirstStatement) {
  db_.execute("CREATE TABLE t (x)");
  SQLiteStatement insert = db_.prepare("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)");
  insert.step();
  insert.finalize();
  EXPECT_EQ(count("SELECT COUNT(*) FROM t"), 1);
}

TEST_F(SQLiteConnectionTest, ResetBindingsStartsAtOneAndClearsEarlierValues) {
  db_.execute("CREATE TABLE t (a, b)");
  SQLiteStatement insert = db_.prepare("INSERT INTO t (a, b) VALUES (?, ?)");
  insert.bind(qint64(1));
  insert.bind(QStringLiteral("first"));
  EXPECT_FALSE(insert.step());  // a finished insert yields no row
  // The next bind fills the first parameter again. The second one stays unbound in this run, so it
  // stores NULL and not the earlier text.
  insert.resetBindings();
  insert.bind(qint64(2));
  insert.step();
  insert.finalize();
  const auto rows = db_.query("SELECT a, b FROM t ORDER BY a", {},
                              [](SQLiteStatement& s) { return qMakePair(s.integer(0), s.optionalString(1)); });
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].second, "first");
  EXPECT_EQ(rows[1].first, 2);
  EXPECT_EQ(rows[1].second, std::nullopt);
}

TEST_F(SQLiteConnectionTest, TextIsCopiedAtBindTime) {
  db_.execute("CREATE TABLE t (a)");
  SQLiteStatement insert = db_.prepare("INSERT INTO t VALUES (?)");
  {
    // The string is altered, replaced and destroyed before the step, so a binding that only
    // pointed at its characters could store something else.
    QString text = QStringLiteral("before");
    insert.bind(text);
    text[0] = 'X';
    text = QStringLiteral("changed");
  }
  insert.step();
  insert.finalize();
  EXPECT_EQ(db_.queryOne("SELECT a FROM t", {}, [](SQLiteStatement& s) { return s.string(0); }), "before");
}

TEST_F(SQLiteConnectionTest, ColumnReadsFollowTheirNullRules) {
  // A plain read turns NULL into an empty string or 0, while an optional read keeps it as nullopt.
  // As a boolean, 0 is false and another integer, here -2, is true.
  const auto row = db_.queryOne(
      "SELECT NULL, NULL, 'Grüße', 7, 0, -2, ?", [](SQLiteStatement& s) { s.bind(std::optional<qint64>()); },
      [](SQLiteStatement& s) {
        EXPECT_EQ(s.string(0), QString());
        EXPECT_EQ(s.optionalString(0), std::nullopt);
        EXPECT_EQ(s.optionalInteger(1), std::nullopt);
        EXPECT_EQ(s.integer(1), 0);
        EXPECT_EQ(s.string(2), QString::fromUtf8("Grüße"));
        EXPECT_EQ(s.optionalInteger(3), 7);
        EXPECT_FALSE(s.boolean(4));
        EXPECT_TRUE(s.boolean(5));
        EXPECT_EQ(s.optionalString(6), std::nullopt);
        // Proves that the mapper ran: without a row, the checks above would be skipped and the
        // result would be nullopt.
        return true;
      });
  EXPECT_EQ(row, true);
}

TEST_F(SQLiteConnectionTest, BoolsAndOptionalsBindAsIntegersAndNull) {
  const auto row = db_.queryOne(
      "SELECT ?, ?, typeof(?), ?",
      [](SQLiteStatement& s) {
        s.bind(true);
        s.bind(false);
        s.bind(std::optional<QString>());
        // An optional that holds a null QString still holds a value: it binds as empty text and
        // not as NULL, so the last column reads as an empty string instead of absent.
        s.bind(std::optional<QString>(QString()));
      },
      [](SQLiteStatement& s) {
        return QStringList{s.string(0), s.string(1), s.string(2), s.optionalString(3).value_or("absent")};
      });
  EXPECT_EQ(row, (QStringList{"1", "0", "null", ""}));
}

TEST_F(SQLiteConnectionTest, QueriesFinalizeTheirStatementOnEveryPath) {
  db_.execute("CREATE TABLE t (x); INSERT INTO t VALUES (1), (2), (3);");
  EXPECT_EQ(db_.queryOne("SELECT x FROM t WHERE x > 5", {}, [](SQLiteStatement& s) { return s.integer(0); }),
            std::nullopt);
  const auto all = db_.query("SELECT x FROM t ORDER BY x", {}, [](SQLiteStatement& s) { return s.integer(0); });
  EXPECT_EQ(all, (QList<qint64>{1, 2, 3}));

  int mapped = 0;
  // The mapper throws on the second of three rows, while the statement is still in the middle of
  // its result. The exception has to reach the caller and the statement still has to be finalized.
  EXPECT_THROW(db_.query("SELECT x FROM t", {},
                         [&](SQLiteStatement&) -> int {
                           if (++mapped == 2) throw std::runtime_error("stop");
                           return 0;
                         }),
               std::runtime_error);
  EXPECT_EQ(mapped, 2);
  // The same for a throw during binding, before the first step.
  EXPECT_THROW(db_.queryOne(
                   "SELECT x FROM t", [](SQLiteStatement&) { throw std::runtime_error("bind"); },
                   [](SQLiteStatement& s) { return s.integer(0); }),
               std::runtime_error);
  EXPECT_FALSE(hasOpenStatements());
}

TEST_F(SQLiteConnectionTest, StepResultTellsDuplicatesFromOtherFailures) {
  db_.execute("CREATE TABLE n (id INTEGER PRIMARY KEY); CREATE TABLE s (k TEXT PRIMARY KEY, v TEXT NOT NULL);");
  struct Case {
    const char* sql;
    int expected;
  };
  // The cases depend on their order: the second insert of 1 and of 'a' fails only because the
  // first one went in. The extended codes matter, as a plain SQLITE_CONSTRAINT would not tell a
  // duplicate key from a missing value.
  for (const Case& c :
       {Case{"INSERT INTO n VALUES (1)", SQLITE_DONE}, Case{"INSERT INTO n VALUES (1)", SQLITE_CONSTRAINT_PRIMARYKEY},
        Case{"INSERT INTO s VALUES ('a', 'x')", SQLITE_DONE},
        Case{"INSERT INTO s VALUES ('a', 'y')", SQLITE_CONSTRAINT_PRIMARYKEY},
        Case{"INSERT INTO s VALUES ('b', NULL)", SQLITE_CONSTRAINT_NOTNULL}}) {
    SQLiteStatement statement = db_.prepare(c.sql);
    EXPECT_EQ(statement.stepResult(), c.expected) << c.sql;
    if (c.expected != SQLITE_DONE) {
      EXPECT_FALSE(statement.errorMessage().isEmpty());
    }
    statement.finalize();
  }
}

TEST_F(SQLiteConnectionTest, ChangesCountsTheLastStatement) {
  db_.execute("CREATE TABLE t (x); INSERT INTO t VALUES (1), (2), (3);");
  EXPECT_EQ(db_.changes(), 3);
  // The count is replaced, not added to: 3 after the insert, then 1 and not 4.
  db_.execute("DELETE FROM t WHERE x = 1");
  EXPECT_EQ(db_.changes(), 1);
}

TEST(SQLiteConnectionClose, ClosingTwiceAndThenReleasingIsHarmless) {
  QTemporaryDir folder;
  auto db = std::make_unique<SQLiteConnection>(folder.filePath("c.sqlite"), SQLiteConnection::OpenMode::create);
  // Outlives the connection object: it is stepped after both closes and after the reset.
  SQLiteStatement open = db->prepare("SELECT 1");
  db->close();
  db->close();
  EXPECT_TRUE(db->isClosed());
  db.reset();
  // The deferred close completes once the last statement is finalized.
  EXPECT_TRUE(open.step());
  open.finalize();
  open.finalize();
}

}  // namespace
