/*
 * Runs the curl-backed transport against real servers on the loopback interface and checks what a
 * caller sees: the response, the kind of failure, its sentence and the files left on disk. The
 * fixture registers the ordinary routes on a LoopbackServer, and its Gate holds chosen handlers so
 * that time-outs and cancelling can be tried; HostileServer supplies the answers that break the
 * protocol or never finish. An HTTP error status is an answer with no failure set, so the tests
 * look at failure and status separately. The time-out scale and cancelAll() act on the whole
 * process, so the tests that use them restore the normal state through scope guards.
 */
#include "HostileServer.h"
#include "HttpTransport.h"
#include "LoopbackServer.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace pellworth;
using pellworth::test::LoopbackServer;

namespace {

// The marker keeps a file that is absent or unreadable apart from one that is merely empty.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns void because ASSERT_TRUE leaves with a bare return; that ends only this helper, not the
// test that called it.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Holds a handler until released (or a few seconds pass), so stalled requests
// never keep a test waiting once it is done with them.
struct Gate {
  // Atomic because the test thread sets it while server threads poll it, every 10 ms for at most 5
  // seconds.
  std::atomic<bool> open{false};
  void wait() const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!open && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
};

class HttpTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = loopback_.server();
    s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      // The padding must be gone when the client reads the header.
      res.set_header("X-Custom", "  spaced value  ");
      res.set_header("Last-Modified", "Tue, 03 Feb 2026 10:00:00 GMT");
      res.set_content("hello body", "text/plain");
    });
    s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      // Method and token come back as response headers, so a test can see what really reached the
      // server.
      res.set_header("X-Seen-Token", req.get_header_value("X-Token"));
      res.set_header("X-Seen-Method", req.method);
      res.set_content(req.body, "application/octet-stream");
    });
    s.Put("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("X-Seen-Method", req.method);
      res.set_content(req.body, "application/octet-stream");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    s.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Hop", "first");
      res.set_redirect("/hello");
    });
    // Sends nothing at all, not even a status line, until the gate opens.
    s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      gate_.wait();
      res.set_content("late", "text/plain");
    });
    s.Get("/big", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(bigBody_.toStdString(), "application/octet-stream");
    });
    s.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
      // Promises 1000 bytes, delivers 10 and then waits, so a client sees some progress followed
      // by silence. Returning false breaks the answer off.
      res.set_content_provider(1000, "application/octet-stream",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) {
                                   sink.write("0123456789", 10);
                                   return true;
                                 }
                                 gate_.wait();
                                 return false;
                               });
    });
  }

  // Runs before the members are destroyed, so handlers still waiting return at once and the server
  // need not sit out the rest of their 5 seconds.
  void TearDown() override { gate_.open = true; }

  HttpRequest get(const QString& path) {
    HttpRequest request;
    request.url = loopback_.url(path);
    return request;
  }

  // The gate and the big body are declared before the server because handlers use them: members
  // are destroyed in reverse order, so the server goes first.
  Gate gate_;
  // 3,145,745 bytes: far more than one network read, and the odd 17 make the last piece an uneven
  // one.
  QByteArray bigBody_ = QByteArray(3 * 1024 * 1024 + 17, 'x');
  LoopbackServer loopback_;
  CurlHttpTransport transport_;
  QTemporaryDir folder_;
};

TEST_F(HttpTransportTest, GetReturnsStatusHeadersAndBody) {
  const HttpResult result = transport_.send(get("/hello"));
  ASSERT_TRUE(result.ok()) << result.errorText.toStdString();
  EXPECT_EQ(result.response.status, 200);
  EXPECT_EQ(result.response.body, "hello body");
  // Header names are looked up without regard to case, and the spaces around the value have been
  // trimmed.
  EXPECT_EQ(result.response.header("x-custom"), "spaced value");
  EXPECT_EQ(result.response.header("CONTENT-TYPE"), "text/plain");
  EXPECT_FALSE(result.response.hasHeader("X-Absent"));
  EXPECT_TRUE(result.errorText.isEmpty());
}

