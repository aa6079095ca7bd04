#pragma once

#include <QString>

#include <optional>

namespace pellworth {

// The machine's current public IPv4 address. Implementations are safe to call from any
// thread; the call blocks.
class PublicIPProvider {
 public:
  virtual ~PublicIPProvider() = default;
  virtual std::optional<QString> currentIP() = 0;
};

}  // namespace pellworth
