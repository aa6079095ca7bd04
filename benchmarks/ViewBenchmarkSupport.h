#pragma once

#include "HttpTransport.h"

namespace pellworth::benchmark {

// A transport without network, so the image cache of a view benchmark fetches nothing.
class OfflineTransport final : public HttpTransport {
 public:
  HttpResult send(const HttpRequest&, const CancellationToken&) override { return failed(); }
  HttpResult download(const HttpRequest&, const QString&, Progress, const CancellationToken&) override {
    return failed();
  }

 private:
  static HttpResult failed() {
    HttpResult result;
    result.failure = HttpFailure::connection;
    return result;
  }
};

}  // namespace pellworth::benchmark