TEST_F(HttpTransportTest, HeadReturnsHeadersWithoutBody) {
  HttpRequest request = get("/hello");
  // The route is registered for GET only; httplib answers HEAD from the same handler and leaves
  // out the body.
  request.method = "HEAD";
  const HttpResult result = transport_.send(request);
  ASSERT_TRUE(result.ok()) << result.errorText.toStdString();
  EXPECT_EQ(result.response.header("last-modified"), "Tue, 03 Feb 2026 10:00:00 GMT");
  EXPECT_TRUE(result.response.body.isEmpty());
}

TEST_F(HttpTransportTest, RequestBodyAndHeadersReachTheServer) {
  // The length is given because the array holds a NUL: without it the text would end after the
  // "a", and the test would no longer show that bodies are binary-safe.
  const QByteArray binary("a\0b\r\nc", 6);
  for (const QByteArray& method : {QByteArray("POST"), QByteArray("PUT")}) {
    HttpRequest request = get("/echo");
    request.method = method;
    request.body = binary;
    request.headers = {{"X-Token", "t-1"}};
    const HttpResult result = transport_.send(request);
    ASSERT_TRUE(result.ok()) << result.errorText.toStdString();
    EXPECT_EQ(result.response.body, binary) << method.constData();
    EXPECT_EQ(result.response.header("X-Seen-Method"), method);
  }
}

TEST_F(HttpTransportTest, ErrorStatusIsAnAnswerNotAFailure) {
  const HttpResult result = transport_.send(get("/missing"));
  // A 404 means the exchange itself worked, so failure stays none and the body is kept; ok() is
  // false because of the status alone.
  EXPECT_EQ(result.failure, HttpFailure::none);
  EXPECT_EQ(result.response.status, 404);
  EXPECT_EQ(result.response.body, "not here");
  EXPECT_FALSE(result.ok());
}

TEST_F(HttpTransportTest, RedirectsAreFollowedAndOnlyTheFinalHeadersKept) {
  const HttpResult followed = transport_.send(get("/moved"));
  ASSERT_TRUE(followed.ok());
  EXPECT_EQ(followed.response.body, "hello body");
  // The headers of the first hop must be dropped, or a caller could take them for those of the
  // final answer.
  EXPECT_FALSE(followed.response.hasHeader("X-Hop"));

  HttpRequest request = get("/moved");
  // With following turned off the redirect itself is the result, with its own status and headers.
  request.followRedirects = false;
  const HttpResult held = transport_.send(request);
  EXPECT_EQ(held.response.status, 302);
  EXPECT_EQ(held.response.header("location"), "/hello");
  EXPECT_EQ(held.response.header("x-hop"), "first");
}

TEST_F(HttpTransportTest, SlowAnswerTimesOut) {
  HttpRequest request = get("/stall");
  // Far below the 5 seconds the gate may hold, so the time-out and not a late answer ends the
  // request.
  request.timeoutMs = 200;
  const HttpResult result = transport_.send(request);
  EXPECT_EQ(result.failure, HttpFailure::timedOut);
  EXPECT_FALSE(result.errorText.isEmpty());
  EXPECT_FALSE(result.ok());
}

TEST_F(HttpTransportTest, CancellingFromAnotherThreadEndsTheRequest) {
  const CancellationToken token = CancellationToken::create();
  // The thread holds a copy of the token; cancelling through it must reach the copy passed to
  // send().
  std::thread canceller([token] {
    // Gives the request time to reach the stalled handler, so that an exchange in flight is
    // cancelled and not one yet to start.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    token.cancel();
  });
  const auto started = std::chrono::steady_clock::now();
  const HttpResult result = transport_.send(get("/stall"), token);
  canceller.join();
  EXPECT_EQ(result.failure, HttpFailure::cancelled);
  // Must stay below the gate's 5 seconds: a transport that ignored the token and waited for the
  // answer would exceed it.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
}

