#include "platform/sdl/painter.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace heartfill::sdl {

double whole(double v) {
  return std::floor(v + 0.5);
}

bool unrotated(double angle) {
  return std::fmod(angle, 360.0) == 0;
}

Uint8 alpha_byte(double a) {
  return static_cast<Uint8>(std::lround(std::clamp(a, 0.0, 1.0) * 255));
}

SDL_FRect pixel_rect(double x0, double y0, double x1, double y1) {
  const double l = whole(std::min(x0, x1));
  const double t = whole(std::min(y0, y1));
  const double r = whole(std::max(x0, x1));
  const double b = whole(std::max(y0, y1));
  return SDL_FRect{static_cast<float>(l), static_cast<float>(t), static_cast<float>(r - l),
                   static_cast<float>(b - t)};
}

SDL_FRect copy_rect(double left, double top, double dw, double dh, int tw, int th) {
  if (std::abs(dw - tw) <= 0.5 && std::abs(dh - th) <= 0.5)
    return SDL_FRect{static_cast<float>(whole(left)), static_cast<float>(whole(top)),
                     static_cast<float>(tw), static_cast<float>(th)};
  return pixel_rect(left, top, left + dw, top + dh);
}

void Painter::fill(const SDL_FRect& dst, SDL_Color c, const SDL_Surface* beneath) {
  SDL_Surface* direct = maker_.direct_target();
  const SDL_Surface* from =
      direct && beneath && beneath->w == direct->w && beneath->h == direct->h ? beneath : direct;
  blend_fill(dst, c, from, nullptr);
}

void Painter::fill_keeping(const SDL_FRect& dst, SDL_Color c, SDL_Surface* keep) {
  SDL_Surface* direct = maker_.direct_target();
  const bool fits = direct && keep && keep->w == direct->w && keep->h == direct->h;
  blend_fill(dst, c, direct, fits ? keep : nullptr);
}

