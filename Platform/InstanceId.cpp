/*
 * Counts up atomically from 1, so concurrent callers get different numbers.
 */
#include "InstanceId.h"

#include <atomic>

namespace pellworth {

quint64 newInstanceId() {
  static std::atomic<quint64> last{0};
  return ++last;
}

}  // namespace pellworth
