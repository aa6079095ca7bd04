/*
 * Feeds SQLite result codes to `sqliteFailureText` and compares each answer with the exact
 * sentence expected. The table pairs primary codes with extended ones, since the two may share a
 * sentence or differ. The caller supplies the noun for the stored data, and the last check changes
 * it.
 */
#include "SqliteFailure.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using pellworth::sqliteFailureText;

namespace {

// Each result code SQLite reports, primary or extended, reads as a sentence of ours that says
// what happened and, where there is something to do, what; none repeats SQLite's own text.
TEST(SqliteFailureTexts, EachCodeReadsAsASentenceOfOurs) {
  // An extended code keeps its primary code in the low byte, so SQLITE_BUSY_SNAPSHOT can share the
  // sentence of SQLITE_BUSY. SQLITE_READONLY_DBMOVED and SQLITE_IOERR_NOMEM need their own advice,
  // so they must be told apart before the code is cut down to its primary one. 12345 has the low
  // byte 57, which is no SQLite result code, and gets the general sentence.
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {SQLITE_BUSY, "the collection is busy with another change. Try again when it has finished."},
      {SQLITE_BUSY_SNAPSHOT, "the collection is busy with another change. Try again when it has finished."},
      {SQLITE_LOCKED, "the collection is busy with another change. Try again when it has finished."},
      {SQLITE_READONLY,
       "the collection file cannot be written to. Check the permissions of the file and its folder, then try again."},
      {SQLITE_READONLY_RECOVERY,
       "the collection file cannot be written to. Check the permissions of the file and its folder, then try again."},
      {SQLITE_PERM,
       "the collection file cannot be written to. Check the permissions of the file and its folder, then try again."},
      {SQLITE_READONLY_DBMOVED,
       "the collection file was moved or deleted while in use. Quit and reopen the application."},
      {SQLITE_FULL, "the disk is full. Free some space, then try again."},
      {SQLITE_CORRUPT, "the collection file is damaged."},
      {SQLITE_CORRUPT_INDEX, "the collection file is damaged."},
      {SQLITE_NOTADB, "the collection file is in a format this application cannot read."},
      {SQLITE_IOERR, "the collection file could not be read or written. Check the disk, then try again."},
      {SQLITE_IOERR_WRITE, "the collection file could not be read or written. Check the disk, then try again."},
      {SQLITE_IOERR_SHORT_READ, "the collection file could not be read or written. Check the disk, then try again."},
      {SQLITE_IOERR_NOMEM, "there is not enough memory. Close other applications, then try again."},
      {SQLITE_NOMEM, "there is not enough memory. Close other applications, then try again."},
      {SQLITE_CANTOPEN,
       "the collection file cannot be opened. Check that its folder exists and can be written to."},
      {SQLITE_CONSTRAINT_UNIQUE, "the change conflicts with what the collection already holds."},
      {SQLITE_CONSTRAINT_TRIGGER, "the change conflicts with what the collection already holds."},
      {SQLITE_TOOBIG, "a value is too large for the collection."},
      {SQLITE_ERROR, "the collection could not be read or changed because of an unexpected error."},
      {SQLITE_MISUSE, "the collection could not be read or changed because of an unexpected error."},
      {SQLITE_SCHEMA, "the collection could not be read or changed because of an unexpected error."},
      {12345, "the collection could not be read or changed because of an unexpected error."},
  };
  for (const auto& c : cases) {
    const QString text = sqliteFailureText(c.code, u"collection");
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.code;
    // Ignores case, so SQLite's wording is also found where a sentence of ours capitalises it
    // differently.
    EXPECT_FALSE(text.contains(QString::fromUtf8(sqlite3_errstr(c.code)), Qt::CaseInsensitive)) << c.code;
  }
  // The noun is put into the sentence: "catalog" takes the place of "collection" and the rest
  // stays the same.
  EXPECT_EQ(sqliteFailureText(SQLITE_CORRUPT, u"catalog"), QStringLiteral("the catalog file is damaged."));
}

}  // namespace
