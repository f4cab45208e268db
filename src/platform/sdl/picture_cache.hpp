// The run-time pictures (a downloaded advert's): each as it came, and a copy of it at the size
// it is drawn at once that size is steady, so that a picture shown scaled (the house advert,
// fitted to the screen) is copied at its own size, which an area's edge cuts exactly, rather
// than stretched again on every frame that draws any part of it. The copy is stretched from the
// picture the way SDL stretches a texture drawn whole (bilinearly, over the whole destination),
// so the two give the same pixels. One copy a picture: another steady size replaces it.
// Copies are made only where the renderer draws from pixels (a texture keeps no pixels to
// stretch). Internal to the SDL host's renderer.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <unordered_map>

#include "platform/element.hpp"
#include "platform/sdl/tex.hpp"

namespace heartfill::sdl {

class PictureCache {
 public:
  // `frame` is the renderer's frame count.
  PictureCache(TexMaker& maker, const std::uint64_t& frame) : maker_(maker), frame_(frame) {}
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // Takes the surface's pixels (the caller keeps the surface, which it must not write to
  // while the picture is set: an ARGB8888 one is shared); false when they cannot be kept.
  bool set(SpriteId id, SDL_Surface* surface);
  void free(SpriteId id);
  // Whether any picture is set.
  bool held() const { return !pictures_.empty(); }
  // The picture as it came; nullptr when there is none.
  Tex* own(SpriteId id);
  // Whether it is drawn at w x h from a picture of that size (its own, or the copy made).
  bool sized(SpriteId id, int w, int h) const;
  // The picture to draw at w x h: the copy of that size, made now when the size has been asked
  // for in steady_frames frames running; otherwise the picture as it came, to be stretched.
  Tex* at(SpriteId id, int w, int h);

  static constexpr int steady_frames = 3;

 private:
  struct Entry {
    Tex own;
    Tex copy;  // at copy.w x copy.h, when made
    int asked_w = 0, asked_h = 0;
    std::uint64_t asked_last = 0;
    int run = 0;  // frames running in which asked_w x asked_h was asked for
  };

  TexMaker& maker_;
  const std::uint64_t& frame_;
  std::unordered_map<SpriteId, Entry> pictures_;
};

}  // namespace heartfill::sdl
