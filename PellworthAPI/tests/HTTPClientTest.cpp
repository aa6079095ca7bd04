/*
 * Checks how HTTPClient::send carries a request through a transport, judges the status, decodes
 * the JSON body into a caller's type and logs both directions. Most tests talk to a loopback
 * server whose routes are set per fixture; a canned transport stands in where the answer is one a
 * server would not give. A bad status, an undecodable body or an absent response surfaces as
 * HTTPError with a matching kind, while a broken or cancelled exchange surfaces as
 * PriceTransportError. Log lines are captured and compared as text, which needs the fixed clock
 * wherever a duration appears.
 */
#include "HTTP/HTTPClient.h"

#include "ApiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace pellworth {
namespace {

using test::LogCapture;
using test::LoopbackServer;

// The decoding target: send<Guide>() builds it through the static fromJson. The first two fields
// are read with at(), which throws on an absent key, so they are required; the optional ones just
// stay empty.
struct Guide {
  QString currencyCode;
  qint64 unitQuantity = 0;
  std::optional<QString> qtyAvgPrice;
  std::optional<QString> wrongName;  // declared with an underscore, so it never matches

  static Guide fromJson(const JsonNode& node) {
    return Guide{node.at("currencyCode").string(), node.at("unitQuantity").integer(),
                 node.optionalString("qtyAvgPrice"), node.optionalString("qty_avg_price")};
  }
};

class HTTPClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Answers with whatever status the path names and always with a body that decodes as a Guide,
    // so a failure on this route can only come from the status.
    server_.server().Get("/status/(\\d+)", [](const httplib::Request& request, httplib::Response& response) {
      response.status = std::stoi(request.matches[1]);
      response.set_content(R"({"currency_code": "EUR", "unit_quantity": 3})", "application/json");
    });
    server_.server().Get("/body", [this](const httplib::Request& request, httplib::Response& response) {
      accept_ = request.get_header_value("Accept");
      response.set_content(body_, "application/json");
    });
  }

  HttpRequest get(const QString& path) {
    HttpRequest request;
    request.url = server_.url(path);
    return request;
  }

  // The first reading starts the exchange; every later one is 0.9999 s on.
  HTTPClient::MonotonicClock steppingClock() {
    // The 0.9999 s step shows that durations are cut to whole milliseconds, not rounded: 999.9
    // becomes 999, where rounding would log 1000.
    return [this] { return readings_++ == 0 ? 0.0 : 0.9999; };
  }

  LoopbackServer server_;
  std::string body_;
  std::string accept_;
  // Belongs to the fixture, not to one clock. After the first reading the value stays at 0.9999,
  // so a second timed request in the same test would measure 0 ms.
  std::atomic<int> readings_{0};
};

TEST_F(HTTPClientTest, TwoHundredsDecodeOthersFail) {
  HTTPClient client;
  // 299 and 300 sit on either side of the upper limit: 299 is still decoded, 300 already fails.
  for (const int status : {200, 201, 299}) {
    const Guide guide = client.send<Guide>(get(QStringLiteral("/status/%1").arg(status)), "bricklink");
    EXPECT_EQ(guide.currencyCode, "EUR") << status;
  }
  for (const int status : {300, 404, 500, 503}) {
    try {
      client.send<Guide>(get(QStringLiteral("/status/%1").arg(status)), "bricklink");
      FAIL() << status;
    } catch (const HTTPClient::HTTPError& error) {
      EXPECT_EQ(error.kind(), HTTPClient::HTTPError::Kind::httpError);
      EXPECT_EQ(error.statusCode(), status);
      // The raw body stays available on the error, so a caller can look at what the service said.
      EXPECT_EQ(error.data(), QByteArray(R"({"currency_code": "EUR", "unit_quantity": 3})"));
      EXPECT_EQ(error.localizedDescription(), "HTTP error " + QString::number(status));
    }
  }
}

