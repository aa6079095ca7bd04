#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace pellworth::test {

// Where a test's requests to any host but this machine end. The test environment names it as
// every scheme's proxy (loopback excepted), so such a request reaches no network, fails at once
// instead of waiting for a name lookup, and is recorded: the test that made it fails.
class OutsideNetworkSink {
 public:
  // The process's sink, listening from the first call on.
  static OutsideNetworkSink& shared();

  std::string proxyURL() const;
  // The request lines that arrived since the last call: "CONNECT host:443 HTTP/1.1", "GET http://…".
  std::vector<std::string> takeRequests();

 private:
  OutsideNetworkSink();
  void serve();

  int socket_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<std::string> requests_;
};

}  // namespace pellworth::test
