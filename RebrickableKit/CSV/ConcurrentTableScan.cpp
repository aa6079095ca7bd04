/*
 * Runs a whole table read on a background thread and keeps any failure for the owner to collect.
 * scan() opens the file and drives a CSVRowFeeder, checking for a stop or cancellation after each
 * batch; wait() joins the thread and rethrows what was stored.
 */
#include "CSV/ConcurrentTableScan.h"

#include "CSV/CSVRowFeeder.h"
#include "CatalogError.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace pellworth {

namespace {

// Ends the scan when its owner has stopped it.
struct ScanStopped {};

}  // namespace

ConcurrentTableScan::ConcurrentTableScan(const QString& path, std::function<void(CSVRow)> onRow,
                                         CancellationToken token)
    : path_(path),
      onRow_(std::move(onRow)),
      token_(std::move(token)),
      thread_([this](const std::stop_token& stop) { scan(stop); }) {}

void ConcurrentTableScan::wait() {
  // The join comes before error_ is read, so no lock is needed. The error is handed out once: a
  // second wait() returns quietly.
  if (thread_.joinable()) thread_.join();
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void ConcurrentTableScan::scan(const std::stop_token& stop) {
  try {
    QFile file(path_);
    const QString fileName = QFileInfo(path_).fileName();
    if (!file.open(QIODevice::ReadOnly))
      throw FileSystemError(QStringLiteral("Could not read %1: %2").arg(fileName, file.errorString()));
    // Declared after file so that it is destroyed first, joining its helper thread while the
    // device still exists.
    CSVRowFeeder feeder(file, fileName);
    feeder.forEachRow(onRow_, [&] {
      if (stop.stop_requested()) throw ScanStopped();
      if (token_.isCancelled()) throw CancelledError();
    });
  } catch (const ScanStopped&) {
  } catch (...) {
    error_ = std::current_exception();
  }
}

}  // namespace pellworth
