/*
 * Checks the sentences that CatalogStepError makes from a step, a table name and the exception
 * that caused the failure. One table of cases pairs each cause with the exact text expected, and a
 * loop builds the error and compares its description. A last check looks at detail(), which keeps
 * the transport's wording that the description leaves out.
 */
#include "RebrickableDownloader.h"
#include "SQLite/SQLiteConnection.h"
#include "Services/CatalogStepError.h"

#include <gtest/gtest.h>

using namespace pellworth;

namespace {

using Step = CatalogStepError::Step;
using DownloadError = RebrickableDownloader::DownloadError;

// Wraps an error without throwing it, so causes of unrelated types fit in one field of the case
// table. The template keeps the concrete type; a parameter of a base class type would slice the
// error, and its kind would be lost.
template <typename Error>
std::exception_ptr failure(Error error) {
  return std::make_exception_ptr(std::move(error));
}

// Every kind of failure a build meets, at the step where it meets it, reads as the step and
// the table followed by a plain sentence; the transport's own text stays out of it.
TEST(CatalogStepErrors, NameTheStepTheTableAndWhatWentWrong) {
  using SQLiteError = SQLiteConnection::SQLiteError;
  // Some rows differ only in a detail that changes the sentence. A connection failure or timeout
  // with status 200 reads as a transfer that broke off, and without a status as a server that gave
  // no answer. A decompression error naming themes.csv.gz blames the download, and one naming
  // themes.csv blames writing the result. The limit 1 << 30 is 1073741824 bytes, shown as 1024 MB.
  const struct {
    Step step;
    // Empty when the failure belongs to no single table; the sentence then speaks of the whole
    // catalog or its updates.
    const char* table;
    std::exception_ptr cause;
    const char* shown;
  } cases[] = {
      {Step::downloading, "colors",
       failure(CatalogTransportError(HttpFailure::connection, "transfer closed with 199000 bytes remaining to read", 200)),
       "Downloading colors failed: the connection closed before the end of the file."},
      {Step::downloading, "colors", failure(CatalogTransportError(HttpFailure::connection, "Failed to connect")),
       "Downloading colors failed: the server could not be reached."},
      {Step::downloading, "parts", failure(CatalogTransportError(HttpFailure::timedOut, "Operation timed out", 200)),
       "Downloading parts failed: the server stopped sending before the end of the file."},
      {Step::checkingForUpdates, "", failure(CatalogTransportError(HttpFailure::timedOut, "Operation timed out")),
       "Checking for catalog updates failed: the server did not answer in time."},
      {Step::checkingForUpdates, "", failure(CatalogTransportError(HttpFailure::hostNotFound, "Could not resolve")),
       "Checking for catalog updates failed: the server's address could not be found."},
      {Step::downloading, "sets", failure(CatalogTransportError(HttpFailure::tooLarge, "larger than 1073741824")),
       "Downloading sets failed: the file is larger than any catalog table can be."},
      {Step::downloading, "sets", failure(CatalogTransportError(HttpFailure::other, "The server redirected the request too many times.")),
       "Downloading sets failed: the server redirected the request too many times."},
      {Step::downloading, "themes", failure(DownloadError::httpError("themes", 404)),
       "Downloading themes failed: the server answered with error 404."},
      {Step::downloading, "themes", failure(DownloadError::decompressionFailed("themes.csv.gz")),
       "Unpacking themes failed: the file is damaged or incomplete."},
      {Step::downloading, "themes", failure(DownloadError::decompressionFailed("themes.csv")),
       "Unpacking themes failed: the unpacked table could not be written."},
      {Step::downloading, "elements", failure(DownloadError::tooLarge("elements.csv.gz", 1 << 30)),
       "Unpacking elements failed: the table unpacks to more than 1024 MB."},
      {Step::downloading, "", failure(FileSystemError("Could not create the folder /x.")),
       "Downloading the catalog failed: could not create the folder /x."},
      {Step::importing, "inventory_parts", failure(SQLiteError(SQLiteError::Kind::executeFailed, "database or disk is full")),
       "Importing inventory_parts failed: the disk is full."},
      {Step::importing, "minifigs", failure(FileSystemError("Could not read minifigs.csv: the file is not UTF-8 text.")),
       "Importing minifigs failed: could not read minifigs.csv: the file is not UTF-8 text."},
      {Step::importing, "", failure(SQLiteError(SQLiteError::Kind::executeFailed, "disk I/O error")),
       "Building the catalog failed: the database could not be written (disk I/O error)."},
  };
  for (const auto& c : cases) {
    const CatalogStepError error(c.step, QString::fromUtf8(c.table), c.cause);
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run shows every wrong
    // sentence.
    EXPECT_EQ(error.description(), QString::fromUtf8(c.shown));
  }
  // Reuses the first row's cause, so that row has to stay first and keep its transport text.
  const CatalogStepError cut(Step::downloading, "colors", cases[0].cause);
  EXPECT_EQ(cut.detail(), "transfer closed with 199000 bytes remaining to read") << "kept for the log";
}

}  // namespace
