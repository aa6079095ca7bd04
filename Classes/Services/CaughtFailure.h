#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <type_traits>

namespace pellworth {

// Logs a failure that `caughtFailure` caught; its text.
QString loggedFailure(const char* what, const std::exception& error);

// Runs `body`, the work of a slot, a timer callback or another entry point the event loop calls
// that writes to the store: an exception leaving a slot ends the process, and one swallowed
// unseen is a silent failure. It is caught here, logged with `what` and returned as the text the
// caller shows; none when the body finished. A body may itself return a failure's text or none.
template <typename Body>
std::optional<QString> caughtFailure(const char* what, Body&& body) {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
      body();
      return std::nullopt;
    } else {
      return body();
    }
  } catch (const std::exception& error) {
    return loggedFailure(what, error);
  }
}

}  // namespace pellworth
