/*
 * Checks that credentials are removed from URLs and messages, first on the redaction functions
 * alone and then through five price adapters. For the second part the fixture plants marked
 * credentials and has either a loopback server or a transport send them back in bodies, ids,
 * prices and error texts. exerciseAll() runs the adapters and gathers the messages their callers
 * would see. The tests then search those messages and the captured log for the mark.
 */
#include "HTTP/SecretRedaction.h"
#include "PriceAdapters/BrickEconomyAdapter.h"
#include "PriceAdapters/BrickLinkAdapter.h"
#include "PriceAdapters/BrickOwlAdapter.h"
#include "PriceAdapters/EBayBrowseAdapter.h"
#include "PriceAdapters/RapidAPIAdapter.h"

#include "ApiTestSupport.h"

#include <gtest/gtest.h>

namespace pellworth {
namespace {

using namespace test;

TEST(SecretRedactionTest, URLsLoseSecretQueryValuesAndUserInfo) {
  // Values of key, api_key and access_token are replaced whole, and the user and password
  // disappear. Ordinary parameters such as boid and id stay readable, and a parameter without a
  // value stays as it is.
  EXPECT_EQ(
      SecretRedaction::redactedURL(QUrl("https://user:pw@api.example.com/v1/lookup?key=abc%2Bdef&boid=42&api_key=x&"
                                        "access_token=t&id=75192-1&flag")),
      "https://api.example.com/v1/lookup?key=REDACTED&boid=42&api_key=REDACTED&access_token=REDACTED&id=75192-1&flag");
  // A URL without secrets comes back unchanged, including the encoded slash %2F, which must not be
  // decoded into a path separator.
  EXPECT_EQ(SecretRedaction::redactedURL(QUrl("http://127.0.0.1:80/items/SET/10179%2F1-1/price?new_or_used=N")),
            "http://127.0.0.1:80/items/SET/10179%2F1-1/price?new_or_used=N");
}

TEST(SecretRedactionTest, SecretsOfARequestCoverHeadersQueryAndBasicCredentials) {
  HttpRequest request;
  request.url = QUrl("https://api.example.com/x?key=query%20secret&q=LEGO%2075192");
  // Basic credentials are base64 of "id:secret". Both halves must be listed in decoded form,
  // because a message may quote either one alone.
  request.headers = {{"Authorization", "Basic " + QByteArray("client-id:client-secret").toBase64()},
                     {"x-rapidapi-key", "header-secret"},
                     {"Accept", "application/json"}};
  const QStringList secrets = SecretRedaction::secretsOf(request);
  // The query value is expected both decoded and percent-encoded, since scrub() replaces literal
  // text and an error may quote the URL in either form.
  for (const char* secret : {"query secret", "query%20secret", "client-id", "client-secret", "header-secret"}) {
    EXPECT_TRUE(secrets.contains(secret)) << secret;
  }
  // Ordinary values must stay off the list, or scrub() would blank harmless words wherever they
  // appear in a message.
  EXPECT_FALSE(secrets.contains("LEGO 75192"));
  EXPECT_FALSE(secrets.contains("application/json"));
  EXPECT_EQ(SecretRedaction::scrub("failed: client-secret at query%20secret", secrets), "failed: REDACTED at REDACTED");
}

// A transport whose failure text echoes the whole request, as a verbose library might.
class EchoingTransport : public HttpTransport {
 public:
  // Puts the full URL and every header into errorText, so a caller that logs or rethrows the text
  // unscrubbed exposes the key.
  HttpResult send(const HttpRequest& request, const CancellationToken&) override {
    HttpResult result;
    result.failure = HttpFailure::other;
    result.errorText = "could not send " + request.url.toString();
    for (const auto& [name, value] : request.headers) result.errorText += " " + name + ": " + value;
    return result;
  }
  // Downloads fail with the same echoing text; the target path and progress callback are not used.
  HttpResult download(const HttpRequest& request, const QString&, Progress, const CancellationToken& token) override {
    return send(request, token);
  }
};

// Every credential a test plants carries this mark; none may reach a log line or a message.
const QString kMark = QStringLiteral("PLANTEDSECRET");
// The name after the mark tells which credential leaked when an assertion prints the text.
QString planted(const char* name) { return kMark + name; }

// Sends every adapter's requests to one loopback server, with a distinct planted value for each
// credential, so that finding kMark anywhere in the output proves a leak.
class SecretsStayOutOfLogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString base = server_.baseUrl();
    for (const char* id : {"bricklink", "brickeconomy", "rapidapi", "brickowl", "ebay"}) {
      store_.defaults.set(QStringLiteral("pricing.%1.baseURL").arg(id), base);
    }
    // Replaces the address the loop has just set, because BrickLink's handlers below are
    // registered under this path prefix.
    store_.defaults.set("pricing.bricklink.baseURL", base + "/api/store/v1");
    // Every service answers with an error document that echoes what it was sent.
    server_.server().set_error_handler([](const httplib::Request& request, httplib::Response& response) {
      // httplib calls this handler for responses with an error status, such as a path that has no
      // handler. The echo holds the target with its query and all headers, so a key sent either
      // way comes back.
      std::string echo = request.target;
      for (const auto& [name, value] : request.headers) echo += " " + name + "=" + value;
      response.set_content(R"({"error": ")" + echo + R"("})", "application/json");
    });
    // The HTTP status stays at its default of 200 while the body carries the 401. The planted
    // values thus arrive inside the service's own error description, which an adapter might pass
    // on to the user.
    server_.server().Get(
        R"(/api/store/v1/items/SET/(.+)/price)", [](const httplib::Request&, httplib::Response& response) {
          response.set_content((R"({"meta": {"code": 401, "message": "BAD )" + planted("TokenValue") +
                                R"(", "description": "TOKEN_IP_MISMATCHED: consumer: )" + planted("ConsumerKey") +
                                R"(, secret )" + planted("ConsumerSecret") + R"("}})")
                                   .toStdString(),
                               "application/json");
        });
    // Echoes the key typed into verifyCredentials(), which differs from the one the loader
    // supplies, so hiding only stored credentials would not be enough.
    server_.server().Get("/api/store/v1/orders", [](const httplib::Request&, httplib::Response& response) {
      response.set_content((R"({"meta": {"code": 401, "message": "x", "description": "TOKEN_IP_MISMATCHED )" +
                            planted("TypedConsumerKey") + R"("}})")
                               .toStdString(),
                           "application/json");
    });
    server_.server().Get("/api/v1/set/(.+)", [](const httplib::Request& request, httplib::Response& response) {
      response.status = 401;
      response.set_content("bad token " + request.get_header_value("x-apikey"), "text/plain");
    });
    // The row holds the key as its set number and lacks the price fields, so an error that quotes
    // the row it could not read would expose the key.
    server_.server().Get("/", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(R"([{"set_number": ")" + request.get_header_value("x-rapidapi-key") + R"("}])",
                           "application/json");
    });
    // The key comes back as a product id, a value that looks harmless and could be logged or
    // placed in a later request.
    server_.server().Get("/v1/catalog/id_lookup", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(R"({"boids": [")" + request.get_param_value("key") + R"("]})", "application/json");
    });
    // The key stands where a price is expected, so a message quoting the unreadable number would
    // show it.
    server_.server().Get("/v1/catalog/lookup", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(R"({"cheapest_gbp": ")" + request.get_param_value("key") + R"("})", "application/json");
    });
    // This token is issued during the run and never comes from the loader. It carries the mark as
    // well, so secrets received from a service are checked too.
    server_.server().Post("/identity/v1/oauth2/token", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(
          (R"({"access_token": ")" + planted("AccessToken") + R"(", "expires_in": 7200, "token_type": "x"})")
              .toStdString(),
          "application/json");
    });
    // Returns the Authorization header as a price, which brings the token back through the result
    // data.
    server_.server().Get(
        "/buy/browse/v1/item_summary/search", [](const httplib::Request& request, httplib::Response& response) {
          response.set_content(
              R"({"itemSummaries": [{"price": {"value": ")" + request.get_header_value("Authorization") + R"("}}]})",
              "application/json");
        });
  }

  // The context points to the fixture's defaults without owning them, so adapters built from it
  // must not outlive the fixture.
  PriceServiceContext context(std::shared_ptr<HttpTransport> transport = nullptr) {
    return PriceServiceContext{std::move(transport), &store_.defaults, wall_.clock(), pacing_.clock()};
  }

  // Answers the credential names of all the adapters from one table. An unlisted name yields an
  // empty string, not nullopt.
  static CredentialLoader loader() {
    return [](const QString& key) -> std::optional<QString> {
      static const QHash<QString, QString> values{
          {"consumer_key", planted("ConsumerKey")}, {"consumer_secret", planted("ConsumerSecret")},
          {"token_value", planted("TokenValue")},   {"token_secret", planted("TokenSecret")},
          {"api_token", planted("ApiToken")},       {"api_key", planted("ApiKey")},
          {"client_id", planted("ClientID")},       {"client_secret", planted("ClientSecret")}};
      return values.value(key);
    };
  }

  // Runs every adapter operation against the server (or the given transport) and
  // collects the texts the caller gets back.
  QStringList exerciseAll(std::shared_ptr<HttpTransport> transport = nullptr) {
    QStringList messages;
    // Catches the failure so that the remaining adapters still run, and keeps its text, which is
    // what a caller could show to the user.
    const auto attempt = [&](const std::function<void()>& call) {
      try {
        call();
      } catch (const std::exception& error) {
        messages.append(QString::fromUtf8(error.what()));
      }
    };
    BrickLinkAdapter brickLink(
        loader(), {}, nullptr, [] { return QStringLiteral("USD"); }, context(transport));
    attempt([&] { brickLink.fetchPrices("75192"); });
    // verifyCredentials() returns its problem as an optional text instead of throwing. No problem
    // becomes an empty string, which passes the later check.
    messages.append(brickLink
                        .verifyCredentials({{"consumer_key", planted("TypedConsumerKey")},
                                            {"consumer_secret", planted("TypedSecret")},
                                            {"token_value", planted("TypedToken")},
                                            {"token_secret", planted("TypedTokenSecret")}})
                        .value_or(QString()));
    BrickEconomyAdapter brickEconomy(loader(), nullptr, context(transport));
    attempt([&] { brickEconomy.fetchPrices("75192-1"); });
    RapidAPIAdapter rapid(loader(), nullptr, context(transport));
    attempt([&] { rapid.fetchPrices("75192-1"); });
    BrickOwlAdapter brickOwl(loader(), nullptr, context(transport));
    attempt([&] { brickOwl.fetchPrices("75192-1"); });
    EBayBrowseAdapter eBay(loader(), nullptr, context(transport));
    attempt([&] { eBay.fetchPrices("75192-1"); });
    return messages;
  }

  LoopbackServer server_;
  TemporaryDefaults store_;
  FakePacingClock pacing_;
  FakeWallClock wall_;
};

