#pragma once

#include "CSV/CSVReader.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class QIODevice;

namespace pellworth {

// Reads and splits a table on a helper thread and hands its rows to the calling thread in
// batches, so reading the text overlaps with what the caller does with each row. The
// device is read only by the helper thread. Every field is checked to be UTF-8.
class CSVRowFeeder {
 public:
  // No row of a catalog table comes near this; a longer one is damage, not data.
  static constexpr qsizetype kMaxRowBytes = 1 << 20;

  // displayName names the table in error texts.
  CSVRowFeeder(QIODevice& device, QString displayName, qsizetype maxRowBytes = kMaxRowBytes);
  ~CSVRowFeeder();  // stops the helper thread, also when forEachRow was left by an error
  CSVRowFeeder(const CSVRowFeeder&) = delete;
  CSVRowFeeder& operator=(const CSVRowFeeder&) = delete;

  // Calls onRow for every row, header included, in file order, and afterBatch after each
  // batch of rows: a row's views stay valid until the afterBatch call that follows it.
  // Throws FileSystemError when the device cannot be read or holds text that is not UTF-8,
  // TableContentError for a row of more than maxRowBytes; an exception from a callback passes
  // through.
  void forEachRow(const std::function<void(CSVRow)>& onRow, const std::function<void()>& afterBatch = {});

 private:
  struct Batch {
    QByteArray bytes;                  // every field's bytes, one after another
    std::vector<qsizetype> fieldEnds;  // where each field ends in bytes
    std::vector<int> fieldCounts;      // fields in each row
  };

  void read();
  void push(Batch&& batch);

  QIODevice& device_;
  QString displayName_;
  qsizetype maxRowBytes_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> ready_;
  bool finished_ = false;
  bool stopped_ = false;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace pellworth
