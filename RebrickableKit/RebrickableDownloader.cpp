/*
 * Fetches gzip tables over an HttpTransport and unpacks them on disk. downloadAll walks the fixed
 * name list and calls download for each, which stores the compressed copy, has gunzip write the
 * text beside it and then deletes the copy. checkForUpdates works apart from this and compares
 * only one response header. Transport failures go through throwIfFailed first; the HTTP status is
 * checked separately after it, because an answer such as 404 is not taken for a transport failure.
 */
#include "RebrickableDownloader.h"

#include "RebrickableCDN.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <memory>

namespace pellworth {

namespace {

// Bounds both the memory used per table and the amount of text unpacked between two looks at the
// cancellation token.
constexpr int kGunzipBufferSize = 256 * 1024;

// Returns only when the transfer itself went through, so callers may read the status afterwards.
// Cancellation gets its own exception type and so is not reported as a network error.
void throwIfFailed(const HttpResult& result) {
  switch (result.failure) {
    case HttpFailure::none: return;
    case HttpFailure::cancelled: throw CancelledError();
    default: throw CatalogTransportError(result.failure, result.errorText, result.response.status);
  }
}

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

// Closes the gzip handle exactly once on every way out of gunzip. A second gzclose on the same
// handle is undefined behaviour, so the flag guards it and the first result is kept for later
// calls. The destructor drops the result; a caller that needs it must call close itself.
struct GzCloser {
  gzFile file;
  int result = Z_OK;
  bool closed = false;
  int close() {
    if (!closed) {
      closed = true;
      result = gzclose(file);
    }
    return result;
  }
  ~GzCloser() { close(); }
};

}  // namespace

// Errors without an HTTP answer carry status 0.
RebrickableDownloader::DownloadError::DownloadError(Kind kind, const QString& name, int statusCode,
                                                    const QString& description)
    : CatalogError(description), kind_(kind), name_(name), statusCode_(statusCode) {}

RebrickableDownloader::DownloadError RebrickableDownloader::DownloadError::httpError(const QString& tableName,
                                                                                     int statusCode) {
  return DownloadError(Kind::httpError, tableName, statusCode,
                       QStringLiteral("Failed to download %1.csv.gz: HTTP %2").arg(tableName).arg(statusCode));
}

// The name is a table name when download throws this, but a file name with its extension when
// gunzip does.
RebrickableDownloader::DownloadError RebrickableDownloader::DownloadError::decompressionFailed(const QString& name) {
  return DownloadError(Kind::decompressionFailed, name, 0, QStringLiteral("Failed to decompress ") + name);
}

// The shift turns bytes into whole MB, rounding down: a limit of 1 << 30 bytes is shown as 1024.
RebrickableDownloader::DownloadError RebrickableDownloader::DownloadError::tooLarge(const QString& name, qint64 limit) {
  return DownloadError(
      Kind::tooLarge, name, 0,
      QStringLiteral("Failed to decompress %1: the table is too large (more than %2 MB)").arg(name).arg(limit >> 20));
}

const QStringList& RebrickableDownloader::allFiles() {
  static const QStringList names{
      "themes",   "colors", "part_categories", "parts",           "part_relationships", "elements",
      "minifigs", "sets",   "inventories",     "inventory_parts", "inventory_sets",     "inventory_minifigs"};
  return names;
}

RebrickableDownloader::RebrickableDownloader(QString outputDirectory, std::shared_ptr<HttpTransport> transport)
    : outputDirectory_(std::move(outputDirectory)),
      downloadsBaseURL_(RebrickableCDN::downloadsBaseURL()),
      transport_(std::move(transport)) {}

RebrickableDownloader::UpdateCheckResult RebrickableDownloader::checkForUpdates(
    const std::optional<QString>& lastModified, const CancellationToken& token) {
  HttpRequest request;
  request.method = "HEAD";
  request.url = QUrl(downloadsBaseURL_ + QStringLiteral("/sets.csv.gz"));
  request.timeoutMs = kHeadTimeoutMs;
  request.allowsLocalFile = true;  // the origin is the user's setting
  const HttpResult result = transport_->send(request, token);
  throwIfFailed(result);
  if (result.response.status != 200) throw DownloadError::httpError(QStringLiteral("sets"), result.response.status);

  UpdateCheckResult check;
  if (result.response.hasHeader("Last-Modified"))
    check.lastModified = QString::fromUtf8(result.response.header("Last-Modified"));
  // The dates are compared as text, not by age, so an older date also counts as a change. With no
  // remembered date, or none in the answer, nothing proves the tables unchanged and an update is
  // reported.
  check.hasUpdates = !lastModified || !check.lastModified || *lastModified != *check.lastModified;
  return check;
}

QStringList RebrickableDownloader::downloadAll(const Progress& progress, const CancellationToken& token) {
  // mkpath also succeeds when the folder already exists, so a repeated download passes here.
  if (!QDir().mkpath(outputDirectory_))
    throw FileSystemError(QStringLiteral("Could not create the folder %1.").arg(outputDirectory_));
  const QStringList& names = allFiles();
  QStringList files;
  for (qsizetype i = 0; i < names.size(); ++i) {
    if (progress) progress(names[i], int(i), int(names.size()));
    files.append(download(names[i], token));
  }
  // The loop reports 0 to 11 finished tables; this last call reports 12 of 12, repeating the last
  // name.
  if (progress) progress(names.last(), int(names.size()), int(names.size()));
  return files;
}

QString RebrickableDownloader::download(const QString& tableName, const CancellationToken& token) {
  const QString compressed = QDir(outputDirectory_).filePath(tableName + QStringLiteral(".csv.gz"));
  const QString table = QDir(outputDirectory_).filePath(tableName + QStringLiteral(".csv"));

  HttpRequest request;
  request.url = QUrl(downloadsBaseURL_ + u'/' + tableName + QStringLiteral(".csv.gz"));
  request.timeoutMs = kTransferTimeoutMs;
  // Limits the compressed body only. A small gzip file can unpack to a huge text, so gunzip is
  // given its own limit below.
  request.maxBodyBytes = kMaxTableDownloadBytes;
  request.allowsLocalFile = true;  // the origin is the user's setting
  // The transport replaces the compressed copy only once the whole body is in.
  const HttpResult result = transport_->download(request, compressed, {}, token);
  throwIfFailed(result);
  if (result.response.status != 200) throw DownloadError::httpError(tableName, result.response.status);

  gunzip(compressed, table, kMaxTableBytes, token);  // on failure the compressed copy stays
  QFile::remove(compressed);
  if (!QFile::exists(table)) throw DownloadError::decompressionFailed(tableName);
  return table;
}

void RebrickableDownloader::gunzip(const QString& source, const QString& destination, qint64 maxBytes,
                                   const CancellationToken& token) {
  // The encoded path is a temporary that lives until the end of this statement, which is long
  // enough because gzopen keeps its own copy.
  const gzFile input = gzopen(QFile::encodeName(source).constData(), "rb");
  if (!input) throw DownloadError::decompressionFailed(fileName(source));
  GzCloser closer{input};
  // zlib would pass a file that is not gzip through unchanged.
  if (gzdirect(input)) throw DownloadError::decompressionFailed(fileName(source));

  // Done only after the source has proved to be gzip, so a wrong source leaves an existing
  // destination untouched.
  if (QFile::exists(destination) && !QFile::remove(destination))
    throw FileSystemError(QStringLiteral("Could not replace %1.").arg(destination));
  QFile output(destination);
  if (!output.open(QIODevice::WriteOnly)) throw DownloadError::decompressionFailed(fileName(destination));

  const auto buffer = std::make_unique<char[]>(kGunzipBufferSize);
  qint64 total = 0;
  for (;;) {
    // A block takes about a millisecond, so a cancellation is seen at once.
    if (token.isCancelled()) {
      output.remove();
      throw CancelledError();
    }
    const int read = gzread(input, buffer.get(), kGunzipBufferSize);
    if (read < 0) throw DownloadError::decompressionFailed(fileName(source));
    if (read == 0) break;
    total += read;
    // Checked before the write, so the file never grows past the limit. Exactly maxBytes is
    // accepted: with 1 GiB, 4096 full blocks pass and one more byte throws.
    if (total > maxBytes) {
      output.remove();
      throw DownloadError::tooLarge(fileName(source), maxBytes);
    }
    if (output.write(buffer.get(), read) != read) throw DownloadError::decompressionFailed(fileName(destination));
  }
  // QFile buffers writes, so a full disk may show up only here and not in write.
  if (!output.flush()) throw DownloadError::decompressionFailed(fileName(destination));
  // A stream that stops early reads like a clean end; only gzclose reports it.
  if (closer.close() != Z_OK) throw DownloadError::decompressionFailed(fileName(source));
}

}  // namespace pellworth