TEST_F(SecretsStayOutOfLogsTest, AgainstServicesThatEchoEverything) {
  // The capture must exist before the adapters run, or their lines would be missed.
  LogCapture log;
  const QStringList messages = exerciseAll();
  // Guards against an empty success: without log lines, the search for the mark would pass while
  // proving nothing.
  EXPECT_GT(log.lines().size(), 10);
  EXPECT_FALSE(log.text().contains(kMark)) << log.text().toStdString();
  for (const QString& message : messages) EXPECT_FALSE(message.contains(kMark)) << message.toStdString();
  // The echoing answers were really received: BrickOwl's key came back as its id.
  EXPECT_GE(log.linesContaining("[brickowl] ← 200").size(), 1);
}

TEST_F(SecretsStayOutOfLogsTest, AgainstATransportWhoseErrorsEchoTheRequest) {
  LogCapture log;
  // EchoingTransport answers without touching the network, so the server's handlers play no part
  // in this test.
  const QStringList messages = exerciseAll(std::make_shared<EchoingTransport>());
  // Five adapters run, so at least five failures must have been logged for the next check to mean
  // anything.
  EXPECT_GE(log.linesContaining("network error after").size(), 5);
  EXPECT_FALSE(log.text().contains(kMark)) << log.text().toStdString();
  for (const QString& message : messages) EXPECT_FALSE(message.contains(kMark)) << message.toStdString();
}

}  // namespace
}  // namespace pellworth
