/*
 * Moves rows from a helper thread to the calling thread through a bounded queue of batches. The
 * constructor starts read(), which packs parsed rows into a Batch and queues it with push();
 * forEachRow() takes batches out and rebuilds each row as views. The mutex guards the queue, both
 * flags and the stored error, and one condition variable wakes either side after a change.
 */
#include "CSV/CSVRowFeeder.h"

#include "CatalogError.h"
#include "TableContentError.h"

#include <QIODevice>

namespace pellworth {

namespace {

constexpr qsizetype kBatchBytes = 512 * 1024;
// With about 512 KiB of text per batch, a full queue holds roughly 4 MiB; the reader then waits in
// push() for the consumer.
constexpr size_t kMaxReadyBatches = 8;

// Ends the helper thread's read when the consumer has stopped.
struct Stopped {};

}  // namespace

CSVRowFeeder::CSVRowFeeder(QIODevice& device, QString displayName, qsizetype maxRowBytes)
    : device_(device), displayName_(std::move(displayName)), maxRowBytes_(maxRowBytes), thread_([this] { read(); }) {}

CSVRowFeeder::~CSVRowFeeder() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
  // read() notices the stop at its next push(), so this join may first wait for a batch to fill.
  thread_.join();
}

void CSVRowFeeder::read() {
  try {
    Batch batch;
    CSVReader::Options options;
    options.maxRowBytes = maxRowBytes_;
    CSVReader reader(
        [&](CSVRow row) {
          for (const QByteArrayView field : row) {
            if (!field.isValidUtf8())
              throw FileSystemError(QStringLiteral("Could not read %1: the file is not UTF-8 text.").arg(displayName_));
            batch.bytes.append(field.data(), field.size());
            // Ends are running offsets over the whole batch: fields "ab", "" and "c" give bytes
            // "abc" and ends 2, 2, 3.
            batch.fieldEnds.push_back(batch.bytes.size());
          }
          batch.fieldCounts.push_back(int(row.size()));
          if (batch.bytes.size() >= kBatchBytes) push(std::exchange(batch, Batch()));
        },
        options);
    if (!reader.readAll(device_))
      throw FileSystemError(QStringLiteral("Could not read %1: %2").arg(displayName_, device_.errorString()));
    if (!batch.fieldCounts.empty()) push(std::move(batch));
  } catch (const Stopped&) {
    return;
  } catch (const CSVReader::RowTooLongError& error) {
    std::lock_guard lock(mutex_);
    error_ = std::make_exception_ptr(TableContentError(
        QStringLiteral("Could not read %1: a row is longer than %2 bytes.").arg(displayName_).arg(error.bound())));
  } catch (...) {
    std::lock_guard lock(mutex_);
    error_ = std::current_exception();
  }
  {
    std::lock_guard lock(mutex_);
    // Set after a failure too, or forEachRow() would wait forever once the queue is empty.
    finished_ = true;
  }
  changed_.notify_all();
}

void CSVRowFeeder::push(Batch&& batch) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || ready_.size() < kMaxReadyBatches; });
  if (stopped_) throw Stopped();
  ready_.push_back(std::move(batch));
  lock.unlock();
  changed_.notify_all();
}

void CSVRowFeeder::forEachRow(const std::function<void(CSVRow)>& onRow, const std::function<void()>& afterBatch) {
  std::vector<QByteArrayView> fields;
  for (;;) {
    Batch batch;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !ready_.empty() || finished_; });
      if (ready_.empty()) break;  // finished, everything handed over
      batch = std::move(ready_.front());
      ready_.pop_front();
    }
    changed_.notify_all();
    size_t field = 0;
    qsizetype start = 0;
    for (const int count : batch.fieldCounts) {
      fields.clear();
      for (int f = 0; f < count; ++f, ++field) {
        fields.emplace_back(batch.bytes.constData() + start, batch.fieldEnds[field] - start);
        start = batch.fieldEnds[field];
      }
      onRow(CSVRow(fields));
    }
    if (afterBatch) afterBatch();
  }
  std::lock_guard lock(mutex_);
  // Batches queued before a failure have been handed over by now; rows of the batch being filled
  // when it struck are not.
  if (error_) std::rethrow_exception(error_);
}

}  // namespace pellworth