TEST(RetryAfter, SecondsOrADateElseNothing) {
  // A fixed present makes the date rows computable: 07:28:00 less 07:27:00 is 60 seconds. Spaces
  // around a number are ignored, and a negative number counts as no answer, not as zero.
  const QDateTime now(QDate(2015, 10, 21), QTime(7, 27), Qt::UTC);
  const struct {
    const char* value;
    std::optional<qint64> seconds;
  } cases[] = {
      {"120", 120},
      {" 0 ", 0},
      {"-5", std::nullopt},
      {"soon", std::nullopt},
      {"", std::nullopt},
      {"Wed, 21 Oct 2015 07:28:00 GMT", 60},
      {"Wed, 21 Oct 2015 07:00:00 GMT", 0},  // already past: at once
  };
  for (const auto& c : cases) EXPECT_EQ(retryAfterSeconds(QByteArray(c.value), now), c.seconds) << c.value;
}

TEST_F(HTTPClientTest, AFailingAnswerCarriesTheWaitTheServiceAskedFor) {
  server_.server().Get("/busy", [](const httplib::Request&, httplib::Response& response) {
    response.status = 429;
    response.set_header("Retry-After", "90");
  });
  try {
    HTTPClient().send<Guide>(get(QStringLiteral("/busy")), "brickeconomy");
    FAIL();
  } catch (const HTTPClient::HTTPError& error) {
    EXPECT_EQ(error.statusCode(), 429);
    EXPECT_EQ(error.retryAfterSeconds(), 90);
  }
}

// Answers every request with a fixed result, for statuses no real server can send.
class CannedTransport : public HttpTransport {
 public:
  explicit CannedTransport(HttpResult result) : result_(std::move(result)) {}
  // Request and token are ignored, so nothing is sent and even a cancelled token would get the
  // stored result.
  HttpResult send(const HttpRequest&, const CancellationToken&) override { return result_; }
  HttpResult download(const HttpRequest&, const QString&, Progress, const CancellationToken&) override {
    return result_;
  }

 private:
  HttpResult result_;
};

TEST_F(HTTPClientTest, InformationalStatusIsAFailureAndNoStatusIsAnInvalidResponse) {
  HttpResult informational;
  informational.response.status = 199;
  // The body would decode, so the failure can only be due to 199 lying below the 2xx range.
  informational.response.body = R"({"currency_code": "EUR", "unit_quantity": 3})";
  try {
    HTTPClient(std::make_shared<CannedTransport>(informational)).send<Guide>(get("/x"), "bricklink");
    FAIL();
  } catch (const HTTPClient::HTTPError& error) {
    EXPECT_EQ(error.statusCode(), 199);
  }

  LogCapture log;
  // Left as constructed, with no status set, which the client must report as an invalid response
  // and not as an HTTP error.
  HttpResult noResponse;
  try {
    HTTPClient(std::make_shared<CannedTransport>(noResponse), steppingClock()).send<Guide>(get("/x"), "bricklink");
    FAIL();
  } catch (const HTTPClient::HTTPError& error) {
    EXPECT_EQ(error.kind(), HTTPClient::HTTPError::Kind::invalidResponse);
    EXPECT_EQ(error.localizedDescription(), "Invalid server response");
  }
  // This failure is logged twice, first for the response itself and then by the general error
  // line. Both show 999ms because later clock readings are all the same.
  EXPECT_EQ(log.linesContaining("[bricklink] ←"),
            (QStringList{
                "app.tolvan.Pellworth.networking: [bricklink] ← invalid response (999ms)",
                "app.tolvan.Pellworth.networking: [bricklink] ← network error after 999ms: Invalid server response"}));
}

TEST_F(HTTPClientTest, SnakeCaseKeysFillCamelCaseFieldsOnly) {
  body_ = R"({"currency_code": "USD", "unit_quantity": 12, "qty_avg_price": "1.5"})";
  const Guide guide = HTTPClient().send<Guide>(get("/body"), "bricklink");
  EXPECT_EQ(guide.unitQuantity, 12);
  EXPECT_EQ(guide.qtyAvgPrice, "1.5");
  // The key is converted to qtyAvgPrice before fromJson looks it up, so asking for the underscore
  // form finds nothing although the body contains it.
  EXPECT_EQ(guide.wrongName, std::nullopt);
  EXPECT_EQ(accept_, "application/json");
}

