#include "platform/sdl/surface_memory.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <system_error>

#include "platform/sdl/heap_policy.hpp"
#include "platform/sdl/host_threads.hpp"

namespace heartfill::sdl {

namespace {

// The pixels kept for a w x h surface: room for the display's shape at this width and at this
// height too, where that fits a surface.
std::size_t capacity_for(int w, int h, Size display) {
  std::size_t capacity = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  if (display.w > 0 && display.h > 0) {
    const double tall = std::ceil(w * display.h / display.w);
    const double wide = std::ceil(h * display.w / display.h);
    if (tall <= max_surface_side) capacity = std::max(capacity, static_cast<std::size_t>(w * tall));
    if (wide <= max_surface_side) capacity = std::max(capacity, static_cast<std::size_t>(wide * h));
  }
  return capacity;
}

}  // namespace

bool SurfaceMemory::allocate(int w, int h, Size display) {
  pixels_.reset();
  const std::size_t capacity = capacity_for(w, h, display);
  pixels_.reset(new (std::nothrow) Uint32[capacity]);
  capacity_ = pixels_ ? capacity : 0;
  return pixels_ != nullptr;
}

void SurfaceMemory::supply(std::size_t from) {
  if (!host_threads || from >= capacity_) return;
  Uint32* rest = pixels_.get() + from;
  const std::size_t bytes = (capacity_ - from) * sizeof(Uint32);
  try {
    // Supplied in one call, then written over pages already there (what the allocator hands
    // out need not read as zeros).
    supplying_ = std::async(std::launch::async, [rest, bytes] {
      supply_pages(rest, bytes);
      std::memset(rest, 0, bytes);
    });
  } catch (const std::system_error&) {
    // No thread to be had: the frames that first draw on them are supplied them.
  }
}

void SurfaceMemory::make_ready(int w, int h, Size display) {
  if (!host_threads || pixels_ || w <= 0 || h <= 0) return;
  if (allocate(w, h, display)) supply(0);
}

SDL_Surface* SurfaceMemory::surface(int w, int h, Size display) {
  const std::size_t need = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  // Every surface over these pixels may lie over those being written.
  if (supplying_.valid()) supplying_.get();
  if (need > capacity_) {
    // The surface returned lies over the first `need` pixels only; the rest are the
    // supplying thread's until the next call.
    if (allocate(w, h, display)) supply(need);
  }
  if (!pixels_) return nullptr;
  return SDL_CreateRGBSurfaceWithFormatFrom(pixels_.get(), w, h, 32, 4 * w,
                                            SDL_PIXELFORMAT_ARGB8888);
}

SDL_Surface* read_drawn(SDL_Renderer* renderer, SDL_Surface* surface, SDL_Texture* target, int w,
                        int h, const LogSink& log, SDL_Surface* into) {
  if (surface) {
    w = surface->w;
    h = surface->h;
  }
  if (into && (into->w != w || into->h != h || into->format->format != SDL_PIXELFORMAT_ARGB8888)) {
    SDL_FreeSurface(into);
    into = nullptr;
  }
  if (surface) {
    SDL_RenderFlush(renderer);
    if (!into || surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
      if (into) SDL_FreeSurface(into);
      return SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    }
    SDL_LockSurface(surface);
    const std::size_t row_bytes = static_cast<std::size_t>(w) * sizeof(Uint32);
    for (int y = 0; y < h; ++y)
      std::memcpy(static_cast<Uint8*>(into->pixels) + static_cast<std::ptrdiff_t>(y) * into->pitch,
                  static_cast<const Uint8*>(surface->pixels) +
                      static_cast<std::ptrdiff_t>(y) * surface->pitch,
                  row_bytes);
    SDL_UnlockSurface(surface);
    return into;
  }
  if (!target) {
    if (into) SDL_FreeSurface(into);
    return nullptr;
  }
  SDL_Surface* s =
      into ? into : SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  SDL_SetRenderTarget(renderer, target);
  const int rc =
      SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch);
  SDL_SetRenderTarget(renderer, nullptr);
  if (rc != 0) {
    if (log) log(std::string("screenshot: cannot read the pixels: ") + SDL_GetError());
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

SurfacePixels surface_pixels_of(SDL_Surface* s) {
  SurfacePixels p;
  p.width = s->w;
  p.height = s->h;
  p.argb.resize(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h));
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * s->pitch);
    std::copy(row, row + s->w, p.argb.begin() + static_cast<std::ptrdiff_t>(y) * s->w);
  }
  SDL_UnlockSurface(s);
  return p;
}

}  // namespace heartfill::sdl