TEST_F(HttpTransportTest, AlreadyCancelledTokenSendsNothing) {
  std::atomic<int> hits{0};
  loopback_.server().Get("/count", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.set_content("x", "text/plain");
  });
  const CancellationToken token = CancellationToken::create();
  token.cancel();
  EXPECT_EQ(transport_.send(get("/count"), token).failure, HttpFailure::cancelled);
  EXPECT_EQ(transport_.download(get("/count"), folder_.filePath("c"), {}, token).failure, HttpFailure::cancelled);
  // The handler counts its calls, which shows that no request went out; the failure code alone
  // would not.
  EXPECT_EQ(hits, 0);
  EXPECT_FALSE(QFile::exists(folder_.filePath("c")));
}

// Quitting cancels every exchange at once: those in flight (sends and downloads alike) end, later
// ones never start, and resuming lets requests through again.
TEST_F(HttpTransportTest, CancellingAllEndsTheExchangesInFlightAndLaterOnes) {
  // cancelAll() holds for the whole process until resumed, so without this guard later tests would
  // find their requests cancelled. The explicit resumeAll() further down does not clash with it.
  const auto resume = qScopeGuard([] { HttpTransport::resumeAll(); });
  std::atomic<int> hits{0};
  loopback_.server().Get("/count", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.set_content("x", "text/plain");
  });
  // Each thread writes its own result, and the test reads them only after both joins.
  HttpResult sent, downloaded;
  std::thread sender([&] { sent = transport_.send(get("/stall")); });
  std::thread downloader([&] { downloaded = transport_.download(get("/stall"), folder_.filePath("d")); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto started = std::chrono::steady_clock::now();
  HttpTransport::cancelAll();
  sender.join();
  downloader.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
  EXPECT_EQ(sent.failure, HttpFailure::cancelled);
  EXPECT_EQ(downloaded.failure, HttpFailure::cancelled);
  // Sent after cancelAll() returned: the cancelled state lasts and also covers requests made
  // later.
  EXPECT_EQ(transport_.send(get("/count")).failure, HttpFailure::cancelled);
  EXPECT_EQ(hits, 0);

  HttpTransport::resumeAll();
  EXPECT_TRUE(transport_.send(get("/count")).ok());
  EXPECT_EQ(hits, 1);
}

TEST_F(HttpTransportTest, RefusedConnectionIsAConnectionFailure) {
  int port = 0;
  {
    // Takes a port that was just in use and lets the server go at the end of the block, so nothing
    // listens there when the request is sent.
    LoopbackServer closed;
    port = closed.port();
  }
  HttpRequest request;
  request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
  const HttpResult result = transport_.send(request);
  EXPECT_EQ(result.failure, HttpFailure::connection);
  EXPECT_FALSE(result.errorText.isEmpty());
}

TEST_F(HttpTransportTest, DownloadStreamsToTheFileAndReportsProgress) {
  const QString target = folder_.filePath("big.bin");
  QList<QPair<qint64, qint64>> reports;
  const HttpResult result = transport_.download(get("/big"), target, [&](qint64 received, qint64 total) {
    reports.append({received, total});
  });
  ASSERT_TRUE(result.ok()) << result.errorText.toStdString();
  // The bytes went to the file, so the response keeps no second copy of them.
  EXPECT_TRUE(result.response.body.isEmpty());
  EXPECT_EQ(readAll(target), bigBody_);
  ASSERT_FALSE(reports.isEmpty());
  // The last report has both numbers at 3,145,745: the total is known and has been reached.
  EXPECT_EQ(reports.last(), qMakePair(qint64(bigBody_.size()), qint64(bigBody_.size())));
  // Strictly greater, so the same count is not reported twice.
  for (qsizetype i = 1; i < reports.size(); ++i) EXPECT_GT(reports[i].first, reports[i - 1].first);
}

TEST_F(HttpTransportTest, FailedDownloadLeavesTheDestinationAlone) {
  const QString target = folder_.filePath("keep.bin");
  writeFile(target, "previous");

  const HttpResult missing = transport_.download(get("/missing"), target);
  EXPECT_EQ(missing.response.status, 404);
  // The body of an error answer lands in the response and not in the file, where it would replace
  // good content.
  EXPECT_EQ(missing.response.body, "not here");

  const CancellationToken token = CancellationToken::create();
  // The first progress report cancels, when at most 10 of the 1000 bytes have arrived.
  const HttpResult cancelled = transport_.download(
      get("/trickle"), target, [&](qint64, qint64) { token.cancel(); }, token);
  EXPECT_EQ(cancelled.failure, HttpFailure::cancelled);

  EXPECT_EQ(readAll(target), "previous");
  // The kept file is the only one, so an abandoned download leaves no partial file beside it.
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), QStringList{"keep.bin"});
}