TEST_F(HTTPClientTest, UndecodableBodiesFailWithoutASuccessLine) {
  // An empty body, text that is not JSON, an absent required key and a value of the wrong type all
  // end as the same kind of error.
  for (const char* text :
       {"", "<html>oops</html>", R"({"currency_code": "USD"})", R"({"currency_code": 5, "unit_quantity": 1})"}) {
    body_ = text;
    // A new capture for each body, so that the expected count of one line holds in every round.
    LogCapture log;
    try {
      HTTPClient().send<Guide>(get("/body"), "rapidapi");
      FAIL() << text;
    } catch (const HTTPClient::HTTPError& error) {
      EXPECT_EQ(error.kind(), HTTPClient::HTTPError::Kind::decodingError);
      EXPECT_TRUE(error.localizedDescription().startsWith("Failed to decode response: ")) << error.what();
    }
    EXPECT_EQ(log.linesContaining("[rapidapi] ← decode error").size(), 1) << text;
    // The status was 200, but the success line is written only once decoding has worked, so the
    // log never claims a success the caller did not get.
    EXPECT_TRUE(log.linesContaining("[rapidapi] ← 200").isEmpty()) << text;
  }
}

TEST_F(HTTPClientTest, LogLinesCarryMethodURLStatusDurationAndSize) {
  body_ = R"({"currency_code": "USD", "unit_quantity": 1})";
  LogCapture log;
  HttpRequest request = get("/body?x=1");
  request.method = "";
  // Without a transport of its own the client uses its default one, so this request really reaches
  // the loopback server.
  HTTPClient(nullptr, steppingClock()).send<Guide>(request, "ebay");
  const QString url = server_.baseUrl() + "/body?x=1";
  EXPECT_EQ(log.linesContaining("[ebay]"),
            (QStringList{
                "app.tolvan.Pellworth.networking: [ebay] → GET " + url,
                QStringLiteral("app.tolvan.Pellworth.networking: [ebay] ← 200 (999ms, %1 bytes)").arg(body_.size())}));
}

TEST_F(HTTPClientTest, ErrorLinesUseTheSameDuration) {
  LogCapture log;
  EXPECT_THROW(HTTPClient(nullptr, steppingClock()).send<Guide>(get("/status/503"), "brickowl"), HTTPClient::HTTPError);
  // The match stops before the size, so only status and duration are fixed here.
  EXPECT_EQ(log.linesContaining("[brickowl] ← HTTP 503 (999ms, ").size(), 1) << log.text().toStdString();
}

TEST_F(HTTPClientTest, RequestWithoutURLIsLoggedAsNoURL) {
  LogCapture log;
  EXPECT_THROW(HTTPClient().send<Guide>(HttpRequest{}, "bricklink"), PriceServiceError);
  // The request line is written before the request is refused, so the log shows an attempt even
  // when there was no URL to call.
  EXPECT_EQ(log.linesContaining("[bricklink] → GET <no url>").size(), 1) << log.text().toStdString();
}

TEST_F(HTTPClientTest, TransportFailurePassesThrough) {
  LogCapture log;
  HttpRequest request;
  // Port 1 on the loopback address normally has no listener, so the connection is refused; the
  // timeout bounds the wait if it is not.
  request.url = QUrl("http://127.0.0.1:1/unreachable");
  request.timeoutMs = 5000;
  try {
    HTTPClient().send<Guide>(request, "brickeconomy");
    FAIL();
  } catch (const PriceTransportError& error) {
    EXPECT_EQ(error.failure(), HttpFailure::connection);
  }
  // The real clock runs here, so the match ends just before the duration.
  EXPECT_EQ(log.linesContaining("[brickeconomy] ← network error after ").size(), 1) << log.text().toStdString();
}

TEST_F(HTTPClientTest, CancelledRequestFailsAsCancelled) {
  const CancellationToken token = CancellationToken::create();
  // Cancelled before send() is called, so the request has to fail even though the server could
  // answer it.
  token.cancel();
  try {
    HTTPClient().send<Guide>(get("/body"), "ebay", token);
    FAIL();
  } catch (const PriceTransportError& error) {
    EXPECT_EQ(error.failure(), HttpFailure::cancelled);
  }
}

TEST_F(HTTPClientTest, AnExistingAcceptHeaderIsKept) {
  body_ = R"({"currency_code": "USD", "unit_quantity": 1})";
  HttpRequest request = get("/body");
  // The client adds application/json only when the caller has set no Accept header; overwriting it
  // would change what the service returns.
  request.headers = {{"Accept", "text/plain"}};
  HTTPClient().send<Guide>(request, "x");
  EXPECT_EQ(accept_, "text/plain");
}

}  // namespace
}  // namespace pellworth
