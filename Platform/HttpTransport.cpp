#include "HttpTransport.h"

#include "Log.h"

#include <QSaveFile>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>

namespace pellworth {

QByteArray HttpResponse::header(QByteArrayView name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

bool HttpResponse::hasHeader(QByteArrayView name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

namespace {

std::atomic<bool> cancellingAll{false};
std::atomic<double> timeoutScale{1.0};

// The longest a transfer's poll sleeps before it looks at the process-wide cancellation again.
constexpr std::chrono::milliseconds kLongestPoll{250};

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// CURLM is the same type as CURL to the compiler, so it has a deleter of its own.
struct CurlMultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// State shared with libcurl's callbacks during one transfer.
struct Exchange {
  CURL* curl = nullptr;
  const CancellationToken* token = nullptr;
  const HttpTransport::Progress* progress = nullptr;
  QSaveFile* file = nullptr;  // set for downloads
  HttpResponse response;
  qint64 written = 0;
  qint64 total = 0;
  qint64 reported = -1;
  bool writeFailed = false;
  qint64 maxBodyBytes = 0;  // 0: no limit
  qint64 bodyBytes = 0;
  bool tooLarge = false;
  // The longest time without a byte moving; 0 for no limit.
  std::chrono::milliseconds stallLimit{0};
  std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
  curl_off_t lastMoved = 0;
  bool stalled = false;

  // Notes bytes that moved since the last look; true once none moved for longer than the limit.
  bool hasStalled(std::chrono::steady_clock::time_point now) {
    curl_off_t down = 0, up = 0;
    long headers = 0;
    curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &down);
    curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &up);
    curl_easy_getinfo(curl, CURLINFO_HEADER_SIZE, &headers);
    const curl_off_t moved = down + up + headers;
    if (moved != lastMoved) {
      lastMoved = moved;
      lastActivity = now;
    }
    return stallLimit.count() > 0 && now - lastActivity > stallLimit;
  }

  // How long the poll may sleep: until the stall limit would pass, at most kLongestPoll.
  int pollMs(std::chrono::steady_clock::time_point now) const {
    auto wait = kLongestPoll;
    if (stallLimit.count() > 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(lastActivity + stallLimit - now);
      wait = std::clamp(left + std::chrono::milliseconds(1), std::chrono::milliseconds(1), kLongestPoll);
    }
    return int(wait.count());
  }

  bool successStatus() const {
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    return code == 0 /* file:// */ || (code >= 200 && code < 300);
  }

  void report() {
    if (!progress || !*progress || written == reported) return;
    reported = written;
    (*progress)(written, total);
  }
};

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const size_t length = size * count;
  const QByteArrayView line(data, qsizetype(length));
  // Each response (a redirect hop, an interim 100) opens with its status line; only the
  // last response's headers are kept.
  if (line.startsWith("HTTP/")) {
    exchange->response.headers.clear();
    return length;
  }
  const auto colon = line.indexOf(':');
  if (colon > 0) {
    exchange->response.headers.append(
        {line.first(colon).trimmed().toByteArray(), line.sliced(colon + 1).trimmed().toByteArray()});
  }
  return length;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const size_t length = size * count;
  exchange->bodyBytes += qint64(length);
  if (exchange->maxBodyBytes > 0 && exchange->bodyBytes > exchange->maxBodyBytes) {
    exchange->tooLarge = true;
    return 0;
  }
  if (exchange->file && exchange->successStatus()) {
    if (exchange->file->write(data, qint64(length)) != qint64(length)) {
      exchange->writeFailed = true;
      return 0;
    }
    exchange->written += qint64(length);
    return length;
  }
  exchange->response.body.append(data, qsizetype(length));
  return length;
}

bool cancelled(const Exchange& exchange) {
  return exchange.token->isCancelled() || cancellingAll.load(std::memory_order_acquire);
}

int onProgress(void* user, curl_off_t downloadTotal, curl_off_t, curl_off_t, curl_off_t) {
  auto* exchange = static_cast<Exchange*>(user);
  if (exchange->file) {
    exchange->total = qint64(downloadTotal);
    exchange->report();
  }
  return 0;
}

// Wakes a transfer's poll from the thread that cancels it.
struct PollWaker {
  std::mutex mutex;
  CURLM* multi = nullptr;  // null once the transfer has ended

