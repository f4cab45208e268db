#include "platform/sdl/pixels_ahead.hpp"

#include <chrono>
#include <cstring>
#include <new>
#include <system_error>

#include "platform/sdl/host_threads.hpp"

namespace heartfill::sdl {

PixelsAhead::~PixelsAhead() {
  release();
}

PixelsAhead::Pixels PixelsAhead::touched(std::size_t count) {
  // Left unset by new, then written whole: every page is supplied here.
  Pixels p(new (std::nothrow) std::uint32_t[count]);
  if (p) std::memset(p.get(), 0, count * sizeof(std::uint32_t));
  return p;
}

SDL_Surface* PixelsAhead::surface(int w, int h, bool wait) {
  if (w <= 0 || h <= 0) return nullptr;
  if (w != w_ || h != h_) {
    release();
    w_ = w;
    h_ = h;
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if constexpr (host_threads) {
      try {
        coming_ = std::async(std::launch::async, touched, count);
      } catch (const std::system_error&) {
        pixels_ = touched(count);  // no thread to be had: made here
      }
    } else {
      pixels_ = touched(count);
    }
  }
  if (coming_.valid()) {
    if (!wait && coming_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
      return nullptr;
    pixels_ = coming_.get();
  }
  if (!surface_ && !failed_) {
    if (pixels_)
      surface_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.get(), w, h, 32, 4 * w,
                                                    SDL_PIXELFORMAT_ARGB8888);
    failed_ = !surface_;
  }
  return surface_;
}

void PixelsAhead::release() {
  if (coming_.valid()) coming_.wait();
  coming_ = {};
  SDL_FreeSurface(surface_);
  surface_ = nullptr;
  pixels_.reset();
  w_ = h_ = 0;
  failed_ = false;
}

}  // namespace heartfill::sdl
