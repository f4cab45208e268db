// Whether the SDL host starts threads of its own (HEARTFILL_THREADS, set by the build). A
// browser page served without cross-origin isolation has no shared memory and so no threads:
// there the work the desktop does on its threads (art rasters, picture decoding, settings
// writes) is done on the frame loop, a piece a frame, within what a frame has to spare.
#pragma once

namespace heartfill::sdl {

#ifndef HEARTFILL_THREADS
#define HEARTFILL_THREADS 1
#endif
inline constexpr bool host_threads = HEARTFILL_THREADS != 0;

}  // namespace heartfill::sdl
