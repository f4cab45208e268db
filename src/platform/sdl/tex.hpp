// A picture the renderer copies from (Tex), and its making from pixels (TexMaker). Internal to
// the SDL host's renderer.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/folder_storage.hpp"
#include "platform/sdl/art_rasters.hpp"

namespace heartfill::sdl {

// The largest side of a texture the renderer makes.
inline constexpr int max_texture_side = 4096;

// A picture to copy from: an SDL texture, or (a software renderer drawing on our surface) the
// pixels themselves, which are blitted straight onto the surface where a copy is at their own
// size, or stretched from them (Painter), so that no texture holds a second copy of them and
// none is made at first sight; a texture of them is made when a copy first needs one (turned,
// mirrored, or scaled from blocks). Copies take the colour, alpha and blending last set with
// set_mods. A large picture that is mostly clear (the backdrop's scattered decoration) keeps
// only its blocks that show anything.
struct Tex {
  SDL_Texture* texture = nullptr;
  SDL_Surface* pixels = nullptr;  // ARGB8888, owned
  std::vector<ShownBlock> tiles;  // instead of pixels: the blocks that show anything, owned
  Uint8 mod_r = 255, mod_g = 255, mod_b = 255, mod_a = 255;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  bool ok() const { return texture || pixels || !tiles.empty(); }
  int w = 0, h = 0;
  bool opaque = false;
  bool solid = false;  // every pixel the same opaque colour
  SDL_Color solid_colour{255, 255, 255, 255};
  std::uint64_t last_used = 0;
  bool pinned = false;   // the plain size of a sprite frame: kept
  float cx = 0, cy = 0;  // a turned texture: where the turning centre lies in it
  std::uint64_t bytes() const { return 4ull * static_cast<std::uint64_t>(w) * h; }
  // What it holds: its pixels (or blocks, counted whole) and its texture, each a copy.
  std::uint64_t held_bytes() const {
    return bytes() * ((pixels || !tiles.empty() ? 1u : 0u) + (texture ? 1u : 0u));
  }
};

void set_mods(Tex& t, Uint8 r, Uint8 g, Uint8 b, Uint8 a, SDL_BlendMode blend);
// A picture held as pixels (or its shown blocks) mirrored, what it shows unchanged; not ok()
// for one held as a texture alone, or when memory runs out.
Tex mirrored(const Tex& t, bool horizontal, bool vertical);
// Frees what t holds; t is then not ok().
void release(Tex& t);

class TexMaker {
 public:
  TexMaker(SDL_Renderer* renderer, LogSink log) : renderer_(renderer), log_(std::move(log)) {}

  // The surface the renderer draws on, when it is a software renderer on an ARGB8888 surface
  // of ours: pictures then keep their pixels, and blended fills are done on them directly.
  void set_direct_target(SDL_Surface* surface) { direct_ = surface; }
  SDL_Surface* direct_target() const { return direct_; }
  // Whether a picture of w x h may be kept: a texture's sides are bound by max_texture_side.
  // Drawing from pixels, a copy is a blit that no texture's limit binds, and a picture as wide
  // or as tall as the surface is kept too (art over the whole of a surface over 4096 px a
  // side), so that it is copied at its own size as on smaller surfaces, not stretched from a
  // smaller picture: a stretched copy cannot be drawn again in part.
  bool fits(int w, int h) const;
  SDL_Renderer* renderer() const { return renderer_; }
  const LogSink& log() const { return log_; }

  // A picture of a copy of the surface's pixels, with what they show (looked at unless `look`
  // is given); the caller keeps the surface.
  Tex make(SDL_Surface* s, const std::optional<PixelLook>& look = std::nullopt);
  // The same from a surface it takes: kept as the pixels to copy from where the renderer draws
  // on our surface, otherwise made a texture of and freed.
  Tex adopt(SDL_Surface* s, const std::optional<PixelLook>& look = std::nullopt);
  // The same from a frame's raster, whole or as its shown blocks.
  Tex adopt(Raster r, const std::optional<PixelLook>& look);
  // The texture of t, made from its pixels if it has none yet, with t's mods.
  SDL_Texture* texture_of(Tex& t);

 private:
  // Where the renderer cannot draw from pixels, t's texture is made and its pixels let go of.
  void keep_as_drawn(Tex& t);

  SDL_Renderer* renderer_;
  LogSink log_;
  SDL_Surface* direct_ = nullptr;
};

}  // namespace heartfill::sdl
