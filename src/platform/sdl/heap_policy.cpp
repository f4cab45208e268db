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
#include <cstdlib>

// Huge pages are advised on Linux (where they are given as advised, or always); the browser's
// memory has no pages to advise.
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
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

void prefer_huge_pages(void* p, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t from = (start + huge_page_bytes - 1) & ~(huge_page_bytes - 1);
  const std::uintptr_t to = (start + bytes) & ~(huge_page_bytes - 1);
  // Advice only: memory the system will not give in huge pages keeps its small ones.
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

void* large_pixels(std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  if (bytes >= huge_page_bytes) {
    // aligned_alloc wants a whole number of alignments; the last, partial huge page is never
    // advised, so rounding up costs no memory that is written.
    const std::size_t rounded = (bytes + huge_page_bytes - 1) / huge_page_bytes * huge_page_bytes;
    void* p = std::aligned_alloc(huge_page_bytes, rounded);
    if (p) prefer_huge_pages(p, bytes);
    return p;
  }
#endif
  // Where no huge pages are advised (the browser's memory is one block that only grows), an
  // alignment would only hold memory.
  return std::malloc(bytes);
}

}  // namespace heartfill::sdl