TEST_F(HttpTransportTest, StalledDownloadTimesOut) {
  HttpRequest request = get("/trickle");
  // The first 10 bytes arrive at once, so the time-out has to strike in the middle of a body and
  // not only before the answer starts.
  request.timeoutMs = 300;
  const HttpResult result = transport_.download(request, folder_.filePath("t"));
  EXPECT_EQ(result.failure, HttpFailure::timedOut);
  EXPECT_FALSE(QFile::exists(folder_.filePath("t")));
}

// A send may bound both its silences and its whole length (a picture: 15 s without a byte, 30 s
// in all). The scale stands in for the real lengths: a twentieth of them here, so that the stall
// (750 ms) ends a stopped answer well before the whole (1.5 s) on a busy machine too; at a
// hundredth the two were 150 ms apart and a late poll let the whole end it.
TEST(HttpTransportTimeOuts, ASilentHostEndsByTheStallAndATricklingOneByTheWhole) {
  struct Case {
    test::HostileServer::Behaviour behaviour;
    const char* endedBy;  // a word of the message
  };
  const Case cases[] = {{test::HostileServer::Behaviour::silence, "did not answer"},
                        {test::HostileServer::Behaviour::wrongLength, "stopped sending"},
                        {test::HostileServer::Behaviour::trickle, "took too long"}};
  HttpTransport::setTimeoutScale(0.05);
  // The scale is shared by the whole process; the guard puts it back to 1 even when an assertion
  // leaves the test early.
  const auto restore = qScopeGuard([] { HttpTransport::setTimeoutScale(1); });
  for (const Case& c : cases) {
    test::HostileServer host(c.behaviour, std::chrono::milliseconds(20));
    HttpRequest request;
    request.url = QUrl(host.baseUrl() + QStringLiteral("/picture.png"));
    request.timeoutMs = 30000;
    request.stallTimeoutMs = 15000;
    const auto started = std::chrono::steady_clock::now();
    const HttpResult result = CurlHttpTransport().send(request);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(result.failure, HttpFailure::timedOut) << test::HostileServer::name(c.behaviour);
    // The kind of failure is the same in all three cases, so only the message shows which limit
    // ended the request.
    EXPECT_TRUE(result.errorText.contains(QLatin1String(c.endedBy), Qt::CaseInsensitive))
        << test::HostileServer::name(c.behaviour) << ": " << result.errorText.toStdString();
    // Even the shorter limit would be 15 seconds unscaled, so this also shows that the scale was
    // applied.
    EXPECT_LT(took, std::chrono::seconds(5)) << test::HostileServer::name(c.behaviour);
  }
}

