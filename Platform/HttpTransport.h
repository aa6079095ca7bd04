#pragma once

#include "CancellationToken.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace pellworth {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The body limit of a request whose caller names none: more than any picture or service answer.
inline constexpr qint64 kDefaultMaxBodyBytes = qint64(32) << 20;

struct HttpRequest {
  QByteArray method = "GET";
  QUrl url;
  HttpHeaders headers;
  QByteArray body;
  // send(): the limit for the whole exchange. download(): the longest stall (no bytes
  // moving) before the transfer counts as timed out, so a large file on a slow line is
  // not cut off. Zero or less means no limit.
  int timeoutMs = 60000;
  // The longest time without a byte moving (connecting included) before the exchange counts as
  // timed out, for a send() whose whole time-out is longer. Zero or less: none of its own.
  int stallTimeoutMs = 0;
  bool followRedirects = true;
  // The most body bytes taken, counted after any content decoding (a small compressed answer
  // can decode to gigabytes). A longer body fails the exchange as tooLarge while it arrives.
  // Zero or less means no limit.
  qint64 maxBodyBytes = kDefaultMaxBodyBytes;
  // Whether a file:// URL is read. Only a location the user configured may allow it (the
  // catalog origin); an address that comes from data never does.
  bool allowsLocalFile = false;
};

struct HttpResponse {
  // The final response's status (after redirects). A file:// URL that could be read
  // answers 200, one that could not be found or read answers 404 (when the request allows
  // local files; otherwise it fails as other).
  int status = 0;
  // The final response's headers in arrival order, names and values trimmed.
  HttpHeaders headers;
  QByteArray body;

  // The first header of that name, compared without regard to case; empty when absent.
  QByteArray header(QByteArrayView name) const;
  bool hasHeader(QByteArrayView name) const;
};

// hostNotFound: the host name did not resolve (no network, an unknown name); every other
// failure to reach the server is connection.
enum class HttpFailure { none, cancelled, timedOut, connection, hostNotFound, tooLarge, other };

struct HttpResult {
  HttpResponse response;
  HttpFailure failure = HttpFailure::none;
  QString errorText;  // empty when failure is none

  // The exchange completed and the status is 2xx.
  bool ok() const { return failure == HttpFailure::none && response.status >= 200 && response.status < 300; }
};

// The one HTTP client of the application. Calls block: run them on a worker thread.
// Every call is independent, so one transport serves any number of threads at once.
class HttpTransport {
 public:
  using Progress = std::function<void(qint64 received, qint64 total)>;

  virtual ~HttpTransport() = default;

  virtual HttpResult send(const HttpRequest& request, const CancellationToken& token = {}) = 0;

  // Streams a 2xx body into destinationFile, which is replaced only when the transfer
  // succeeds; any other status leaves it untouched and puts the body in the response.
  // progress gets the bytes received so far and the announced length (0 when unknown).
  virtual HttpResult download(const HttpRequest& request, const QString& destinationFile, Progress progress = {},
                              const CancellationToken& token = {}) = 0;

  static std::shared_ptr<HttpTransport> shared();

  // Ends every exchange in flight, and every later one, as cancelled: on quit, no request keeps
  // a worker (and the services it uses) waiting for a server. resumeAll() lifts it.
  static void cancelAll();
  static void resumeAll();
  static bool isCancellingAll();

  // Multiplies every request's time-outs (1 unless changed), so that tests can let a silent
  // server's waits run out in milliseconds. scaledTimeout() gives a time-out as requests get it,
  // for a caller that bounds its own wait by one.
  static void setTimeoutScale(double factor);
  static int scaledTimeout(int timeoutMs);
};

// The libcurl implementation behind shared(); usable on its own. Each call drives its transfer
// from a poll loop of its own, so a cancellation or a stall ends it within milliseconds.
class CurlHttpTransport final : public HttpTransport {
 public:
  CurlHttpTransport();

  HttpResult send(const HttpRequest& request, const CancellationToken& token = {}) override;
  HttpResult download(const HttpRequest& request, const QString& destinationFile, Progress progress = {},
                      const CancellationToken& token = {}) override;
};

}  // namespace pellworth
