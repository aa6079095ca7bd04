/*
 * Runs the public address lookup against a local HTTP server with a controllable clock, then
 * checks the facade that forwards to an exchangeable provider. The fixture stores the server's
 * address as the endpoint setting, and each test sets the status and body to be served. A good
 * answer is returned, stored under the last known good key and reused while fresh. A bad answer or
 * a failed connection falls back on the stored address, if there is one.
 */
#include "PublicIP/IpifyProvider.h"
#include "PublicIP/PublicIP.h"

#include "ApiTestSupport.h"
#include "PellworthAPISettingsKeys.h"

#include <gtest/gtest.h>

#include <atomic>

namespace pellworth {
namespace {

using namespace test;

class IpifyProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.defaults.set(PellworthAPISettingsKeys::kPublicIPEndpoint, server_.baseUrl() + "/?format=text");
    // The handler reads status_ and body_ when a request arrives, so a test can change the answer
    // between calls.
    server_.server().Get("/", [this](const httplib::Request& request, httplib::Response& response) {
      requests_.add(request);
      response.status = status_;
      response.set_content(body_, "text/plain");
    });
  }

  std::unique_ptr<IpifyProvider> makeProvider() {
    // An address stays fresh for 300 seconds on the fake clock, so expiry can be tested without
    // waiting.
    return std::make_unique<IpifyProvider>(store_.defaults, 300.0, nullptr, wall_.clock());
  }

  LoopbackServer server_;
  RequestLog requests_;
  TemporaryDefaults store_;
  FakeWallClock wall_;
  int status_ = 200;
  std::string body_ = "  203.0.113.7\n";
};

TEST_F(IpifyProviderTest, FetchesTrimsStoresAndCaches) {
  LogCapture log;
  auto provider = makeProvider();
  EXPECT_EQ(provider->currentIP(), "203.0.113.7");
  EXPECT_EQ(requests_.last().target, "/?format=text");
  EXPECT_EQ(store_.defaults.get<QString>("PublicIP.lastKnownGood"), "203.0.113.7");
  EXPECT_EQ(log.linesContaining("[ipify] → GET " + server_.baseUrl() + "/?format=text").size(), 1);
  EXPECT_EQ(log.linesContaining("[ipify] ← 203.0.113.7").size(), 1);
  // At 299 seconds the address is still reused and the request count stays 1. One more second
  // makes its age equal to the limit, which already counts as expired.
  wall_.advanceSeconds(299);
  EXPECT_EQ(provider->currentIP(), "203.0.113.7");
  EXPECT_EQ(requests_.count(), 1u);
  wall_.advanceSeconds(1);
  body_ = "198.51.100.2";
  EXPECT_EQ(provider->currentIP(), "198.51.100.2");
  EXPECT_EQ(requests_.count(), 2u);
  // The address was fetched a moment ago, so the third request can come only from invalidate().
  provider->invalidate();
  provider->currentIP();
  EXPECT_EQ(requests_.count(), 3u);
}

TEST_F(IpifyProviderTest, BadAnswersFallBackOnTheStoredAddress) {
  store_.defaults.set("PublicIP.lastKnownGood", "192.0.2.1");
  // Near misses of an IPv4 address are refused, not repaired: a fifth number, a trailing dot, an
  // empty part. The body may also be invalid UTF-8. The 503 case carries a well-formed address,
  // which shows that the status decides before the body is used.
  const struct {
    int status;
    std::string body;
    const char* line;
  } cases[] = {
      {200, "hello world", "[ipify] ← unparseable response, returning cached"},
      {200, "1.2.3.4.5", "[ipify] ← unparseable response, returning cached"},
      {200, "203.0.113.7.", "[ipify] ← unparseable response, returning cached"},
      {200, "203..0.113.7", "[ipify] ← unparseable response, returning cached"},
      {200, std::string("\xff\xfe", 2), "[ipify] ← unparseable response, returning cached"},
      {503, "203.0.113.7", "[ipify] ← non-2xx response, returning cached"},
  };
  for (const auto& c : cases) {
    status_ = c.status;
    body_ = c.body;
    LogCapture log;
    // Each case gets a new provider, so no address held in memory can carry over from the case
    // before.
    EXPECT_EQ(makeProvider()->currentIP(), "192.0.2.1") << c.body;
    EXPECT_EQ(log.linesContaining(c.line).size(), 1) << c.body;
  }
  // A refused answer must not overwrite the stored address, or the fallback would be lost.
  EXPECT_EQ(store_.defaults.get<QString>("PublicIP.lastKnownGood"), "192.0.2.1");
}

TEST_F(IpifyProviderTest, UnreachableServiceReturnsWhatIsCached) {
  // Relies on nothing listening on port 1 of the local machine, so that the connection fails.
  store_.defaults.set(PellworthAPISettingsKeys::kPublicIPEndpoint, "http://127.0.0.1:1/?format=text");
  LogCapture log;
  // Nothing is stored yet, so there is no address to fall back on and the result is empty rather
  // than an exception.
  EXPECT_EQ(makeProvider()->currentIP(), std::nullopt);
  store_.defaults.set("PublicIP.lastKnownGood", "192.0.2.1");
  auto provider = makeProvider();
  EXPECT_EQ(provider->currentIP(), "192.0.2.1");  // the stored address is never fresh, so it asked first
  EXPECT_EQ(log.linesContaining("[ipify] ← error ").size(), 2);
  EXPECT_EQ(log.linesContaining("returning cached").size(), 2);
}

TEST_F(IpifyProviderTest, DefaultEndpointIsThePublicService) {
  // A separate store is needed because the fixture's own one already has an endpoint set. The test
  // reads endpoint() and does not ask for an address.
  TemporaryDefaults fresh;
  EXPECT_EQ(IpifyProvider(fresh.defaults, 300.0).endpoint(), QUrl("https://api.ipify.org?format=text"));
}

class FixedProvider : public PublicIPProvider {
 public:
  explicit FixedProvider(std::optional<QString> address) : address_(std::move(address)) {}
  std::optional<QString> currentIP() override {
    // Counts the calls, so a test can tell which provider was asked. The counter is atomic and may
    // be raised from another thread.
    ++calls;
    return address_;
  }
  std::atomic<int> calls{0};

 private:
  std::optional<QString> address_;
};

TEST(PublicIPTest, FacadeUsesTheReplacedProvider) {
  auto first = std::make_shared<FixedProvider>("203.0.113.7");
  PublicIP::setProvider(first);
  EXPECT_EQ(PublicIP::current(), "203.0.113.7");
  // The new provider has no address, so an answer still remembered from the first one would show
  // up here.
  PublicIP::setProvider(std::make_shared<FixedProvider>(std::nullopt));
  EXPECT_EQ(PublicIP::current(), std::nullopt);
  // The test keeps its own reference to the first provider and can read the counter after the
  // exchange. One call means it was not asked again.
  EXPECT_EQ(first->calls, 1);
}

}  // namespace
}  // namespace pellworth
