#pragma once

#include "CSV/CSVReader.h"
#include "CancellationToken.h"

#include <QString>

#include <exception>
#include <functional>
#include <thread>

namespace pellworth {

// Reads a table file on a thread of its own and hands each row, the header first, to onRow
// there, so that work on a table's rows runs beside whatever the calling thread does.
// Destroying the scan stops it at the next batch of rows and waits for the thread.
class ConcurrentTableScan {
 public:
  ConcurrentTableScan(const QString& path, std::function<void(CSVRow)> onRow, CancellationToken token);
  ConcurrentTableScan(const ConcurrentTableScan&) = delete;
  ConcurrentTableScan& operator=(const ConcurrentTableScan&) = delete;

  // Waits for the last row; throws FileSystemError for a missing or unreadable file or text
  // that is not UTF-8, CancelledError when token was cancelled, or what onRow threw.
  void wait();

 private:
  void scan(const std::stop_token& stop);

  QString path_;
  std::function<void(CSVRow)> onRow_;
  CancellationToken token_;
  std::exception_ptr error_;
  std::jthread thread_;  // last: started once the members it uses are set
};

}  // namespace pellworth
