#include "platform/sdl/picture_cache.hpp"

#include <optional>

namespace heartfill::sdl {

PictureCache::~PictureCache() {
  for (auto& [id, e] : pictures_) {
    release(e.own);
    release(e.copy);
  }
}

bool PictureCache::set(SpriteId id, SDL_Surface* surface) {
  free(id);
  // Pixels in the renderer's format are shared, not copied (a megabyte or more, its pages
  // supplied in the step the picture arrives): the renderer only reads them, and the surface
  // goes when the last of its holders lets it go.
  Tex t;
  if (surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
    ++surface->refcount;
    t = maker_.adopt(surface);
  } else {
    t = maker_.make(surface);
  }
  if (!t.ok()) return false;
  t.pinned = true;
  pictures_[id].own = t;
  return true;
}

void PictureCache::free(SpriteId id) {
  if (auto it = pictures_.find(id); it != pictures_.end()) {
    release(it->second.own);
    release(it->second.copy);
    pictures_.erase(it);
  }
}

Tex* PictureCache::own(SpriteId id) {
  auto it = pictures_.find(id);
  return it == pictures_.end() ? nullptr : &it->second.own;
}

bool PictureCache::sized(SpriteId id, int w, int h) const {
  auto it = pictures_.find(id);
  if (it == pictures_.end()) return false;
  const Entry& e = it->second;
  return (e.own.w == w && e.own.h == h) || (e.copy.ok() && e.copy.w == w && e.copy.h == h);
}

Tex* PictureCache::at(SpriteId id, int w, int h) {
  auto it = pictures_.find(id);
  if (it == pictures_.end()) return nullptr;
  Entry& e = it->second;
  if ((e.own.w == w && e.own.h == h) || w <= 0 || h <= 0) return &e.own;
  if (e.copy.ok() && e.copy.w == w && e.copy.h == h) return &e.copy;
  const bool same = e.asked_w == w && e.asked_h == h;
  e.run = same && e.asked_last + 1 == frame_ ? e.run + 1 : 1;
  e.asked_w = w;
  e.asked_h = h;
  e.asked_last = frame_;
  if (e.run < steady_frames || !maker_.fits(w, h)) return &e.own;
  // Stretched from the whole picture: its pixels, or its shown blocks put together again.
  SDL_Surface* from = e.own.pixels;
  SDL_Surface* joined = nullptr;
  if (!from && !e.own.tiles.empty()) from = joined = join_blocks(e.own.tiles, e.own.w, e.own.h);
  if (!from) return &e.own;
  SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (copy && SDL_SoftStretchLinear(from, nullptr, copy, nullptr) != 0) {
    SDL_FreeSurface(copy);
    copy = nullptr;
  }
  SDL_FreeSurface(joined);
  if (!copy) return &e.own;
  release(e.copy);
  // Stretched, an opaque picture of more than one colour stays so; any other is looked at.
  std::optional<PixelLook> look;
  if (e.own.opaque && !e.own.solid) look = PixelLook{true, false, 0};
  e.copy = maker_.adopt(copy, look);
  e.copy.pinned = true;
  return e.copy.ok() ? &e.copy : &e.own;
}

}  // namespace heartfill::sdl
