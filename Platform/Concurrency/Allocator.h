#pragma once

// Every build links mimalloc in place of glibc's malloc but the sanitizers' (and the fuzzers'),
// which bring their own allocator.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PELLWORTH_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PELLWORTH_SANITIZER_ALLOCATOR 1
#endif
#endif
