#include "ProcessState.h"

#include "HttpTransport.h"

namespace pellworth {
namespace {

// What quitting sets for every exchange, and what tests set to make servers' waits short.
const bool watched =
    test::watchProcessState({"every HTTP exchange cancelled", [] { return !HttpTransport::isCancellingAll(); },
                             [] { HttpTransport::resumeAll(); }}) &&
    test::watchProcessState({"HTTP time-out scale", [] { return HttpTransport::scaledTimeout(1000) == 1000; },
                             [] { HttpTransport::setTimeoutScale(1); }});

}  // namespace
}  // namespace pellworth
