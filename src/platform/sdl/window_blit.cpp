#include "platform/sdl/window_blit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace heartfill::sdl {

namespace {

// Each channel byte of two pixels as a 16-bit number: a mix by weights out of 256 stays within 16
// bits (255 * 256), so the compiler's vector types mix two pixels' channels at once.
using u8x8 = std::uint8_t __attribute__((vector_size(8)));
using u16x8 = std::uint16_t __attribute__((vector_size(16)));

u16x8 two(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t both[2] = {a, b};
  u8x8 bytes;
  std::memcpy(&bytes, both, sizeof bytes);
  return __builtin_convertvector(bytes, u16x8);
}

}  // namespace

bool WindowBlit::writes(const SDL_Surface* s) {
  return s && (s->format->format == SDL_PIXELFORMAT_ARGB8888 ||
               s->format->format == SDL_PIXELFORMAT_RGB888);
}

std::vector<SDL_Rect> WindowBlit::show(SDL_Surface* from, SDL_Surface* to, const SurfaceFit& fit,
                                       const std::vector<SDL_Rect>& areas, bool whole) {
  const bool moved = from->w != from_w_ || from->h != from_h_ || to->w != to_w_ || to->h != to_h_ ||
                     fit.scale != fit_.scale || fit.x != fit_.x || fit.y != fit_.y;
  if (moved) {
    from_w_ = from->w, from_h_ = from->h, to_w_ = to->w, to_h_ = to->h;
    fit_ = fit;
    const int x0 = std::clamp(static_cast<int>(std::lround(fit.x)), 0, to->w);
    const int y0 = std::clamp(static_cast<int>(std::lround(fit.y)), 0, to->h);
    const int x1 =
        std::clamp(static_cast<int>(std::lround(fit.x + from->w * fit.scale)), x0, to->w);
    const int y1 =
        std::clamp(static_cast<int>(std::lround(fit.y + from->h * fit.scale)), y0, to->h);
    fitted_ = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    // The window pixel's centre, back in the surface, between the centres of two pixels.
    auto taps = [&](int count, int size, double origin) {
      std::vector<Tap> out(static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i) {
        const double u = (i + 0.5 - origin) / fit.scale - 0.5;
        const double f = std::floor(u);
        Tap& t = out[static_cast<std::size_t>(i)];
        t.first = std::clamp(static_cast<int>(f), 0, size - 1);
        t.second = std::clamp(static_cast<int>(f) + 1, 0, size - 1);
        t.weight = std::clamp(static_cast<int>(std::lround((u - f) * 256)), 0, 256);
      }
      return out;
    };
    columns_ = taps(to->w, from->w, fit.x);
    rows_ = taps(to->h, from->h, fit.y);
  }
  std::vector<SDL_Rect> written;
  if (whole || moved) {
    SDL_FillRect(to, nullptr, SDL_MapRGB(to->format, 0, 0, 0));
    scale(from, to, fitted_);
    written.push_back(SDL_Rect{0, 0, to->w, to->h});
    return written;
  }
  // A window pixel mixes surface pixels up to one away from its centre's: an area reaches
  // that much further, and a pixel more for the rounding.
  const int reach = static_cast<int>(std::ceil(fit.scale)) + 1;
  for (const SDL_Rect& a : areas) {
    const int x0 = static_cast<int>(std::floor(fit.x + a.x * fit.scale)) - reach;
    const int y0 = static_cast<int>(std::floor(fit.y + a.y * fit.scale)) - reach;
    const int x1 = static_cast<int>(std::ceil(fit.x + (a.x + a.w) * fit.scale)) + reach;
    const int y1 = static_cast<int>(std::ceil(fit.y + (a.y + a.h) * fit.scale)) + reach;
    const SDL_Rect wide{x0, y0, x1 - x0, y1 - y0};
    SDL_Rect dst;
    if (a.w <= 0 || a.h <= 0 || !SDL_IntersectRect(&wide, &fitted_, &dst)) continue;
    scale(from, to, dst);
    written.push_back(dst);
  }
  return written;
}

std::optional<std::uint32_t> WindowBlit::one_colour(SDL_Surface* from, const SDL_Rect& dst) const {
  // The surface pixels the window rectangle mixes: the taps run in order.
  const int x0 = columns_[static_cast<std::size_t>(dst.x)].first;
  const int x1 = columns_[static_cast<std::size_t>(dst.x + dst.w - 1)].second;
  const int y0 = rows_[static_cast<std::size_t>(dst.y)].first;
  const int y1 = rows_[static_cast<std::size_t>(dst.y + dst.h - 1)].second;
  const auto* src = static_cast<const std::uint8_t*>(from->pixels);
  const std::uint32_t first = reinterpret_cast<const std::uint32_t*>(src + y0 * from->pitch)[x0];
  for (int y = y0; y <= y1; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(src + y * from->pitch);
    // The row compared whole before it is judged: the compiler compares many pixels at once.
    std::uint32_t differs = 0;
    for (int x = x0; x <= x1; ++x) differs |= row[x] ^ first;
    if (differs != 0) return std::nullopt;
  }
  return first;
}

