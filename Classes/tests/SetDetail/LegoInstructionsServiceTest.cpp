/*
 * Exercises LegoInstructionsService from two sides: full exchanges over HTTP, and direct decoding
 * of hand-built JSON answers. In the exchange tests the fixture points the endpoint setting at a
 * loopback server, the service posts to it, and the test checks the booklets returned against the
 * number of requests that arrived. That count is how caching, sharing between overlapping callers
 * and cancellation become visible. The threaded tests hold the server's answer, start their
 * callers, and release or cancel them only once a request has arrived. The decoding tests skip the
 * network and feed bytes to decodeAnswer, separating answers that fail as a whole from single
 * booklets that are dropped.
 */
#include "HTTP/PriceTransportError.h"
#include "Json/JsonNode.h"
#include "LoopbackServer.h"
#include "Model/AppSettingsKeys.h"
#include "Services/LegoInstructionsService.h"
#include "LogCapture.h"
#include "TimeBounds.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <set>
#include <stdexcept>
#include <typeinfo>
#include <thread>

namespace pellworth {
namespace {

using Instruction = LegoInstructionsService::Instruction;
// Serves both as the route the fake server registers and as the path in the endpoint it hands out,
// so the two must stay the same string.
const std::string kPath = "/api/graphql/getBuildingInstructionsForSet";

// Both values go in through one multi-argument arg() call, which does not rescan inserted text.
// Chained calls would misread percent escapes inside the booklets, such as the %20 in "%202.pdf",
// as placeholders.
QByteArray answer(const QString& status, const QString& bookletsJson) {
  return QStringLiteral(R"({"data":{"customerService":{"getBuildingInstructionsForSet":)"
                        R"({"status":"%1","data":{"name":"X","setNumber":"1","buildingInstructions":[%2]}}}}})")
      .arg(status, bookletsJson)
      .toUtf8();
}

// The pdf address is derived from the element, so a test can tell booklets apart by URL: element
// "1" gives 1.pdf. pdfExtra is spliced in after pdfUrl and must therefore start with its own
// comma, as in ,"fileSize":"0".
QString booklet(const QString& element, const QString& total, bool additional = false,
                const QString& pdfExtra = QString()) {
  // The placeholders follow the JSON, total before element, while the parameters come the other
  // way round. A single arg() call matters here too: element "+2" encodes to "%2B2", whose "%2" a
  // later call would replace.
  return QStringLiteral(R"({"isAdditionalInfoBooklet":%1,"sequence":{"total":"%2","element":"%3"},)"
                        R"("pdf":{"pdfUrl":"https://example.invalid/%4.pdf"%5}})")
      .arg(QLatin1String(additional ? "true" : "false"), total, element,
           QString::fromLatin1(QUrl::toPercentEncoding(element)), pdfExtra);
}

// Takes the address verbatim, for cases where the address itself is under test. It is not escaped,
// so it must not hold quotes or backslashes that would break the JSON.
QString bookletAt(const QString& element, const QString& pdfURL) {
  return QStringLiteral(R"({"isAdditionalInfoBooklet":false,"sequence":{"total":"6","element":"%1"},)"
                        R"("pdf":{"pdfUrl":"%2"}})")
      .arg(element, pdfURL);
}

// Booklet 2 comes before booklet 1 on purpose of the data, not by number, and both carry a total
// of 2. Tests that only need a good answer check for a list of size 2.
const QByteArray kTwoBooklets = answer(QStringLiteral("ok"), booklet("2", "2") + "," + booklet("1", "2"));

// A fake instructions endpoint on loopback that counts requests and can hold its answers.
class InstructionsServer {
 public:
  InstructionsServer() {
    // The handler runs on the server's threads, so what it shares with the test thread is atomic,
    // guarded by mutex_, or left unchanged while requests are in flight.
    server_.server().Post(kPath, [this](const httplib::Request& request, httplib::Response& response) {
      // Counted before the wait below, so a test can spin on requests() and know that an exchange
      // has arrived while its answer is still held back.
      ++requests_;
      {
        // Stored in a scope of its own ahead of the wait, which makes the request readable even
        // while the answer is held.
        std::lock_guard lock(mutex_);
        lastRequest_ = request;
      }
      {
        std::unique_lock lock(mutex_);
        // The predicate covers a release() that came before this wait as well as spurious
        // wake-ups; with no hold in force the handler passes straight through.
        released_.wait(lock, [this] { return !holding_; });
      }
      response.status = status_;
      response.set_content(body_.toStdString(), "application/json");
    });
  }
  // A handler still held would wait on a condition that nobody signals any more, so the hold is
  // lifted before the members are destroyed.
  ~InstructionsServer() { release(); }

  QString endpoint() const { return server_.baseUrl() + QString::fromStdString(kPath); }
  // body_ has no lock, so call this only while no request is in flight: before the callers start
  // or after they have been joined.
  void answerWith(int status, const QByteArray& body) {
    status_ = status;
    body_ = body;
  }
  // Sets the flag without the mutex, so it belongs before the first caller starts. It stays in
  // force for later requests too, until release().
  void hold() { holding_ = true; }
  void release() {
    {
      // Changing the flag under the mutex keeps a handler from testing the predicate, missing the
      // notification and then sleeping for good.
      std::lock_guard lock(mutex_);
      holding_ = false;
    }
    released_.notify_all();
  }
  int requests() const { return requests_; }
  // Returns a copy made under the lock, so the caller can inspect it while further requests
  // overwrite the stored one.
  httplib::Request lastRequest() {
    std::lock_guard lock(mutex_);
    return lastRequest_;
  }

 private:
  test::LoopbackServer server_{16};
  std::atomic<int> requests_ = 0;
  std::atomic<int> status_ = 200;
  QByteArray body_ = kTwoBooklets;
  std::mutex mutex_;
  std::condition_variable released_;
  bool holding_ = false;
  httplib::Request lastRequest_;
};

// Member order carries meaning: defaults_ needs the path from dir_, and service_ keeps a pointer
// to defaults_, so service_ comes last and is destroyed first. Each test gets a fresh fixture and
// therefore starts with an empty cache and a request count of 0.
class LegoInstructionsServiceTest : public ::testing::Test {
 protected:
  LegoInstructionsServiceTest() : defaults_(dir_.filePath(QStringLiteral("UserDefaults.json"))) {
    // Runs in the constructor body because server_ is declared after defaults_ and has no address
    // to give until all members are built.
    defaults_.set(AppSettingsKeys::kInstructionsEndpoint, server_.endpoint());
  }

  QTemporaryDir dir_;
  UserDefaults defaults_;
  InstructionsServer server_;
  // The transport is null here, yet the requests still reach the loopback server, so these tests
  // cover the service's default transport as well.
  LegoInstructionsService service_{{nullptr, &defaults_}};
};

TEST_F(LegoInstructionsServiceTest, SendsTheGraphQLRequestWithItsHeadersAndBaseNumber) {
  // The spaces, the line break and the variant suffix must all go: " 75192-1 \n" is sent as
  // "75192".
  const QList<Instruction> list = service_.instructions(QStringLiteral(" 75192-1 \n"));
  ASSERT_EQ(list.size(), 2);

  const httplib::Request request = server_.lastRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(request.get_header_value("Accept"), "application/json");
  EXPECT_EQ(request.get_header_value("User-Agent"), "Pellworth/1.0");
  EXPECT_EQ(request.get_header_value("x-locale"), "en-AU");

  const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
  EXPECT_EQ(body.size(), 3);
  EXPECT_EQ(body.value("operationName").toString(), "getBuildingInstructionsForSet");
  EXPECT_EQ(body.value("variables").toObject(), QJsonObject({{"setNumber", "75192"}}));
  const QString query = body.value("query").toString();
  // The size and line checks that follow pin the query text itself, since comparing with
  // queryText() alone would accept any change made there. 15 line breaks without a trailing one
  // mean 16 lines.
  EXPECT_EQ(query, LegoInstructionsService::queryText());
  EXPECT_EQ(query.toUtf8().size(), 471);
  EXPECT_EQ(query.count('\n'), 15);
  EXPECT_FALSE(query.endsWith('\n'));
  EXPECT_TRUE(query.contains("\n                    pdf { pdfUrl fileSize coverImage { src } }\n"));
  // The query's own line breaks appear in the body as the two characters backslash and n, so a raw
  // line break could only come from indented JSON.
  EXPECT_FALSE(QByteArray::fromStdString(request.body).contains("\n"));  // compact
}

TEST_F(LegoInstructionsServiceTest, VariantsOfOneSetShareOneCachedExchange) {
  // All three reduce to 75192, so the first call pays for the exchange and the other two are
  // answered from the cache.
  for (const QString& number : {QStringLiteral("75192-1"), QStringLiteral("  75192-1\n"), QStringLiteral("75192-2")})
    EXPECT_EQ(service_.instructions(number).size(), 2) << number.toStdString();
  EXPECT_EQ(server_.requests(), 1);

  // A different base number must not hit that entry, hence exactly one more request.
  service_.instructions(QStringLiteral("10497"));
  EXPECT_EQ(server_.requests(), 2);
  const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(server_.lastRequest().body)).object();
  EXPECT_EQ(body.value("variables").toObject().value("setNumber").toString(), "10497");
}

TEST_F(LegoInstructionsServiceTest, AnEmptyAnswerIsCachedLikeAnyOther) {
  server_.answerWith(200, answer(QStringLiteral("ok"), QString()));
  // An empty list is a valid result, not a sign that nothing is cached; the second call must not
  // ask again.
  EXPECT_TRUE(service_.instructions(QStringLiteral("1-1")).isEmpty());
  EXPECT_TRUE(service_.instructions(QStringLiteral("1-1")).isEmpty());
  EXPECT_EQ(server_.requests(), 1);
}

TEST_F(LegoInstructionsServiceTest, TenOverlappingCallersShareOneRequest) {
  // Holding the answer keeps the first exchange open long enough for the other callers to find it
  // in progress.
  server_.hold();
  std::vector<std::thread> callers;
  std::atomic<int> twoBooklets = 0;
  for (int i = 0; i < 10; ++i) {
    callers.emplace_back([&] {
      if (service_.instructions(QStringLiteral("42-1")).size() == 2) ++twoBooklets;
    });
  }
  while (server_.requests() == 0) std::this_thread::yield();
  // A caller that is late even after this pause finds the answer in the cache, so the count of 1
  // holds for it as well.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the others join
  server_.release();
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(twoBooklets, 10);
  EXPECT_EQ(server_.requests(), 1);
}

TEST_F(LegoInstructionsServiceTest, FailuresReachEveryWaitingCallerAndAreNotCached) {
  // Capturing starts before any caller, so the single failure line is counted however the threads
  // are scheduled.
  test::LogCapture log;
  server_.answerWith(500, "oops");
  server_.hold();
  std::vector<std::thread> callers;
  std::atomic<int> statusErrors = 0;
  // Guards kept and objects, which three threads fill; statusErrors is atomic and needs no lock.
  std::mutex caught;
  std::vector<std::exception_ptr> kept;  // alive, so that no object's address is used again
  std::set<const void*> objects;
  for (int i = 0; i < 3; ++i) {
    callers.emplace_back([&] {
      try {
        service_.instructions(QStringLiteral("42-1"));
      } catch (const LegoInstructionsService::StatusError& error) {
        if (error.status() == 500) ++statusErrors;
        const std::lock_guard lock(caught);
        kept.push_back(std::current_exception());
        // Catching by reference gives the address of the exception object itself, so three
        // distinct addresses mean three separate objects.
        objects.insert(&error);
      }
    });
  }
  while (server_.requests() == 0) std::this_thread::yield();
  // Unlike a good answer, a failure is not cached: a caller arriving after the release would start
  // a second exchange and break the count of 1 below.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server_.release();
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(statusErrors, 3);
  // Each caller has a failure of its own: one object that threads shared would be freed by
  // whichever let go of it last, an ordering the race checker cannot see.
  EXPECT_EQ(objects.size(), 3u);
  EXPECT_EQ(server_.requests(), 1);
  EXPECT_EQ(log.count(QStringLiteral("LEGO instructions API returned non-200 status")), 1);

  // The server recovers: the next call asks again and gets the booklets.
  server_.answerWith(200, kTwoBooklets);
  EXPECT_EQ(service_.instructions(QStringLiteral("42-1")).size(), 2);
  EXPECT_EQ(server_.requests(), 2);
}

// A caller that joined an exchange stops waiting at once when its page has gone; the exchange goes
// on while a caller still waits for it (on the thread that runs it) and ends when the last one
// lets go. A later caller asks afresh instead of meeting the cancelled exchange, and a caller
// cancelled before it asks never asks.
TEST_F(LegoInstructionsServiceTest, CallersThatNoLongerWaitLetGoAndTheLastOneEndsTheExchange) {
  server_.hold();
  // The flags are atomic because the caller's thread writes them while the test thread polls. The
  // thread holds a reference to its Caller, which must therefore stay in place until the join.
  struct Caller {
    CancellationToken token = CancellationToken::create();
    std::atomic<bool> cancelled = false;
    std::atomic<bool> ended = false;
    std::thread thread;
  };
  const auto start = [this](Caller& caller) {
    caller.thread = std::thread([this, &caller] {
      try {
        service_.instructions(QStringLiteral("42-1"), caller.token);
      } catch (const PriceTransportError& error) {
        // Stays false when the call returns normally or fails in another way, so it proves
        // cancellation and not merely an end.
        caller.cancelled = error.failure() == HttpFailure::cancelled;
      }
      // Set last, so that once ended is seen, cancelled has its final value.
      caller.ended = true;
    });
  };
  // Polls with a time limit instead of joining, because a caller that failed to let go would block
  // a join while the server is held.
  const auto endsSoon = [](const Caller& caller) {
    const QDeadlineTimer deadline(test::timeBound(2000));
    while (!caller.ended && !deadline.hasExpired()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return caller.ended.load();
  };
  Caller running;
  Caller joined;
  // Declared after both callers, so it runs before they are destroyed, also when an ASSERT leaves
  // the test early. Destroying a joinable std::thread terminates the process. The release comes
  // first because a caller still waiting for the answer could not be joined.
  const auto join = qScopeGuard([&] {
    server_.release();
    for (Caller* caller : {&running, &joined})
      if (caller->thread.joinable()) caller->thread.join();
  });
  // Starting this one alone and waiting for its request settles the roles: it runs the exchange
  // and the next caller joins it.
  start(running);
  while (server_.requests() == 0) std::this_thread::yield();
  start(joined);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let it join the exchange

  // The server is still holding its answer, so only the cancellation can end this call.
  joined.token.cancel();
  ASSERT_TRUE(endsSoon(joined)) << "a caller no page waits for holds its thread";
  EXPECT_TRUE(joined.cancelled);
  running.token.cancel();
  ASSERT_TRUE(endsSoon(running)) << "the exchange outlived every caller";
  EXPECT_TRUE(running.cancelled);

  server_.release();
  // The same set number again: a second request shows that the cancelled exchange was neither
  // cached nor left for this call to join.
  EXPECT_EQ(service_.instructions(QStringLiteral("42-1")).size(), 2);
  EXPECT_EQ(server_.requests(), 2);

  const CancellationToken gone = CancellationToken::create();
  gone.cancel();
  // Uses a set number not asked before, so a cached answer cannot explain why the count stays at
  // 2.
  EXPECT_THROW(service_.instructions(QStringLiteral("43-1"), gone), PriceTransportError);
  EXPECT_EQ(server_.requests(), 2);
}

TEST_F(LegoInstructionsServiceTest, UndecodableAnswersAndLostConnectionsFailUncached) {
  // The status is 200, so the failure comes from decoding the body. Asking for the same set again
  // must succeed, which shows that the failure left nothing in the cache.
  server_.answerWith(200, R"({"errors":[{"message":"boom"}]})");
  EXPECT_THROW(service_.instructions(QStringLiteral("7-1")), JsonDecodingError);
  server_.answerWith(200, kTwoBooklets);
  EXPECT_EQ(service_.instructions(QStringLiteral("7-1")).size(), 2);

  // The existing service picks up the changed setting without being rebuilt. Port 1 on loopback is
  // expected to refuse the connection, giving a transport failure rather than a status error.
  defaults_.set(AppSettingsKeys::kInstructionsEndpoint, QStringLiteral("http://127.0.0.1:1/x"));
  EXPECT_THROW(service_.instructions(QStringLiteral("8-1")), PriceTransportError);
  defaults_.set(AppSettingsKeys::kInstructionsEndpoint, server_.endpoint());
  EXPECT_EQ(service_.instructions(QStringLiteral("8-1")).size(), 2);
}

// A transport whose exchange fails with an exception of whatever type it is given.
class ThrowingTransport final : public HttpTransport {
 public:
  // Receives the throwing code as a function, so the exception is thrown with its exact static
  // type inside send().
  explicit ThrowingTransport(std::function<void()> fail) : fail_(std::move(fail)) {}
  HttpResult send(const HttpRequest&, const CancellationToken&) override {
    fail_();
    // Reached only if fail_ returns without throwing.
    return {};
  }
  HttpResult download(const HttpRequest&, const QString&, Progress, const CancellationToken&) override { return {}; }

 private:
  std::function<void()> fail_;
};

// Derives straight from std::exception, so it stands for a failure type the service cannot know
// about.
struct OwnFailure : std::exception {
  const char* what() const noexcept override { return "own failure"; }
};
// Guards against slicing: a failure copied through its base class would arrive as a plain
// PriceTransportError and no longer match this type.
class OwnTransportError : public PriceTransportError {
 public:
  OwnTransportError() : PriceTransportError(HttpFailure::other, QStringLiteral("own")) {}
};

// A failure reaches the caller as the type it was thrown as, whatever that type is.
TEST_F(LegoInstructionsServiceTest, AFailureKeepsItsOwnType) {
  const auto typeCaught = [&](std::function<void()> fail) -> std::string {
    // A new service for each case means that no cached or running exchange for set 10-1 carries
    // over from the previous one.
    LegoInstructionsService service({std::make_shared<ThrowingTransport>(std::move(fail)), &defaults_});
    try {
      service.instructions(QStringLiteral("10-1"));
    } catch (const std::exception& failure) {
      // On a reference to a polymorphic class typeid gives the dynamic type, so catching by the
      // base class loses nothing.
      return typeid(failure).name();
    }
    return "none";
  };
  EXPECT_EQ(typeCaught([] { throw OwnFailure(); }), typeid(OwnFailure).name());
  EXPECT_EQ(typeCaught([] { throw std::invalid_argument("x"); }), typeid(std::invalid_argument).name());
  EXPECT_EQ(typeCaught([] { throw OwnTransportError(); }), typeid(OwnTransportError).name());
  EXPECT_EQ(typeCaught([] { throw PriceTransportError(HttpFailure::other, QStringLiteral("p")); }),
            typeid(PriceTransportError).name());
}

TEST_F(LegoInstructionsServiceTest, OnlyWebAddressesAreAsked) {
  defaults_.set(AppSettingsKeys::kInstructionsEndpoint, QStringLiteral("file:///etc/passwd"));
  // EndpointError, not a transport failure, shows that the address is rejected for its scheme.
  EXPECT_THROW(service_.instructions(QStringLiteral("9-1")), LegoInstructionsService::EndpointError);
  EXPECT_EQ(server_.requests(), 0);
}

TEST(LegoInstructionsDefaults, PublicEndpointAndWebPage) {
  QTemporaryDir dir;
  UserDefaults defaults(dir.filePath(QStringLiteral("UserDefaults.json")));
  // With nothing stored in the fresh defaults the service falls back to its built-in endpoint. The
  // test only reads that address and sends no request.
  const LegoInstructionsService service({nullptr, &defaults});
  EXPECT_EQ(service.endpoint().scheme(), "https");
  EXPECT_EQ(service.endpoint().path(), "/api/graphql/getBuildingInstructionsForSet");

  const QUrl page = LegoInstructionsService::webPageURL(QStringLiteral("10179-2"));
  EXPECT_EQ(page.scheme(), "https");
  EXPECT_EQ(page.path(), "/en-au/service/building-instructions/10179");
  // Whatever a set number holds stays one path segment.
  EXPECT_EQ(LegoInstructionsService::webPageURL(QStringLiteral("a/b?c#d")).toString(QUrl::FullyEncoded),
            "https://www.lego.com/en-au/service/building-instructions/a%2Fb%3Fc%23d");
  // A number that is blank after trimming yields an invalid URL, so callers can test isValid()
  // before offering the link.
  EXPECT_FALSE(LegoInstructionsService::webPageURL(QStringLiteral("  ")).isValid());
}

// ---- decoding ----

struct DecodeCase {
  const char* name;
  QByteArray body;
  // When true, decodeAnswer must throw JsonDecodingError and bookNumbers is ignored.
  bool throws;
  // Compared in order, so it checks the sorting as well as which booklets survive.
  QList<qint64> bookNumbers;  // when it decodes
};

// Three outcomes are kept apart. A missing required part or a wrong JSON type fails the whole
// answer, except for fileSize, where a wrong type only means no size. A status other than ok, or
// null result data, gives an empty list. A well-formed booklet with an unusable number, size or
// address is dropped alone.
TEST(LegoInstructionsDecoding, StrictAnswerTable) {
  const QString ok = QStringLiteral("ok");
  // Unreadable and non-positive numbers differ: "one", "" and " 2" each become 1 and stay, while
  // "-5" and "0" parse and are dropped. "+2" reads as 2, but 99999999999999999999 exceeds qint64
  // and becomes 1, so that case sorts to 1, 2. Sizes behave alike: "-1" and "0" drop the booklet,
  // "12 MB" or none keeps it. Schemes compare without regard to case, so HTTPS passes.
  const QList<DecodeCase> cases{
      {"top-level data null", R"({"data":null,"errors":[]})", true, {}},
      {"only errors", R"({"errors":[{"message":"x"}]})", true, {}},
      {"status missing", R"({"data":{"customerService":{"getBuildingInstructionsForSet":{}}}})", true, {}},
      {"status not ok", answer(QStringLiteral("error"), booklet("1", "1")), false, {}},
      {"result data absent",
       R"({"data":{"customerService":{"getBuildingInstructionsForSet":{"status":"ok","data":null}}}})",
       false,
       {}},
      {"booklets missing",
       R"({"data":{"customerService":{"getBuildingInstructionsForSet":{"status":"ok","data":{}}}}})",
       true,
       {}},
      {"sorted by number",
       answer(ok, booklet("3", "3") + "," + booklet("1", "3") + "," + booklet("2", "3")),
       false,
       {1, 2, 3}},
      {"unreadable numbers are 1",
       answer(ok, booklet("one", "2") + "," + booklet("", "2") + "," + booklet(" 2", "2")),
       false,
       {1, 1, 1}},
      {"signs and overflow",
       answer(ok, booklet("+2", "3") + "," + booklet("99999999999999999999", "3")),
       false,
       {1, 2}},
      {"element as a number fails",
       answer(ok, QStringLiteral(R"({"isAdditionalInfoBooklet":false,"sequence":{"total":"1","element":1},)"
                                 R"("pdf":{"pdfUrl":"https://e.invalid/a.pdf"}})")),
       true,
       {}},
      {"flag as text fails",
       answer(ok, QStringLiteral(R"({"isAdditionalInfoBooklet":"no","sequence":{"total":"1","element":"1"},)"
                                 R"("pdf":{"pdfUrl":"https://e.invalid/a.pdf"}})")),
       true,
       {}},
      {"a size that is not text is no size and keeps every booklet",
       answer(ok, booklet("1", "4", false, R"(,"fileSize":12345)") + "," +
                      booklet("2", "4", false, R"(,"fileSize":1e3)") + "," +
                      booklet("3", "4", false, R"(,"fileSize":{"bytes":"1"})") + "," +
                      booklet("4", "4", false, R"(,"fileSize":true)")),
       false,
       {1, 2, 3, 4}},
      {"cover without src fails", answer(ok, booklet("1", "1", false, R"(,"coverImage":{})")), true, {}},
      {"unparseable pdf address dropped",
       answer(ok, booklet("1", "2") + "," +
                      QStringLiteral(R"({"isAdditionalInfoBooklet":false,"sequence":{"total":"2","element":"2"},)"
                                     R"("pdf":{"pdfUrl":"http://[::1"}})")),
       false,
       {1}},
      {"non-positive numbers dropped",
       answer(ok, booklet("-5", "2") + "," + booklet("0", "2") + "," + booklet("2", "2")),
       false,
       {2}},
      {"non-positive sizes dropped, absent or unreadable kept",
       answer(ok, booklet("1", "4", false, R"(,"fileSize":"-1")") + "," +
                      booklet("2", "4", false, R"(,"fileSize":"0")") + "," +
                      booklet("3", "4", false, R"(,"fileSize":"12 MB")") + "," + booklet("4", "4")),
       false,
       {3, 4}},
      {"only web addresses kept",
       answer(ok, bookletAt("1", "javascript:alert(1)") + "," + bookletAt("2", "file:///etc/passwd") + "," +
                      bookletAt("3", "ftp://e.invalid/a.pdf") + "," + bookletAt("4", "/relative.pdf") + "," +
                      bookletAt("5", "http://e.invalid/a.pdf") + "," + bookletAt("6", "HTTPS://e.invalid/b.pdf")),
       false,
       {5, 6}},
      {"empty list", answer(ok, QString()), false, {}},
      {"not JSON", "<html>", true, {}},
  };
  for (const DecodeCase& c : cases) {
    // Names the failing row, since all rows share the same assertions.
    SCOPED_TRACE(c.name);
    if (c.throws) {
      EXPECT_THROW(LegoInstructionsService::decodeAnswer(c.body), JsonDecodingError);
      continue;
    }
    QList<qint64> numbers;
    for (const Instruction& instruction : LegoInstructionsService::decodeAnswer(c.body))
      numbers.append(instruction.bookNumber);
    EXPECT_EQ(numbers, c.bookNumbers);
  }
}

TEST(LegoInstructionsDecoding, AHostileBookletIsDroppedAndLogged) {
  test::LogCapture log;
  // The json delimiter is needed because the text contains a closing parenthesis followed by a
  // quote, after alert(1), which would end a plain raw string.
  const QString hostile =
      QStringLiteral(R"json({"isAdditionalInfoBooklet":false,"sequence":{"total":"1","element":"-5"},)json"
                     R"json("pdf":{"pdfUrl":"javascript:alert(1)","fileSize":"-1"}})json");
  const QList<Instruction> list =
      LegoInstructionsService::decodeAnswer(answer("ok", hostile + "," + booklet("1", "1")));
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].pdfURL.toString(), "https://example.invalid/1.pdf");
  // One line covers all three faults, and of the address it shows only the scheme.
  EXPECT_EQ(log.count(QStringLiteral("Dropped an undecodable booklet (number -5, size -1, scheme \"javascript\")")), 1);
}

// Every booklet left out leaves a line in the log, whatever made it unusable.
TEST(LegoInstructionsDecoding, EveryDroppedBookletIsLogged) {
  struct Case {
    const char* name;
    QString booklet;
    // The full expected text. The size reads "none" when absent, the number when it parses, and
    // "not text" for another JSON type; the address part gives the scheme or says why there is
    // none.
    QString line;
  };
  // Each row has a single reason for being dropped. In the last one that is the number -1; the
  // size 7 is merely reported, since a size that is not text does not drop a booklet.
  const QList<Case> cases{
      {"empty address", bookletAt("2", ""), "Dropped an undecodable booklet (number 2, size none, no address)"},
      {"unreadable address", bookletAt("3", "http://[::1"),
       "Dropped an undecodable booklet (number 3, size none, unreadable address)"},
      {"no web address", bookletAt("4", "file:///etc/passwd"),
       "Dropped an undecodable booklet (number 4, size none, scheme \"file\")"},
      {"non-positive size", booklet("5", "6", false, R"(,"fileSize":"0")"),
       "Dropped an undecodable booklet (number 5, size 0, scheme \"https\")"},
      {"non-positive number", booklet("-1", "6", false, R"(,"fileSize":7)"),
       "Dropped an undecodable booklet (number -1, size not text, scheme \"https\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture per row keeps lines from earlier rows out of the count.
    test::LogCapture log;
    // The good booklet 1 travels along to show that the bad one is removed without harming its
    // neighbour.
    const QList<Instruction> list =
        LegoInstructionsService::decodeAnswer(answer("ok", c.booklet + "," + booklet("1", "6")));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].bookNumber, 1);
    EXPECT_EQ(log.count(c.line), 1) << log.text().toStdString();
  }
}

TEST(LegoInstructionsDecoding, EqualNumbersKeepTheServiceOrderAndFieldsAreMapped) {
  // Both booklets have number 1, so only a stable sort guarantees that they come out in the order
  // sent.
  const QByteArray body = answer(
      QStringLiteral("ok"),
      booklet("1", "1", false, R"(,"fileSize":"12345","coverImage":{"src":"https://e.invalid/c 1.png"})") + "," +
          QStringLiteral(R"({"isAdditionalInfoBooklet":true,"sequence":{"total":"1","element":"1"},)"
                         R"("pdf":{"pdfUrl":"https://e.invalid/extra.pdf","fileSize":"12 MB","coverImage":null}})"));
  const QList<Instruction> list = LegoInstructionsService::decodeAnswer(body);
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].pdfURL.toString(), "https://example.invalid/1.pdf");
  EXPECT_EQ(list[0].fileSize, 12345);
  EXPECT_EQ(list[0].coverImageURL, "https://e.invalid/c 1.png");  // as given, not parsed
  EXPECT_FALSE(list[0].isAdditional);
  EXPECT_EQ(list[1].pdfURL.toString(), "https://e.invalid/extra.pdf");
  // "12 MB" does not parse as a number, so the size is absent rather than 12, and the booklet
  // stays.
  EXPECT_EQ(list[1].fileSize, std::nullopt);
  EXPECT_EQ(list[1].coverImageURL, std::nullopt);
  EXPECT_TRUE(list[1].isAdditional);

  // Null, empty text, a number and an array all mean no size. Indexing [0] relies on the booklet
  // being kept in each case.
  for (const QString& size : {QStringLiteral(R"(,"fileSize":null)"), QStringLiteral(R"(,"fileSize":"")"),
                              QStringLiteral(R"(,"fileSize":12345)"), QStringLiteral(R"(,"fileSize":[])")})
    EXPECT_EQ(LegoInstructionsService::decodeAnswer(answer("ok", booklet("1", "1", false, size)))[0].fileSize,
              std::nullopt);
}

TEST(LegoInstructionsDecoding, DisplayTitles) {
  struct Case {
    qint64 book, total;
    bool additional;
    const char* title;
  };
  // The numbered title needs more than one book in total: 2 of 3 shows it, while totals of 1 and 0
  // fall back to the general title. The additional flag wins over the numbers, as the last case
  // has the same 2 of 3.
  for (const Case& c : {Case{2, 3, false, "Book 2 of 3"}, Case{1, 1, false, "Building Instructions"},
                        Case{5, 0, false, "Building Instructions"}, Case{2, 3, true, "Additional Info"}}) {
    Instruction instruction;
    instruction.bookNumber = c.book;
    instruction.totalBooks = c.total;
    instruction.isAdditional = c.additional;
    EXPECT_EQ(instruction.displayTitle(), c.title);
  }
}

}  // namespace
}  // namespace pellworth