void Painter::blend_fill(const SDL_FRect& dst, SDL_Color c, const SDL_Surface* from,
                         SDL_Surface* keep) {
  if (c.a == 0 || dst.w <= 0 || dst.h <= 0) return;
  SDL_Renderer* renderer = maker_.renderer();
  SDL_Surface* direct = maker_.direct_target();
  if (c.a == 255 || !direct) {
    SDL_SetRenderDrawBlendMode(renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer, &dst);
    return;
  }
  // A blended fill straight on the surface's pixels: the software renderer blends a filled
  // rectangle one pixel at a time, which makes a dimmed screen cost many copies of it. Same
  // formula as SDL's blend mode: rgb = src * a + dst * (1 - a), alpha = a + dst alpha * (1 - a).
  SDL_Rect r{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
             static_cast<int>(dst.h)};
  SDL_Rect bounds{0, 0, direct->w, direct->h};
  SDL_Rect area;
  if (!SDL_IntersectRect(&r, &clip, &area) || !SDL_IntersectRect(&area, &bounds, &area)) return;
  SDL_RenderFlush(renderer);
  // Each channel's blend is (dst * (256 - a) + src * a) >> 8, with the alpha taken to 0..256,
  // which stays within 16 bits and is within one step of the exact blend. Eight pixels at a
  // time as 16-bit lanes of two bytes each (the compiler's vector types), the lanes' low bytes
  // blended apart from their high ones, so that nothing is widened; the last few pixels one by
  // one with the same sums.
  using u16x8 = std::uint16_t __attribute__((vector_size(16)));
  const std::uint16_t a = static_cast<std::uint16_t>(c.a + (c.a >> 7));
  const std::uint16_t ia = static_cast<std::uint16_t>(256 - a);
  // ARGB8888 in memory on a little-endian machine: blue, green, red, alpha.
  const bool little = SDL_BYTEORDER == SDL_LIL_ENDIAN;
  const std::uint16_t s[4] = {static_cast<std::uint16_t>((little ? c.b : 255) * a),
                              static_cast<std::uint16_t>((little ? c.g : c.r) * a),
                              static_cast<std::uint16_t>((little ? c.r : c.g) * a),
                              static_cast<std::uint16_t>((little ? 255 : c.b) * a)};
  // A lane's low byte is the first of its two in memory on a little-endian machine.
  const int low = little ? 0 : 1;
  u16x8 low_src, high_src, inv;
  for (int k = 0; k < 8; ++k) {
    low_src[k] = s[k % 2 * 2 + low];
    high_src[k] = s[k % 2 * 2 + 1 - low];
    inv[k] = ia;
  }
  auto blend = [&](u16x8 v) {
    return (((v & 0xFF) * inv + low_src) >> 8) | (((v >> 8) * inv + high_src) & 0xFF00);
  };
  const int width = area.w;
  auto row_of = [](const SDL_Surface* on, int x, int y) {
    return static_cast<std::uint8_t*>(on->pixels) + static_cast<std::ptrdiff_t>(y) * on->pitch +
           4 * x;
  };
  // The rows with and without a copy kept: the test stays out of the pixels' loop.
  auto rows = [&](auto keeping) {
    for (int y = area.y; y < area.y + area.h; ++y) {
      std::uint8_t* q = row_of(direct, area.x, y);
      const std::uint8_t* p = row_of(from, area.x, y);
      std::uint8_t* kept = decltype(keeping)::value ? row_of(keep, area.x, y) : nullptr;
      int x = 0;
      for (; x + 8 <= width; x += 8, q += 32, p += 32) {
        u16x8 v0, v1;
        std::memcpy(&v0, p, sizeof v0);
        std::memcpy(&v1, p + 16, sizeof v1);
        if constexpr (decltype(keeping)::value) {
          std::memcpy(kept, &v0, sizeof v0);
          std::memcpy(kept + 16, &v1, sizeof v1);
          kept += 32;
        }
        v0 = blend(v0);
        v1 = blend(v1);
        std::memcpy(q, &v0, sizeof v0);
        std::memcpy(q + 16, &v1, sizeof v1);
      }
      for (; x < width; ++x, q += 4, p += 4) {
        if constexpr (decltype(keeping)::value) {
          std::memcpy(kept, p, 4);
          kept += 4;
        }
        for (int k = 0; k < 4; ++k) q[k] = static_cast<std::uint8_t>((p[k] * ia + s[k]) >> 8);
      }
    }
  };
  SDL_LockSurface(direct);
  if (keep) {
    SDL_LockSurface(keep);
    rows(std::true_type{});
    SDL_UnlockSurface(keep);
  } else {
    rows(std::false_type{});
  }
  SDL_UnlockSurface(direct);
}