// What a failed exchange tells the user is a sentence of ours for each way a server can fail,
// never libcurl's account of its internals.
TEST(HttpTransportFailures, EachWayAServerFailsEndsInASentenceOfOurs) {
  using Behaviour = test::HostileServer::Behaviour;
  struct Case {
    std::optional<Behaviour> behaviour;  // none: nothing listens on the port
    HttpFailure failure;
    const char* text;
  };
  const Case cases[] = {
      {Behaviour::silence, HttpFailure::timedOut, "The server did not answer in time."},
      {Behaviour::trickle, HttpFailure::timedOut, "The server's answer took too long to arrive."},
      {Behaviour::wrongLength, HttpFailure::timedOut, "The server stopped sending before the end of its answer."},
      {Behaviour::redirectLoop, HttpFailure::other, "The server redirected the request too many times."},
      {Behaviour::closeMidBody, HttpFailure::connection, "The connection closed before the end of the server's answer."},
      {std::nullopt, HttpFailure::connection, "The server could not be reached."},
  };
  // At this scale the 30 s limit becomes 300 ms and the 15 s stall limit 150 ms.
  HttpTransport::setTimeoutScale(0.01);
  const auto restore = qScopeGuard([] { HttpTransport::setTimeoutScale(1); });
  for (const Case& c : cases) {
    const char* name = c.behaviour ? test::HostileServer::name(*c.behaviour) : "Nothing listening";
    // Declared outside the branch so that the host lives until the request has ended; it is gone
    // before the next round begins.
    std::optional<test::HostileServer> host;
    QString base;
    if (c.behaviour) {
      host.emplace(*c.behaviour, std::chrono::milliseconds(20));
      base = host->baseUrl();
    } else {
      // Listens only to be given a free port. The socket closes at the end of the branch, so the
      // later connection finds nobody there.
      QTcpServer closed;
      ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
      base = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    }
    HttpRequest request;
    request.url = QUrl(base + QStringLiteral("/answer.json"));
    request.timeoutMs = 30000;
    request.stallTimeoutMs = 15000;
    const HttpResult result = CurlHttpTransport().send(request);
    EXPECT_EQ(result.failure, c.failure) << name;
    // The whole sentence is compared, so any library text added to it would fail the row.
    EXPECT_EQ(result.errorText, QString::fromUtf8(c.text)) << name;
  }
}

TEST_F(HttpTransportTest, UnwritableDestinationIsReported) {
  // The server answers this route normally, so the failure can only come from the file side; the
  // message has to name the path.
  const HttpResult result = transport_.download(get("/hello"), folder_.filePath("no/such/folder/file"));
  EXPECT_EQ(result.failure, HttpFailure::other);
  EXPECT_TRUE(result.errorText.contains("no/such/folder")) << result.errorText.toStdString();
}

TEST_F(HttpTransportTest, FileUrlsReadLikeHttp) {
  const QString source = folder_.filePath("table.csv.gz");
  writeFile(source, "file bytes");
  HttpRequest request;
  request.url = QUrl::fromLocalFile(source);
  // Local files are read only on request; the next test makes the same call without this flag.
  request.allowsLocalFile = true;

  const HttpResult got = transport_.send(request);
  ASSERT_TRUE(got.ok()) << got.errorText.toStdString();
  EXPECT_EQ(got.response.body, "file bytes");

  request.method = "HEAD";
  const HttpResult head = transport_.send(request);
  ASSERT_TRUE(head.ok());
  // A file has no response headers of its own, so the transport must supply its modification time
  // in the form HTTP uses.
  EXPECT_TRUE(head.response.header("Last-Modified").endsWith(" GMT"))
      << head.response.header("Last-Modified").constData();
  EXPECT_TRUE(head.response.body.isEmpty());

  // The request object is reused and still says HEAD, which would bring no bytes to copy.
  request.method = "GET";
  const QString copy = folder_.filePath("copy");
  EXPECT_TRUE(transport_.download(request, copy).ok());
  EXPECT_EQ(readAll(copy), "file bytes");

  request.url = QUrl::fromLocalFile(folder_.filePath("absent.csv.gz"));
  const HttpResult missing = transport_.download(request, copy);
  // An absent file is reported as a server would do it, with status 404 and no failure, and the
  // earlier copy stays as it was.
  EXPECT_EQ(missing.failure, HttpFailure::none);
  EXPECT_EQ(missing.response.status, 404);
  EXPECT_EQ(readAll(copy), "file bytes");
}

