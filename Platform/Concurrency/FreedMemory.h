#pragma once

namespace pellworth {

// Gives the memory freed by threads that have ended back to the system. The allocator keeps the
// free memory of an ended thread's blocks until another thread happens to take them over, which
// after a large job on threads of its own (a catalog build) may never come. Blocking, and it walks
// every block: call it on a worker once such a job has ended.
void returnFreedMemory();

}  // namespace pellworth
