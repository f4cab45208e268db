// The rendering surface's memory and its reading. Where a software renderer draws the frames
// (off-screen, and in a window the host writes itself), the surface lies over pixels that are
// kept across sizes that fit in them (allocated for the display's shape too, which is where an
// app fits its surface after the size it starts with), so that a new size reuses memory already
// in use rather than fresh pages; in a window SDL draws, the surface is a target texture.
// Fresh memory costs the frame that first writes to it the system's supplying of every page
// (some 20 ms for the 23 MB of a 4551 x 1280 surface): with threads (host_threads.hpp) the
// pixels beyond the surface that made them are supplied on a thread of their own meanwhile
// (heap_policy.hpp: supply_pages), and
// the next surface over them waits for that to end. The first surface's own pages can be
// supplied the same way while the host starts (make_ready), so that no frame meets them.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <future>
#include <memory>
#include <string>

#include "platform/folder_storage.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/types.hpp"

namespace heartfill::sdl {

class SurfaceMemory {
 public:
  // An ARGB8888 surface of w x h over the kept pixels (more are allocated when they do not fit,
  // with room for `display`'s shape); nullptr when there is no memory for it. The caller frees
  // the surface; the pixels stay here.
  SDL_Surface* surface(int w, int h, Size display);
  // With threads, and before the first surface: the pixels a w x h surface will lie over,
  // allocated now and written on a thread of their own; the next surface() waits for them.
  // Nothing without threads, or once there are pixels.
  void make_ready(int w, int h, Size display);

 private:
  // Fresh pixels for a w x h surface (and the display's shape); false, with none, when there is
  // no memory for them.
  bool allocate(int w, int h, Size display);
  // The pixels from `from` on written on a thread (with threads).
  void supply(std::size_t from);

  std::unique_ptr<Uint32[]> pixels_;
  std::size_t capacity_ = 0;  // in pixels
  // The pages being written on a thread; after pixels_, so that it is waited for before they
  // are freed.
  std::future<void> supplying_;
};

// A copy (ARGB8888, the caller's to free) of the rendering surface as last drawn: `surface` when
// a software renderer draws on it, otherwise the w x h `target` of `renderer`. Nothing, logged
// when reading fails, when there is neither. The copy is made in `into` (taken; freed when
// nothing is returned) when it is an ARGB8888 surface of the drawn size, else in a new one.
SDL_Surface* read_drawn(SDL_Renderer* renderer, SDL_Surface* surface, SDL_Texture* target, int w,
                        int h, const LogSink& log, SDL_Surface* into = nullptr);

// An ARGB8888 surface's pixels.
SurfacePixels surface_pixels_of(SDL_Surface* s);

}  // namespace heartfill::sdl