void WindowBlit::mix_across(const std::uint32_t* row, int x0, int w,
                            std::vector<u16x8>& band) const {
  band.resize(static_cast<std::size_t>((w + 1) / 2));
  // Two window pixels at a time; an odd last one is mixed twice, its copy unused.
  for (int i = 0; i < w; i += 2) {
    const Tap& c0 = columns_[static_cast<std::size_t>(x0 + i)];
    const Tap& c1 = columns_[static_cast<std::size_t>(x0 + std::min(i + 1, w - 1))];
    const auto w0 = static_cast<std::uint16_t>(c0.weight);
    const auto w1 = static_cast<std::uint16_t>(c1.weight);
    const u16x8 wx = {w0, w0, w0, w0, w1, w1, w1, w1};
    const u16x8 ix = 256 - wx;
    band[static_cast<std::size_t>(i / 2)] =
        (two(row[c0.first], row[c1.first]) * ix + two(row[c0.second], row[c1.second]) * wx) >> 8;
  }
}

void WindowBlit::scale(SDL_Surface* from, SDL_Surface* to, const SDL_Rect& dst) {
  if (dst.w <= 0 || dst.h <= 0) return;
  SDL_LockSurface(from);
  SDL_LockSurface(to);
  // Where every pixel mixed is one colour, every mix is that colour (the weights of a mix add
  // up to 256 on both axes): the rectangle is filled with it, as the mixing would write it.
  // The start-up screen's black frames (the whole surface drawn and sent) cost a fill.
  if (const std::optional<std::uint32_t> colour = one_colour(from, dst)) {
    SDL_Rect area = dst;
    SDL_FillRect(to, &area, *colour | 0xFF000000u);
    SDL_UnlockSurface(to);
    SDL_UnlockSurface(from);
    return;
  }
  const auto* src = static_cast<const std::uint8_t*>(from->pixels);
  auto* out = static_cast<std::uint8_t*>(to->pixels);
  const int x0 = dst.x, w = dst.w;
  // Each surface row is mixed across once, into one of two bands, and each window row mixes
  // the bands of its two rows: a row shared by neighbouring window rows (every one, scaled
  // down) is not mixed again.
  int held[2] = {-1, -1};
  const auto band_of = [&](int surface_row, int kept) -> const u16x8* {
    for (int k = 0; k < 2; ++k)
      if (held[k] == surface_row) return bands_[k].data();
    const int k = held[0] == kept ? 1 : 0;
    mix_across(reinterpret_cast<const std::uint32_t*>(src + surface_row * from->pitch), x0, w,
               bands_[k]);
    held[k] = surface_row;
    return bands_[k].data();
  };
  for (int y = dst.y; y < dst.y + dst.h; ++y) {
    const Tap& r = rows_[static_cast<std::size_t>(y)];
    const u16x8* upper = band_of(r.first, r.second);
    const u16x8* lower = band_of(r.second, r.first);
    auto* row = reinterpret_cast<std::uint32_t*>(out + y * to->pitch) + x0;
    const auto wy = static_cast<std::uint16_t>(r.weight);
    const auto iy = static_cast<std::uint16_t>(256 - r.weight);
    int i = 0;
    for (; i + 1 < w; i += 2) {
      const std::size_t p = static_cast<std::size_t>(i / 2);
      const u8x8 mixed = __builtin_convertvector((upper[p] * iy + lower[p] * wy) >> 8, u8x8);
      std::uint32_t both[2];
      std::memcpy(both, &mixed, sizeof both);
      row[i] = both[0] | 0xFF000000u;
      row[i + 1] = both[1] | 0xFF000000u;
    }
    if (i < w) {
      const std::size_t p = static_cast<std::size_t>(i / 2);
      const u8x8 mixed = __builtin_convertvector((upper[p] * iy + lower[p] * wy) >> 8, u8x8);
      std::uint32_t both[2];
      std::memcpy(both, &mixed, sizeof both);
      row[i] = both[0] | 0xFF000000u;
    }
  }
  SDL_UnlockSurface(to);
  SDL_UnlockSurface(from);
}

}  // namespace heartfill::sdl