  void wake() {
    std::lock_guard lock(mutex);
    if (multi) curl_multi_wakeup(multi);
  }
  void detach() {
    std::lock_guard lock(mutex);
    multi = nullptr;
  }
};

// Runs the transfer to its end. Between polls it looks for a cancellation and a stall, so a
// silent server holds the caller no longer than its stall limit, and a cancel ends it at once.
CURLcode runTransfer(CURL* curl, Exchange& exchange) {
  const std::unique_ptr<CURLM, CurlMultiDeleter> multi(curl_multi_init());
  if (!multi) return CURLE_OUT_OF_MEMORY;
  const auto waker = std::make_shared<PollWaker>();
  waker->multi = multi.get();
  const quint64 wakeOnCancel = exchange.token->addCallback([waker] { waker->wake(); });
  curl_multi_add_handle(multi.get(), curl);
  CURLcode code = CURLE_OK;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      code = CURLE_OUT_OF_MEMORY;
      break;
    }
    if (running == 0) {
      int left = 0;
      const CURLMsg* message = curl_multi_info_read(multi.get(), &left);
      code = message && message->msg == CURLMSG_DONE ? message->data.result : CURLE_OK;
      break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (cancelled(exchange)) {
      code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    if (exchange.hasStalled(now)) {
      exchange.stalled = true;
      code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    curl_multi_poll(multi.get(), nullptr, 0, exchange.pollMs(now), nullptr);
  }
  exchange.token->removeCallback(wakeOnCancel);
  waker->detach();
  curl_multi_remove_handle(multi.get(), curl);
  return code;
}

HttpFailure failureFor(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return HttpFailure::timedOut;
    case CURLE_COULDNT_RESOLVE_HOST: return HttpFailure::hostNotFound;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return HttpFailure::connection;
    default: return HttpFailure::other;
  }
}

// What the user reads when an exchange fails: libcurl's own texts ("transfer closed with 4900
// bytes remaining to read") speak of its internals, so each failure gets a sentence of ours.
// `answerBegun`: the server's answer had started (its status line arrived).
QString failureText(CURLcode code, bool answerBegun) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return answerBegun ? QStringLiteral("The server's answer took too long to arrive.")
                         : QStringLiteral("The server did not answer in time.");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return QStringLiteral("The server's address could not be found.");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION: return QStringLiteral("A secure connection to the server could not be made.");
    case CURLE_TOO_MANY_REDIRECTS: return QStringLiteral("The server redirected the request too many times.");
    case CURLE_UNSUPPORTED_PROTOCOL: return QStringLiteral("The request was sent to an address that is not a web address.");
    case CURLE_URL_MALFORMAT: return QStringLiteral("The address is not a valid web address.");
    default: break;
  }
  switch (failureFor(code)) {
    case HttpFailure::connection:
      return answerBegun ? QStringLiteral("The connection closed before the end of the server's answer.")
                         : QStringLiteral("The server could not be reached.");
    default: return QStringLiteral("The request failed. Try again later.");
  }
}

std::unique_ptr<curl_slist, CurlDeleter> headerList(const HttpHeaders& headers) {
  curl_slist* list = nullptr;
  bool hasExpect = false;
  for (const auto& [name, value] : headers) {
    hasExpect = hasExpect || name.compare("Expect", Qt::CaseInsensitive) == 0;
    // "Name;" is libcurl's way of sending a header with an empty value.
    const QByteArray line = value.isEmpty() ? name + ';' : name + ": " + value;
    list = curl_slist_append(list, line.constData());
  }
  // Large bodies are sent at once rather than after an extra round trip.
  if (!hasExpect) list = curl_slist_append(list, "Expect:");
  return std::unique_ptr<curl_slist, CurlDeleter>(list);
}

void applyMethod(CURL* curl, const HttpRequest& request) {
  const QByteArray method = request.method.toUpper();
  if (method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (method == "GET" && request.body.isEmpty()) {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else {
    if (method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, request.body.constData());
  }
}

void applyTimeouts(CURL* curl, Exchange& exchange, const HttpRequest& request) {
  const int timeoutMs = HttpTransport::scaledTimeout(request.timeoutMs);
  const int stallMs = HttpTransport::scaledTimeout(request.stallTimeoutMs);
  if (stallMs > 0) exchange.stallLimit = std::chrono::milliseconds(stallMs);
  if (timeoutMs <= 0) return;
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
  if (exchange.file && stallMs <= 0)
    exchange.stallLimit = std::chrono::milliseconds(timeoutMs);
  else if (!exchange.file)
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeoutMs));
}