void Painter::copy(Tex& t, const SDL_Rect* src, const SDL_FRect& dst) {
  SDL_Rect from = src ? *src : SDL_Rect{0, 0, t.w, t.h};
  SDL_Renderer* renderer = maker_.renderer();
  SDL_Surface* direct = maker_.direct_target();
  const double l = std::max<double>(dst.x, clip.x);
  const double tp = std::max<double>(dst.y, clip.y);
  const double r = std::min<double>(dst.x + dst.w, clip.x + clip.w);
  const double b = std::min<double>(dst.y + dst.h, clip.y + clip.h);
  if (r <= l || b <= tp || dst.w <= 0 || dst.h <= 0 || from.w <= 0 || from.h <= 0) return;
  const bool own_size = dst.w == from.w && dst.h == from.h;
  if (!own_size) ++scaled_copies_;
  if (own_size && (t.pixels || !t.tiles.empty()) && dst.x == std::floor(dst.x) &&
      dst.y == std::floor(dst.y)) {
    // Blitted as the software renderer copies a texture at its own size, straight from the
    // pixels (or each block of them that shows anything): what is queued is drawn first, and
    // the blits keep to the clip rectangle.
    SDL_RenderFlush(renderer);
    SDL_SetClipRect(direct, &clip);
    auto blit = [&](SDL_Surface* pixels, SDL_Rect part, int x, int y) {
      SDL_SetSurfaceColorMod(pixels, t.mod_r, t.mod_g, t.mod_b);
      SDL_SetSurfaceAlphaMod(pixels, t.mod_a);
      SDL_SetSurfaceBlendMode(pixels, t.blend);
      SDL_Rect to{x, y, part.w, part.h};
      SDL_BlitSurface(pixels, &part, direct, &to);
    };
    const int x0 = static_cast<int>(dst.x) - from.x, y0 = static_cast<int>(dst.y) - from.y;
    if (t.pixels) {
      blit(t.pixels, from, x0 + from.x, y0 + from.y);
      return;
    }
    for (ShownBlock& tile : t.tiles) {
      const SDL_Rect block{tile.x, tile.y, tile.pixels->w, tile.pixels->h};
      SDL_Rect part;
      if (!SDL_IntersectRect(&block, &from, &part)) continue;
      const SDL_Rect on_surface{x0 + part.x, y0 + part.y, part.w, part.h};
      if (!SDL_HasIntersection(&on_surface, &clip)) continue;
      blit(tile.pixels, SDL_Rect{part.x - tile.x, part.y - tile.y, part.w, part.h}, on_surface.x,
           on_surface.y);
    }
    return;
  }
  if (l == dst.x && tp == dst.y && r == dst.x + dst.w && b == dst.y + dst.h) {
    if (stretch_from_pixels(t, from, dst)) return;
    if (SDL_Texture* texture = maker_.texture_of(t))
      SDL_RenderCopyF(renderer, texture, &from, &dst);
    return;
  }
  // Only the part on the surface goes to SDL, with the matching part of the source (whole
  // source pixels, the destination widened to match), so that no copy works on what lies off it.
  const double fx = from.w / static_cast<double>(dst.w);
  const double fy = from.h / static_cast<double>(dst.h);
  const int sx0 = static_cast<int>(std::floor((l - dst.x) * fx));
  const int sy0 = static_cast<int>(std::floor((tp - dst.y) * fy));
  const int sx1 = std::min(from.w, static_cast<int>(std::ceil((r - dst.x) * fx)));
  const int sy1 = std::min(from.h, static_cast<int>(std::ceil((b - dst.y) * fy)));
  if (sx1 <= sx0 || sy1 <= sy0) return;
  const SDL_Rect part{from.x + sx0, from.y + sy0, sx1 - sx0, sy1 - sy0};
  double tx = dst.x + sx0 / fx, tw = (sx1 - sx0) / fx;
  double ty = dst.y + sy0 / fy, th = (sy1 - sy0) / fy;
  // Magnified so far that a source pixel or two span the surface: that part is drawn over the
  // visible span alone (it is one colour there but for the filtering across its edges).
  if (part.w <= 2 && tw > 2.0 * clip.w) tx = l, tw = r - l;
  if (part.h <= 2 && th > 2.0 * clip.h) ty = tp, th = b - tp;
  const SDL_FRect to{static_cast<float>(tx), static_cast<float>(ty), static_cast<float>(tw),
                     static_cast<float>(th)};
  if (stretch_from_pixels(t, part, to)) return;
  if (SDL_Texture* texture = maker_.texture_of(t)) SDL_RenderCopyF(renderer, texture, &part, &to);
}

