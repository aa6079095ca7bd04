/*
 * Exercises a CSV scan that runs on its own thread and calls back once per row: the order of rows,
 * how errors and cancellation surface, and early destruction. The fixture writes the tables into a
 * temporary folder. Callbacks write to locals of the test, which are read only after wait() or the
 * destructor has returned.
 */
#include "CSV/ConcurrentTableScan.h"
#include "CatalogError.h"
#include "CatalogFixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace pellworth;

namespace {

class ConcurrentTableScanTest : public ::testing::Test {
 protected:
  // The file name is fixed, so a second call in the same test overwrites the first table.
  QString table(const QByteArray& text) {
    const QString path = QDir(dir_.path()).filePath("table.csv");
    EXPECT_TRUE(test::writeFile(path, text));
    return path;
  }
  QTemporaryDir dir_;
};

TEST_F(ConcurrentTableScanTest, HandsEveryRowHeaderFirstInOrderOnItsOwnThread) {
  QByteArray text = "id,name\r\n";
  for (int i = 0; i < 50'000; ++i) text += QByteArray::number(i) + ",\"row, " + QByteArray::number(i) + "\"\r\n";
  QStringList rows;
  std::thread::id scanThread;
  ConcurrentTableScan scan(table(text),
                           [&](CSVRow row) {
                             scanThread = std::this_thread::get_id();
                             rows.append(QString::fromUtf8(row[0]) + '|' + QString::fromUtf8(row[1]));
                           },
                           {});
  scan.wait();
  ASSERT_EQ(rows.size(), 50'001);
  EXPECT_EQ(rows.first(), "id|name");
  EXPECT_EQ(rows[1], "0|row, 0");
  EXPECT_EQ(rows.last(), "49999|row, 49999");
  EXPECT_NE(scanThread, std::this_thread::get_id());
}

TEST_F(ConcurrentTableScanTest, WaitThrowsWhatEndedTheScan) {
  QByteArray text = "id\r\n";
  for (int i = 0; i < 200'000; ++i) text += QByteArray::number(i) + "\r\n";
  const QString path = table(text);

  // Constructing a scan of a missing file does not throw; the error is held until wait().
  ConcurrentTableScan missing(QDir(dir_.path()).filePath("missing.csv"), [](CSVRow) {}, {});
  EXPECT_THROW(missing.wait(), FileSystemError);

  ConcurrentTableScan failing(path, [](CSVRow) { throw std::runtime_error("row"); }, {});
  EXPECT_THROW(failing.wait(), std::runtime_error);

  const CancellationToken token = CancellationToken::create();
  int rowsAfterCancel = 0;
  ConcurrentTableScan cancelled(
      path,
      [&](CSVRow) {
        // The first call, for the header, cancels the token, and later calls are counted. Reading
        // to the end would count 200,000, so the bound below allows rows still in flight but not a
        // full scan.
        if (token.isCancelled()) ++rowsAfterCancel;
        token.cancel();
      },
      token);
  EXPECT_THROW(cancelled.wait(), CancelledError);
  EXPECT_LT(rowsAfterCancel, 199'999);
}

// Leaving a scan early (the build failed elsewhere) stops its thread instead of reading on.
TEST_F(ConcurrentTableScanTest, DestroyingAScanStopsIt) {
  QByteArray text = "id\r\n";
  for (int i = 0; i < 400'000; ++i) text += QByteArray::number(i) + "\r\n";
  std::atomic<int> rows = 0;
  {
    // Nothing waits here: the closing brace destroys the scan while it may still be reading. The
    // counter is declared outside the block so that it outlives the scan's thread.
    ConcurrentTableScan scan(table(text), [&](CSVRow) { ++rows; }, {});
  }
  const int seen = rows;
  EXPECT_LT(seen, 400'000);
}

}  // namespace