HttpResult perform(const HttpRequest& request, Exchange& exchange) {
  HttpResult result;
  if (cancelled(exchange)) {
    result.failure = HttpFailure::cancelled;
    result.errorText = QStringLiteral("The request was cancelled.");
    return result;
  }

  std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
  CURL* curl = handle.get();
  exchange.curl = curl;
  const QByteArray url = request.url.toEncoded();
  const auto headers = headerList(request.headers);

  curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, request.allowsLocalFile ? "http,https,file" : "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // A cancelled exchange does not wait for its name lookup: with no network that can take many
  // seconds, and would hold the worker (and quitting) that long.
  curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Pellworth");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);
  // Files keep their bytes as served; only plain requests ask for compressed answers.
  if (!exchange.file) curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  applyMethod(curl, request);
  applyTimeouts(curl, exchange, request);
  exchange.maxBodyBytes = qMax<qint64>(request.maxBodyBytes, 0);

  const CURLcode code = runTransfer(curl, exchange);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  const bool isFile =
      request.allowsLocalFile && (request.url.isLocalFile() || request.url.scheme() == QLatin1String("file"));

  result.response = std::move(exchange.response);
  if (code == CURLE_OK) {
    result.response.status = isFile ? 200 : int(status);
  } else if (code == CURLE_FILE_COULDNT_READ_FILE && isFile) {
    // A missing local file reads like a missing remote one.
    result.response.status = 404;
  } else if (code == CURLE_ABORTED_BY_CALLBACK && cancelled(exchange)) {
    result.failure = HttpFailure::cancelled;
    result.errorText = QStringLiteral("The request was cancelled.");
  } else if (code == CURLE_ABORTED_BY_CALLBACK && exchange.stalled) {
    result.failure = HttpFailure::timedOut;
    result.errorText = status > 0 ? QStringLiteral("The server stopped sending before the end of its answer.")
                                  : QStringLiteral("The server did not answer in time.");
  } else if (exchange.tooLarge) {
    result.failure = HttpFailure::tooLarge;
    result.errorText = QStringLiteral("The answer is larger than %1 bytes.").arg(request.maxBodyBytes);
  } else if (exchange.writeFailed) {
    result.failure = HttpFailure::other;
    result.errorText =
        QStringLiteral("Could not write %1: %2").arg(exchange.file->fileName(), exchange.file->errorString());
  } else {
    result.response.status = int(status);
    result.failure = failureFor(code);
    result.errorText = failureText(code, status > 0);
    // libcurl's own detail stays in the log; its generic text for the code carries no address.
    qCInfo(logCategory("networking")).noquote()
        << QStringLiteral("Transfer failed (curl %1: %2)").arg(int(code)).arg(QString::fromUtf8(curl_easy_strerror(code)));
  }
  return result;
}

}  // namespace

CurlHttpTransport::CurlHttpTransport() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResult CurlHttpTransport::send(const HttpRequest& request, const CancellationToken& token) {
  Exchange exchange;
  exchange.token = &token;
  return perform(request, exchange);
}

HttpResult CurlHttpTransport::download(const HttpRequest& request, const QString& destinationFile, Progress progress,
                                       const CancellationToken& token) {
  QSaveFile file(destinationFile);
  if (!file.open(QIODevice::WriteOnly)) {
    HttpResult result;
    result.failure = HttpFailure::other;
    result.errorText = QStringLiteral("Could not write %1: %2").arg(destinationFile, file.errorString());
    return result;
  }
  Exchange exchange;
  exchange.token = &token;
  exchange.progress = &progress;
  exchange.file = &file;
  HttpResult result = perform(request, exchange);
  if (!result.ok()) return result;  // QSaveFile discards the partial copy
  exchange.report();
  if (!file.commit()) {
    result.failure = HttpFailure::other;
    result.errorText = QStringLiteral("Could not write %1: %2").arg(destinationFile, file.errorString());
  }
  return result;
}

void HttpTransport::cancelAll() { cancellingAll.store(true, std::memory_order_release); }

void HttpTransport::resumeAll() { cancellingAll.store(false, std::memory_order_release); }

bool HttpTransport::isCancellingAll() { return cancellingAll.load(std::memory_order_acquire); }

void HttpTransport::setTimeoutScale(double factor) { timeoutScale.store(factor, std::memory_order_relaxed); }

int HttpTransport::scaledTimeout(int timeoutMs) {
  if (timeoutMs <= 0) return timeoutMs;
  return std::max(1, int(std::lround(timeoutMs * timeoutScale.load(std::memory_order_relaxed))));
}

std::shared_ptr<HttpTransport> HttpTransport::shared() {
  static const std::shared_ptr<HttpTransport> instance = std::make_shared<CurlHttpTransport>();
  return instance;
}

}  // namespace pellworth
