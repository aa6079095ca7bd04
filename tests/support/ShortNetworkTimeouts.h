#pragma once

#include "HttpTransport.h"
#include "TimeBounds.h"

namespace pellworth::test {

// While it lives, every HTTP time-out is `fraction` of its real length in the Debug build (and as
// much longer as this build is slower: a test weighs work of its own against the time-outs), so a
// silent server's waits run out in milliseconds.
class ShortNetworkTimeouts {
 public:
  explicit ShortNetworkTimeouts(double fraction) { HttpTransport::setTimeoutScale(fraction * kBuildSlowdown); }
  ~ShortNetworkTimeouts() { HttpTransport::setTimeoutScale(1); }
  ShortNetworkTimeouts(const ShortNetworkTimeouts&) = delete;
  ShortNetworkTimeouts& operator=(const ShortNetworkTimeouts&) = delete;
};

}  // namespace pellworth::test
