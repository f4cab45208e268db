// How the C library's allocator serves the host's large blocks. Internal to the SDL host.
#pragma once

#include <cstddef>

namespace heartfill::sdl {

// The size from which a block is mapped on its own.
inline constexpr std::size_t large_block_bytes = 256 * 1024;

// Blocks of large_block_bytes and more (the rendering surface's pixels, the art's rasters,
// rendered lines of text, pictures) are mapped on their own and given back whole when freed.
// glibc's own threshold moves up to the size of each such block freed, and from then on they
// come from the heap arenas, where freed pictures of other sizes leave holes that stay
// resident: a process that starts the app again and again (the monkey's runs) grew by about
// 0.05 MB a start, to some 55 MB. Process-wide, the same for every host, so setting it again
// changes nothing; nothing is done where the allocator is not glibc's.
void map_large_blocks();

// The allocator's free memory (a worker thread's arena left behind a burst of work) goes back to
// the system. Safe from any thread; nothing is done where the allocator is not glibc's.
void give_back_free_memory();

// Fresh memory is supplied by the system a page at a time as it is first written: a fault for
// every 4 KiB, some 2.5 ms for the 4.5 MB of a phone-sized surface's pixels. Asked for in one
// call, the same pages cost about a quarter less. (Huge pages cost far less where they are at
// hand, but a virtual machine that gives its free memory back to its host takes up to several
// milliseconds to get each one back, in a frame that then waits for it.)
// Supplies the whole pages within [p, p + bytes) now, as the first write to them would; false,
// with nothing done, where the system cannot (the caller's writes are then supplied them).
bool supply_pages(void* p, std::size_t bytes);

}  // namespace heartfill::sdl
