/*
 * Builds the pictures the renderer draws and manages the memory behind them. Pixels enter through
 * make, which copies, or adopt, which takes ownership, and are brought to ARGB8888 first. With a
 * direct target they then stay as a surface or as shown blocks; without one they become a texture
 * at once and are freed. Tex has no destructor and copying one copies its raw pointers, so release
 * must be called for just one of the copies.
 */
#include "platform/sdl/tex.hpp"

#include <algorithm>
#include <string>

namespace heartfill::sdl {

namespace {

// Keeps only the blocks of t's pixels that show anything, when that saves much.
void keep_shown_blocks(Tex& t) {
  auto blocks = shown_blocks(t.pixels);
  if (!blocks) return;
  SDL_FreeSurface(t.pixels);
  // A Tex holds pixels or tiles, not both: mirrored and texture_of choose their path by which one
  // is set.
  t.pixels = nullptr;
  t.tiles = std::move(*blocks);
}

// A copy of `s` (ARGB8888) mirrored, nullptr without memory.
SDL_Surface* mirrored_pixels(SDL_Surface* s, bool horizontal, bool vertical) {
  SDL_Surface* m = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!m) return nullptr;
  for (int y = 0; y < s->h; ++y) {
    const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                       static_cast<std::ptrdiff_t>(y) * s->pitch);
    // Rows are stepped in bytes with each surface's own pitch, as the two may be padded
    // differently. Flipped vertically at height 10, row 0 lands in row 9.
    auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(m->pixels) +
                                         static_cast<std::ptrdiff_t>(vertical ? s->h - 1 - y : y) *
                                             m->pitch);
    if (horizontal) {
      std::reverse_copy(from, from + s->w, to);
    } else {
      std::copy(from, from + s->w, to);
    }
  }
  return m;
}

}  // namespace

// Only recorded here; an existing texture takes them at the next texture_of.
void set_mods(Tex& t, Uint8 r, Uint8 g, Uint8 b, Uint8 a, SDL_BlendMode blend) {
  t.mod_r = r;
  t.mod_g = g;
  t.mod_b = b;
  t.mod_a = a;
  t.blend = blend;
}

void release(Tex& t) {
  if (t.texture) SDL_DestroyTexture(t.texture);
  if (t.pixels) SDL_FreeSurface(t.pixels);
  free_blocks(t.tiles);
  t.texture = nullptr;
  t.pixels = nullptr;
}

Tex mirrored(const Tex& t, bool horizontal, bool vertical) {
  Tex m;
  m.w = t.w;
  m.h = t.h;
  m.opaque = t.opaque;
  m.solid = t.solid;
  m.solid_colour = t.solid_colour;
  if (t.pixels) {
    m.pixels = mirrored_pixels(t.pixels, horizontal, vertical);
    return m;
  }
  for (const ShownBlock& b : t.tiles) {
    SDL_Surface* p = mirrored_pixels(b.pixels, horizontal, vertical);
    if (!p) {
      // Frees the blocks mirrored so far, so that a picture with parts missing is not returned.
      release(m);
      return Tex{};
    }
    // A block's gap to the right edge becomes its new x: in a picture 100 wide, a block 20 wide at
    // x 10 moves to 70.
    m.tiles.push_back(ShownBlock{horizontal ? t.w - b.x - b.pixels->w : b.x,
                                 vertical ? t.h - b.y - b.pixels->h : b.y, p});
  }
  return m;
}

bool TexMaker::fits(int w, int h) const {
  // Each side is judged alone: a 5000 x 3000 target allows 5000 across and 4096 down.
  const int most_w = direct_ ? std::max(max_texture_side, direct_->w) : max_texture_side;
  const int most_h = direct_ ? std::max(max_texture_side, direct_->h) : max_texture_side;
  return w <= most_w && h <= most_h;
}

Tex TexMaker::make(SDL_Surface* s, const std::optional<PixelLook>& look) {
  // Ours to keep: the pixels in ARGB8888, converted or copied.
  SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? SDL_DuplicateSurface(s)
                          : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) {
    if (log_) log_(std::string("render: cannot copy a picture: ") + SDL_GetError());
    return Tex{};
  }
  // A given look is trusted only for pixels copied unchanged; converted ones are looked at afresh.
  return adopt(argb, s->format->format == SDL_PIXELFORMAT_ARGB8888 ? look : std::nullopt);
}

Tex TexMaker::adopt(SDL_Surface* s, const std::optional<PixelLook>& look) {
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    // make calls adopt again, but with an ARGB8888 surface, so this goes one level deep. The
    // surface is freed even when the conversion fails, since it was handed over.
    Tex t = make(s, std::nullopt);
    SDL_FreeSurface(s);
    return t;
  }
  Tex t;
  t.w = s->w;
  t.h = s->h;
  const PixelLook seen = look ? *look : look_of(s);
  t.opaque = seen.opaque;
  t.solid = seen.solid;
  t.solid_colour = SDL_Color{static_cast<Uint8>((seen.first >> 16) & 255),
                             static_cast<Uint8>((seen.first >> 8) & 255),
                             static_cast<Uint8>(seen.first & 255), 255};
  t.pixels = s;
  // An opaque picture has no clear parts to drop, so the search is skipped.
  if (direct_ && !t.opaque) keep_shown_blocks(t);
  keep_as_drawn(t);
  return t;
}

Tex TexMaker::adopt(Raster r, const std::optional<PixelLook>& look) {
  if (r.surface) return adopt(r.surface, look);
  Tex t;
  if (r.blocks.empty()) return t;
  // Blocks come of a mostly clear raster only.
  t.w = r.w;
  t.h = r.h;
  t.tiles = std::move(r.blocks);
  keep_as_drawn(t);
  return t;
}

void TexMaker::keep_as_drawn(Tex& t) {
  if (direct_) return;
  // Only a texture can be drawn: made now, and the pixels let go of.
  texture_of(t);
  // Let go of even if no texture could be made; t is then not ok().
  SDL_FreeSurface(t.pixels);
  t.pixels = nullptr;
  free_blocks(t.tiles);
}

SDL_Texture* TexMaker::texture_of(Tex& t) {
  if (!t.texture && !t.tiles.empty()) {
    // A texture for a scaled or turned copy: the blocks put together again, the rest clear.
    if (SDL_Surface* whole = join_blocks(t.tiles, t.w, t.h)) {
      t.texture = SDL_CreateTextureFromSurface(renderer_, whole);
      SDL_FreeSurface(whole);
      if (t.texture) SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
    }
  }
  if (!t.texture && t.pixels) {
    t.texture = SDL_CreateTextureFromSurface(renderer_, t.pixels);
    if (t.texture) {
      SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
    } else if (log_) {
      log_(std::string("render: cannot make a texture: ") + SDL_GetError());
    }
  }
  if (t.texture) {
    // Set on every call, since the mods may have changed since the texture was made.
    SDL_SetTextureColorMod(t.texture, t.mod_r, t.mod_g, t.mod_b);
    SDL_SetTextureAlphaMod(t.texture, t.mod_a);
    SDL_SetTextureBlendMode(t.texture, t.blend);
  }
  return t.texture;
}

}  // namespace heartfill::sdl