TEST_F(HttpTransportTest, FileUrlsAreReadOnlyWhenTheRequestAllowsThem) {
  const QString source = folder_.filePath("secret.txt");
  writeFile(source, "private bytes");
  HttpRequest request;
  // The flag is left at its default here, which must refuse both sending and downloading.
  request.url = QUrl::fromLocalFile(source);

  const HttpResult got = transport_.send(request);
  EXPECT_FALSE(got.ok());
  EXPECT_NE(got.failure, HttpFailure::none);
  EXPECT_TRUE(got.response.body.isEmpty());
  const HttpResult copied = transport_.download(request, folder_.filePath("copy"));
  EXPECT_NE(copied.failure, HttpFailure::none);
  EXPECT_FALSE(QFile::exists(folder_.filePath("copy")));
}

// A small compressed answer that decodes to far more than the caller takes is cut off as it
// arrives, not after the whole decoded body sits in memory.
TEST_F(HttpTransportTest, BodiesLongerThanTheLimitFailAsTheyArrive) {
  const QByteArray decoded(8 * 1024 * 1024, '\0');
  // qCompress writes a 4-byte length before the zlib stream that "deflate" carries.
  const std::string deflated = qCompress(decoded, 9).mid(4).toStdString();
  // Guards the premise of the test: the compressed answer is far below the 1 MiB limit, so only a
  // count of decoded bytes can trip it.
  ASSERT_LT(deflated.size(), 64u * 1024u);
  loopback_.server().Get("/bomb", [deflated](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "deflate");
    res.set_content(deflated, "application/json");
  });

  HttpRequest request = get("/bomb");
  request.maxBodyBytes = 1024 * 1024;
  const HttpResult bomb = transport_.send(request);
  EXPECT_EQ(bomb.failure, HttpFailure::tooLarge);
  EXPECT_FALSE(bomb.errorText.isEmpty());
  // Part of the body may remain, but not more than the limit.
  EXPECT_LE(bomb.response.body.size(), request.maxBodyBytes);

  request.maxBodyBytes = 0;  // no limit
  EXPECT_EQ(transport_.send(request).response.body.size(), decoded.size());

  HttpRequest big = get("/big");
  // One byte under the body's size fails and, further down, exactly its size passes, so the limit
  // is inclusive.
  big.maxBodyBytes = bigBody_.size() - 1;
  writeFile(folder_.filePath("kept"), "old");
  EXPECT_EQ(transport_.send(big).failure, HttpFailure::tooLarge);
  EXPECT_EQ(transport_.download(big, folder_.filePath("kept")).failure, HttpFailure::tooLarge);
  // Going over the limit counts as a failed download, so the old content stays in place.
  EXPECT_EQ(readAll(folder_.filePath("kept")), "old");
  big.maxBodyBytes = bigBody_.size();
  EXPECT_TRUE(transport_.download(big, folder_.filePath("kept")).ok());
}

// A failure without a sentence of its own still reads as ours, never as libcurl's text
// ("Unrecognized or bad HTTP Content or Transfer-Encoding").
TEST_F(HttpTransportTest, AnyOtherFailureReadsAsOurGeneralSentence) {
  // The header promises a deflate stream that the body is not, so decoding fails after the server
  // has answered properly.
  loopback_.server().Get("/garbled", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "deflate");
    res.set_content("this is not a deflate stream", "application/json");
  });
  const HttpResult result = transport_.send(get("/garbled"));
  EXPECT_EQ(result.failure, HttpFailure::other);
  EXPECT_EQ(result.errorText, QStringLiteral("The request failed. Try again later."));
}

TEST_F(HttpTransportTest, RedirectToAFileUrlIsRefused) {
  // A server must not be able to turn an HTTP request into a read of a local file, so the redirect
  // has to end in a failure and not in the file's content.
  loopback_.server().Get(
      "/sneaky", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
  const HttpResult result = transport_.send(get("/sneaky"));
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.failure, HttpFailure::none);
}

TEST(HttpTransport, SharedIsOneInstance) {
  // Callers of shared() get the same object on each call, so it must not be made anew.
  EXPECT_EQ(HttpTransport::shared(), HttpTransport::shared());
  EXPECT_NE(HttpTransport::shared(), nullptr);
}

}  // namespace
