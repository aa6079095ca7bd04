#pragma once

#include "CancellationToken.h"
#include "CatalogError.h"
#include "HttpTransport.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace pellworth {

// The transfer itself failed (no network, time-out, refused connection); the description
// is the transport's text.
class CatalogTransportError : public CatalogError {
 public:
  // `status`: the status of an answer that had begun when the transfer failed, else 0.
  CatalogTransportError(HttpFailure failure, const QString& text, int status = 0)
      : CatalogError(text), failure_(failure), status_(status) {}
  HttpFailure failure() const { return failure_; }
  // The server had begun to answer: the transfer broke off inside the answer.
  bool answerBegun() const { return status_ > 0; }

 private:
  HttpFailure failure_;
  int status_;
};

// Fetches the twelve catalog tables from the download area (RebrickableCDN) into a folder
// and decompresses them; tells whether the published dump changed since a remembered date.
// Calls block: run them on a worker thread. It keeps no state besides its folder, so calls
// need no lock; the folder's contents are the state. A cancelled token ends a call with
// CancelledError.
class RebrickableDownloader {
 public:
  struct UpdateCheckResult {
    bool hasUpdates = false;
    std::optional<QString> lastModified;  // the dump's Last-Modified as received
  };

  class DownloadError : public CatalogError {
   public:
    enum class Kind { httpError, decompressionFailed, tooLarge };
    static DownloadError httpError(const QString& tableName, int statusCode);
    static DownloadError decompressionFailed(const QString& name);
    // The compressed file `name` unpacks to more than `limit` bytes.
    static DownloadError tooLarge(const QString& name, qint64 limit);
    Kind kind() const { return kind_; }
    const QString& name() const { return name_; }
    int statusCode() const { return statusCode_; }

   private:
    DownloadError(Kind kind, const QString& name, int statusCode, const QString& description);
    Kind kind_;
    QString name_;
    int statusCode_;
  };

  // (table name, tables finished, tables in all): before each table and once after the last.
  using Progress = std::function<void(const QString& tableName, int done, int total)>;

  static constexpr int kHeadTimeoutMs = 60'000;
  static constexpr int kTransferTimeoutMs = 300'000;
  // Limits far above the real tables (the largest is about 18 MB compressed and 120 MB as
  // text), so a hostile or broken origin cannot fill the memory or the disk.
  static constexpr qint64 kMaxTableDownloadBytes = qint64(1) << 30;
  static constexpr qint64 kMaxTableBytes = qint64(1) << 30;

  // The twelve table names in import order.
  static const QStringList& allFiles();

  // Touches no file. The download area is read from RebrickableCDN now.
  explicit RebrickableDownloader(QString outputDirectory,
                                 std::shared_ptr<HttpTransport> transport = HttpTransport::shared());

  const QString& outputDirectory() const { return outputDirectory_; }

  // A HEAD request for the sets table; its Last-Modified decides for the whole dump.
  UpdateCheckResult checkForUpdates(const std::optional<QString>& lastModified, const CancellationToken& token = {});
  // Fetches every table in order; the first failure stops the loop (earlier tables stay).
  // Returns the twelve ".csv" paths.
  QStringList downloadAll(const Progress& progress = {}, const CancellationToken& token = {});
  // Fetches "<name>.csv.gz", decompresses it to "<name>.csv" and returns that path.
  QString download(const QString& tableName, const CancellationToken& token = {});

  // Decompresses a gzip file, replacing destination. A file that is not gzip, corrupt data
  // and a stream that ends early all throw decompressionFailed naming the source; a
  // destination that cannot be written throws it naming the destination. Text longer than
  // maxBytes throws tooLarge naming the source, and a cancelled token (looked at between
  // blocks of 256 KiB) throws CancelledError; both remove the partial copy.
  static void gunzip(const QString& source, const QString& destination, qint64 maxBytes = kMaxTableBytes,
                     const CancellationToken& token = {});

 private:
  QString outputDirectory_;
  QString downloadsBaseURL_;
  std::shared_ptr<HttpTransport> transport_;
};

}  // namespace pellworth