bool Painter::stretch_from_pixels(const Tex& t, const SDL_Rect& part, const SDL_FRect& to) {
  SDL_Surface* direct = maker_.direct_target();
  SDL_Surface* src = t.pixels;
  if (!direct || !src || src->format->format != direct->format->format) return false;
  // The software renderer takes a copy's destination as whole pixels, truncated.
  SDL_Rect d{static_cast<int>(to.x), static_cast<int>(to.y), static_cast<int>(to.w),
             static_cast<int>(to.h)};
  if (d.w <= 0 || d.h <= 0 || part.w <= 0 || part.h <= 0) return true;
  SDL_RenderFlush(maker_.renderer());
  SDL_SetClipRect(direct, &clip);
  auto set_mods_of = [&t](SDL_Surface* s) {
    SDL_SetSurfaceColorMod(s, t.mod_r, t.mod_g, t.mod_b);
    SDL_SetSurfaceAlphaMod(s, t.mod_a);
    SDL_SetSurfaceBlendMode(s, t.blend);
  };
  set_mods_of(src);
  if (d.w == part.w && d.h == part.h) {
    SDL_BlitSurface(src, &part, direct, &d);
    return true;
  }
  // The stretched pixels in a picture of their own (kept for the next copy), blended or copied
  // on at their own size.
  auto stretched = [&](const SDL_Rect& from, const SDL_Rect& onto) {
    const std::size_t count = static_cast<std::size_t>(onto.w) * static_cast<std::size_t>(onto.h);
    if (stretched_.size() < count) stretched_.resize(count);
    SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormatFrom(stretched_.data(), onto.w, onto.h, 32,
                                                          4 * onto.w, src->format->format);
    if (pic) {
      SDL_SoftStretchLinear(src, &from, pic, nullptr);
      set_mods_of(pic);
    }
    return pic;
  };
  if (d.x < 0 || d.y < 0 || d.x + d.w > direct->w || d.y + d.h > direct->h) {
    // Reaching past the surface: the whole destination stretched, then cut by the blit.
    SDL_Surface* pic = stretched(part, d);
    if (!pic) return false;
    SDL_BlitSurface(pic, nullptr, direct, &d);
    SDL_FreeSurface(pic);
    return true;
  }
  // On the surface: the part cut to the clip rectangle as the destination is, in the
  // stretch's proportion, then both rounded to whole pixels and cut to their surfaces again.
  const SDL_Rect& c = direct->clip_rect;
  const double kx = static_cast<double>(d.w) / part.w, ky = static_cast<double>(d.h) / part.h;
  double sx0 = part.x, sy0 = part.y, sx1 = part.x + part.w, sy1 = part.y + part.h;
  double dx0 = d.x, dy0 = d.y, dx1 = d.x + d.w, dy1 = d.y + d.h;
  if (sx0 < 0) dx0 -= sx0 * kx, sx0 = 0;
  if (sx1 > src->w) dx1 -= (sx1 - src->w) * kx, sx1 = src->w;
  if (sy0 < 0) dy0 -= sy0 * ky, sy0 = 0;
  if (sy1 > src->h) dy1 -= (sy1 - src->h) * ky, sy1 = src->h;
  if (dx0 < c.x) sx0 += (c.x - dx0) / kx, dx0 = c.x;
  if (dx1 > c.x + c.w) sx1 -= (dx1 - (c.x + c.w)) / kx, dx1 = c.x + c.w;
  if (dy0 < c.y) sy0 += (c.y - dy0) / ky, dy0 = c.y;
  if (dy1 > c.y + c.h) sy1 -= (dy1 - (c.y + c.h)) / ky, dy1 = c.y + c.h;
  auto rounded = [](double v) { return static_cast<int>(std::round(v)); };
  SDL_Rect from{rounded(sx0), rounded(sy0), rounded(sx1 - sx0), rounded(sy1 - sy0)};
  SDL_Rect onto{rounded(dx0), rounded(dy0), rounded(dx1 - dx0), rounded(dy1 - dy0)};
  const SDL_Rect src_bounds{0, 0, src->w, src->h};
  SDL_IntersectRect(&src_bounds, &from, &from);
  SDL_IntersectRect(&c, &onto, &onto);
  if (onto.w <= 0 || onto.h <= 0 || from.w <= 0 || from.h <= 0) return true;
  if (t.blend == SDL_BLENDMODE_NONE && t.mod_a == 255 && (t.mod_r & t.mod_g & t.mod_b) == 255) {
    SDL_SoftStretchLinear(src, &from, direct, &onto);
    return true;
  }
  SDL_Surface* pic = stretched(from, onto);
  if (!pic) return false;
  SDL_Rect whole_pic{0, 0, onto.w, onto.h};
  SDL_LowerBlit(pic, &whole_pic, direct, &onto);
  SDL_FreeSurface(pic);
  return true;
}

}  // namespace heartfill::sdl
