// The texture cache of the sprite frames: one picture per frame at the size it has on the
// surface, rastered from its SVG (its labels, from the manifest, composed in) in one raster;
// what the first raster of each frame showed (opaque, one solid colour), so that a solid frame is
// a fill at any size from then on; and a texture at the drawn size for a sprite drawn unrotated
// at another scale for a few frames running (the backdrop stretched over the visible bounds),
// at most one new one a frame. Internal to the SDL host's renderer.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/sdl/art_rasters.hpp"
#include "platform/sdl/painter.hpp"
#include "platform/sdl/sdl_fonts.hpp"
#include "platform/sdl/tex.hpp"
#include "platform/sprites.hpp"

namespace heartfill::sdl {

class ArtCache {
 public:
  // `map` and `frame` are the renderer's (layout units to pixels, its frame count); the art's
  // rasters come from `rasters`; `rasterised` counts the frames rastered.
  ArtCache(TexMaker& maker, ArtRasters& rasters, SdlFonts& fonts, const Mapping& map,
           const std::uint64_t& frame, std::uint64_t& rasterised)
      : maker_(maker),
        rasters_(rasters),
        fonts_(fonts),
        map_(map),
        frame_(frame),
        rasterised_(rasterised) {}
  ~ArtCache();
  ArtCache(const ArtCache&) = delete;
  ArtCache& operator=(const ArtCache&) = delete;

  void set_sprites(const SpriteTable* sprites) { sprites_ = sprites; }
  const SpriteTable* sprites() const { return sprites_; }

  // What the first raster of a sprite frame showed.
  struct Look {
    bool opaque = false;
    bool solid = false;
    SDL_Color colour{255, 255, 255, 255};
    std::uint64_t since = 0;  // the frame it was learned in
  };
  // Nothing until the frame has been rastered once.
  const Look* look(SpriteId spr, int frame) const;
  // A sprite's size in pixels at its plain scale.
  struct PlainSize {
    int w = 1, h = 1;
  };
  PlainSize plain_size(const SpriteInfo& info) const;
  // The texture of that frame at w x h pixels, made or tried already (an entry that is not ok()
  // could not be made); nothing when never asked for.
  const Tex* find(SpriteId spr, int frame, int w, int h) const;
  // The key of a frame at a size, which the turned textures of it share.
  static std::uint64_t key(SpriteId spr, int frame, int w, int h);

  // The frame at w x h, made when first asked for; `pinned` keeps it (the plain size).
  Tex* frame_texture(SpriteId spr, int frame, int w, int h, bool pinned);
  // The texture to draw the frame from at vw x vh: the plain one, or one of that size once the
  // size is steady (art first drawn stretched up is rastered at that size at once).
  Tex* sprite_texture(SpriteId spr, int frame, const SpriteInfo& info, int vw, int vh);
  // The frame's raster with its label composed in; `look` is what the raster shows unless the
  // label changed it (then unknown).
  Raster frame_raster(const SpriteInfo& info, int frame, int w, int h,
                      std::optional<PixelLook>* look = nullptr);

  // `upright` (the frame at its size, as frame_texture or sprite_texture gave it) mirrored by
  // `flip` (SDL_FLIP_HORIZONTAL, SDL_FLIP_VERTICAL or both), made once where the renderer draws
  // from pixels (the backdrop's decoration, every other column mirrored); nothing otherwise.
  Tex* mirrored(SpriteId spr, int frame, const Tex& upright, int flip);

  // Spends up to `seconds` making the pictures of labelled frames (a key face with its letter)
  // whose rasters the pool made ahead and no frame has drawn yet, at their plain size: composing
  // a label is the costly part of a frame first showing it (the keyboard's opening shows 26),
  // so it is done in frames with time to spare. Does nothing in the renderer's first frames
  // (see settled_frames) and once all are made.
  void prepare_ahead(double seconds);
  // Releases what is unused for more than `unused` frames, and scaled variants over the cap.
  void sweep(std::uint64_t unused);

 private:
  // Draws the frame's label (the manifest's labels=) into its rastered face.
  void compose_label(SDL_Surface* face, const SpriteInfo& info, int frame);

  // A run of frames in which a size was asked for.
  struct Asked {
    std::uint64_t last = 0;
    int run = 0;
  };

  TexMaker& maker_;
  ArtRasters& rasters_;
  SdlFonts& fonts_;
  const Mapping& map_;
  const std::uint64_t& frame_;
  std::uint64_t& rasterised_;
  const SpriteTable* sprites_ = nullptr;
  // Textures by key(); an entry without a texture records a size that could not be made.
  std::unordered_map<std::uint64_t, Tex> art_;
  std::unordered_map<std::uint64_t, Asked> asked_;
  std::map<std::pair<std::uint64_t, int>, Tex> mirrored_;  // by (key(), flip)
  std::unordered_map<std::uint32_t, Look> looks_;          // by (sprite, frame)
  std::uint64_t rastered_in_frame_ = 0;                    // the frame of the last variant rastered
  // prepare_ahead's place in the sprite table: the next sprite and frame to look at.
  std::size_t ahead_sprite_ = 0;
  int ahead_frame_ = 0;
  std::uint64_t ahead_asked_ = 0;  // frames shown since the renderer was made
};

}  // namespace heartfill::sdl
