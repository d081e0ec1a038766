/*
 * Replaces malloc, calloc and realloc for the whole process with versions that either return null
 * or pass the call on to glibc. A shared switch and countdown decide which, and the call that
 * fails turns the switch off again.
 */
#include "tests/base/failing_alloc.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KALMIO_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KALMIO_OWN_ALLOCATOR 1
#endif
#endif

namespace {
std::atomic<bool> armed{false};
std::atomic<int> allowed{0};
}  // namespace

#ifdef KALMIO_OWN_ALLOCATOR
bool alloc_failure_available() { return false; }
#else
bool alloc_failure_available() { return true; }

namespace {
bool should_fail() {
  if (!armed.load()) return false;
  // With skip 2 the old values are 2, 1 and 0: two calls pass, the third fails.
  if (allowed.fetch_sub(1) > 0) return false;
  armed.store(false);
  errno = ENOMEM;
  return true;
}
}  // namespace

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);

void *malloc(size_t size) { return should_fail() ? nullptr : __libc_malloc(size); }
void *calloc(size_t count, size_t size) { return should_fail() ? nullptr : __libc_calloc(count, size); }
void *realloc(void *block, size_t size) { return should_fail() ? nullptr : __libc_realloc(block, size); }
}
#endif

void alloc_fail_once(int skip) {
  // The count goes in before the switch, so no allocation meets the switch on with an old count.
  allowed.store(skip);
  armed.store(true);
}

void alloc_restore() { armed.store(false); }
