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

#include <cstdint>

// Pages are supplied ahead on Linux; the browser's memory has no pages to supply.
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#include <unistd.h>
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

bool supply_pages(void* p, std::size_t bytes) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // From the system's headers where they are new enough; the call fails on a system older than
  // the advice (Linux 5.14).
#if defined(MADV_POPULATE_WRITE)
  constexpr int populate_write = MADV_POPULATE_WRITE;
#else
  constexpr int populate_write = 23;
#endif
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t from = (start + page - 1) & ~(page - 1);
  const std::uintptr_t to = (start + bytes) & ~(page - 1);
  return to > from && ::madvise(reinterpret_cast<void*>(from), to - from, populate_write) == 0;
#else
  (void)p;
  (void)bytes;
  return false;
#endif
}

}  // namespace heartfill::sdl
