#include "platform/sdl/pixels_ahead.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <system_error>

#include "platform/sdl/host_threads.hpp"

namespace heartfill::sdl {

namespace {

// Without threads, the pixels one call touches: the 4.5 MB of a phone's screen in five frames.
constexpr std::size_t band_bytes = std::size_t{1} << 20;

}  // namespace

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
  // The call that starts a thread on the pixels never takes them, however soon they are ready:
  // which frame first draws on them does not hang on the thread's timing.
  bool started = false;
  if (w != w_ || h != h_) {
    release();
    w_ = w;
    h_ = h;
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if constexpr (host_threads) {
      try {
        coming_ = std::async(std::launch::async, touched, count);
        started = true;
      } catch (const std::system_error&) {
        pixels_ = touched(count);  // no thread to be had: made here
      }
    } else {
      // Left unset by new; touch_band() writes a band of it a call.
      pixels_.reset(new (std::nothrow) std::uint32_t[count]);
      count_ = pixels_ ? count : 0;
      touched_ = 0;
    }
  }
  if constexpr (!host_threads) {
    if (pixels_ && !touch_band(wait)) return nullptr;
  }
  if (coming_.valid()) {
    if (!wait &&
        (started || coming_.wait_for(std::chrono::seconds(0)) != std::future_status::ready))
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

bool PixelsAhead::touch_band(bool all) {
  const std::size_t band =
      all ? count_ - touched_ : std::min(count_ - touched_, band_bytes / sizeof(std::uint32_t));
  std::memset(pixels_.get() + touched_, 0, band * sizeof(std::uint32_t));
  touched_ += band;
  return touched_ == count_;
}

void PixelsAhead::release() {
  if (coming_.valid()) coming_.wait();
  coming_ = {};
  SDL_FreeSurface(surface_);
  surface_ = nullptr;
  pixels_.reset();
  w_ = h_ = 0;
  touched_ = count_ = 0;
  failed_ = false;
}

}  // namespace heartfill::sdl
