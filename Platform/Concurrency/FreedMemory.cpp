/*
 * With PELLWORTH_MIMALLOC defined this forces a mimalloc collection; otherwise it does nothing.
 */
#include "Concurrency/FreedMemory.h"

#ifdef PELLWORTH_MIMALLOC
#include <mimalloc.h>
#endif

namespace pellworth {

void returnFreedMemory() {
#ifdef PELLWORTH_MIMALLOC
  mi_collect(true);
#endif
}

}  // namespace pellworth
