#pragma once

#include "HttpTransport.h"
#include "Providers/PriceServiceError.h"

namespace pellworth {

// The transport's own failure (no connection, time-out, cancellation), passed to the
// caller unchanged apart from any credential scrubbed from its text.
class PriceTransportError : public PriceServiceError {
 public:
  PriceTransportError(HttpFailure failure, QString description)
      : PriceServiceError(std::move(description)), failure_(failure) {}

  HttpFailure failure() const { return failure_; }

 private:
  HttpFailure failure_;
};

}  // namespace pellworth
