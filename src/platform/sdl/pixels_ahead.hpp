// A surface's worth of pixels (ARGB8888) made ready off the frame loop. Fresh memory costs the
// first frame that writes to it the system's supplying of every page (some 5 ms for the 11 MB
// of a 2276 x 1280 surface); here a thread of its own touches each page first, so that the frame
// asking for the pixels draws on without them and takes them once they are there. Without
// threads (host_threads.hpp) each call makes the next band of them (band_bytes, a frame's
// share), so that no one frame pays for them all. Internal to the SDL host's renderer.
//
// Contract: called from the frame loop only; the thread touches nothing but the memory it is
// given. Freeing (release(), the destructor) waits for a preparation under way.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <future>
#include <memory>

namespace heartfill::sdl {

class PixelsAhead {
 public:
  PixelsAhead() = default;
  ~PixelsAhead();
  PixelsAhead(const PixelsAhead&) = delete;
  PixelsAhead& operator=(const PixelsAhead&) = delete;

  // A w x h surface over the pixels once they are ready (when `wait`, waiting for those under
  // way, or without threads making all that remain), nullptr until then; the first call for a
  // size lets go of any other and starts making these ready, and unless it waits gives nullptr
  // even if they are ready at once. nullptr for good when there is no memory for them. The
  // surface stays this object's.
  SDL_Surface* surface(int w, int h, bool wait);
  // Lets go of the pixels and the surface over them.
  void release();

 private:
  using Pixels = std::unique_ptr<std::uint32_t[]>;
  static Pixels touched(std::size_t count);
  // Without threads: touches the next band of pixels_ (all that remain when `all`); true once
  // every one is touched.
  bool touch_band(bool all);

  int w_ = 0, h_ = 0;
  bool failed_ = false;
  Pixels pixels_;
  // Without threads: how many of pixels_ are touched, of count_.
  std::size_t touched_ = 0, count_ = 0;
  std::future<Pixels> coming_;
  SDL_Surface* surface_ = nullptr;
};

}  // namespace heartfill::sdl
