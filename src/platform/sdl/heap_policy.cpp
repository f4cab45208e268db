#include "platform/sdl/heap_policy.hpp"

// glibc's allocator tuning applies only where glibc's allocator serves the program: under the
// address sanitizer its own allocator does, glibc's arenas are never set up, and the first
// malloc_trim sets them up unlocked, so two threads trimming at once read a half-made arena list
// (seen as a crash in the sanitizer build's tests).
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define HEARTFILL_GLIBC_ALLOCATOR 1
#elif defined(__GLIBC__) && defined(__has_feature)
#if !__has_feature(address_sanitizer)
#define HEARTFILL_GLIBC_ALLOCATOR 1
#endif
#endif

#if defined(HEARTFILL_GLIBC_ALLOCATOR)
#include <malloc.h>
#endif

namespace heartfill::sdl {

void map_large_blocks() {
#if defined(HEARTFILL_GLIBC_ALLOCATOR)
  // Setting it fixes it: glibc then no longer moves it.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(large_block_bytes));
#endif
}

void give_back_free_memory() {
#if defined(HEARTFILL_GLIBC_ALLOCATOR)
  malloc_trim(0);
#endif
}

}  // namespace heartfill::sdl
