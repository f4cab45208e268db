#include "platform/sdl/heap_policy.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace heartfill::sdl {

void map_large_blocks() {
#if defined(__GLIBC__)
  // Setting it fixes it: glibc then no longer moves it.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(large_block_bytes));
#endif
}

}  // namespace heartfill::sdl
