#pragma once

// Qt hands a pool's task to its worker and a queued call to the main thread behind mutexes inside
// its own library, which ThreadSanitizer does not see (Qt is not built with it). Where our code
// hands work over, these name the ordering the mutex makes, so that ThreadSanitizer orders what
// the giving thread did before it against what the taking thread does after. Both are empty in
// other builds.

#if defined(__SANITIZE_THREAD__)
#define PELLWORTH_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PELLWORTH_THREAD_SANITIZER 1
#endif
#endif

#ifdef PELLWORTH_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace pellworth::detail {

// Everything this thread did so far happens before what a later takeOver(channel) follows.
inline void handOver([[maybe_unused]] const void* channel) {
#ifdef PELLWORTH_THREAD_SANITIZER
  __tsan_release(const_cast<void*>(channel));
#endif
}

inline void takeOver([[maybe_unused]] const void* channel) {
#ifdef PELLWORTH_THREAD_SANITIZER
  __tsan_acquire(const_cast<void*>(channel));
#endif
}

}  // namespace pellworth::detail
