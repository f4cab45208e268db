#include "platform/sdl/smooth_stretch.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace heartfill::sdl {

namespace {

// Fixed-point steps of the mix: across, weights in 1/4096 give a widened row of 16-bit values
// (a byte times 256, 8 bits of fraction, rounded); down, weights in 1/32768.
constexpr int across_bits = 12;
constexpr int widened_bits = 8;
constexpr int down_bits = 15;

// Where each destination pixel's centre falls among `n` source pixels when `d` destination
// pixels cover them: its left (or upper) neighbour and the other neighbour's weight, in 1/2^bits.
// Held within the outermost centres, an end pixel gets its neighbour's weight 0 (its neighbour is
// itself when n is 1).
struct Sample {
  int first = 0;
  int weight = 0;
};
void sample_positions(int n, int d, int bits, std::vector<Sample>& out) {
  out.resize(static_cast<std::size_t>(d));
  const double step = static_cast<double>(n) / d;
  const int one = 1 << bits;
  for (int i = 0; i < d; ++i) {
    const double at = std::clamp((i + 0.5) * step - 0.5, 0.0, static_cast<double>(n - 1));
    int first = static_cast<int>(at);
    int weight = static_cast<int>(std::lround((at - first) * one));
    if (weight == one) ++first, weight = 0;
    if (first >= n - 1) first = n - 1, weight = 0;
    out[static_cast<std::size_t>(i)] = Sample{first, weight};
  }
}

// Source row `row` (its `from` part) widened across to the destination's width, four values a
// pixel.
void widen(const std::uint8_t* row, const std::vector<Sample>& columns, std::uint16_t* out) {
  constexpr int one = 1 << across_bits;
  constexpr int half = 1 << (across_bits - widened_bits - 1);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::uint8_t* a = row + 4 * columns[i].first;
    const std::uint8_t* b = columns[i].weight ? a + 4 : a;
    const int wb = columns[i].weight, wa = one - wb;
    for (int c = 0; c < 4; ++c)
      out[4 * i + static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(
          (a[c] * wa + b[c] * wb + half) >> (across_bits - widened_bits));
  }
}

// A destination row: two widened rows mixed with one pair of weights (each twice its weight in
// 1/32768, under 2^16), rounded to bytes. Each weighed value is the high half of a 16-bit
// product, so that the compiler does eight values at a time; the two truncations together lose
// under 2/256 of a level. The values go `chunk` at a time, a count the compiler makes whole
// vectors of at any optimisation level that vectorises, the rest one by one.
constexpr std::size_t chunk = 16;
constexpr unsigned half_level = 1u << (widened_bits - 1);
inline std::uint8_t mixed(std::uint16_t upper, std::uint16_t lower, std::uint16_t w_upper,
                          std::uint16_t w_lower) {
  const auto a = static_cast<std::uint16_t>((static_cast<std::uint32_t>(upper) * w_upper) >> 16);
  const auto b = static_cast<std::uint16_t>((static_cast<std::uint32_t>(lower) * w_lower) >> 16);
  return static_cast<std::uint8_t>(static_cast<std::uint16_t>(a + b + half_level) >> widened_bits);
}
void mix_down(const std::uint16_t* __restrict upper, const std::uint16_t* __restrict lower,
              std::uint16_t w_upper, std::uint16_t w_lower, std::size_t count,
              std::uint8_t* __restrict out) {
  std::size_t k = 0;
  for (; k + chunk <= count; k += chunk)
    for (std::size_t j = 0; j < chunk; ++j)
      out[k + j] = mixed(upper[k + j], lower[k + j], w_upper, w_lower);
  for (; k < count; ++k) out[k] = mixed(upper[k], lower[k], w_upper, w_lower);
}

// A destination row on a source row's centre: that row rounded to bytes.
inline std::uint8_t rounded(std::uint16_t v) {
  return static_cast<std::uint8_t>(static_cast<std::uint16_t>(v + half_level) >> widened_bits);
}
void round_down(const std::uint16_t* __restrict row, std::size_t count,
                std::uint8_t* __restrict out) {
  std::size_t k = 0;
  for (; k + chunk <= count; k += chunk)
    for (std::size_t j = 0; j < chunk; ++j) out[k + j] = rounded(row[k + j]);
  for (; k < count; ++k) out[k] = rounded(row[k]);
}

}  // namespace

bool stretch_smooth(SDL_Surface* src, const SDL_Rect* from, SDL_Surface* dst,
                    const SDL_Rect* onto) {
  if (!src || !dst || src->format->BytesPerPixel != 4 || src->format->format != dst->format->format)
    return false;
  const SDL_Rect f = from ? *from : SDL_Rect{0, 0, src->w, src->h};
  const SDL_Rect o = onto ? *onto : SDL_Rect{0, 0, dst->w, dst->h};
  auto fits = [](const SDL_Rect& r, const SDL_Surface* s) {
    return r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= s->w && r.y + r.h <= s->h;
  };
  if (!fits(f, src) || !fits(o, dst)) return false;
  std::vector<Sample> columns, rows;
  sample_positions(f.w, o.w, across_bits, columns);
  sample_positions(f.h, o.h, down_bits, rows);
  const std::size_t values = 4 * static_cast<std::size_t>(o.w);
  // Two widened source rows, the upper and lower neighbours of the current destination row; a
  // row already widened is kept while the next destination rows still need it.
  std::vector<std::uint16_t> widened(2 * values);
  int held[2] = {-1, -1};
  if (SDL_MUSTLOCK(src)) SDL_LockSurface(src);
  if (dst != src && SDL_MUSTLOCK(dst)) SDL_LockSurface(dst);
  const auto* src_pixels = static_cast<const std::uint8_t*>(src->pixels);
  auto* dst_pixels = static_cast<std::uint8_t*>(dst->pixels);
  auto source_row = [&](int r) {
    return src_pixels + static_cast<std::ptrdiff_t>(f.y + r) * src->pitch + 4 * f.x;
  };
  // The slot holding source row r, widening it into the slot the current rows do not use.
  auto widened_row = [&](int r, int keep) -> const std::uint16_t* {
    for (int s = 0; s < 2; ++s)
      if (held[s] == r) return widened.data() + static_cast<std::size_t>(s) * values;
    const int s = held[0] == keep ? 1 : 0;
    widen(source_row(r), columns, widened.data() + static_cast<std::size_t>(s) * values);
    held[s] = r;
    return widened.data() + static_cast<std::size_t>(s) * values;
  };
  constexpr int one = 1 << down_bits;
  for (int y = 0; y < o.h; ++y) {
    const Sample& s = rows[static_cast<std::size_t>(y)];
    std::uint8_t* out = dst_pixels + static_cast<std::ptrdiff_t>(o.y + y) * dst->pitch + 4 * o.x;
    const std::uint16_t* upper = widened_row(s.first, -1);
    if (s.weight == 0) {
      round_down(upper, values, out);
      continue;
    }
    const std::uint16_t* lower = widened_row(s.first + 1, s.first);
    mix_down(upper, lower, static_cast<std::uint16_t>(2 * (one - s.weight)),
             static_cast<std::uint16_t>(2 * s.weight), values, out);
  }
  if (dst != src && SDL_MUSTLOCK(dst)) SDL_UnlockSurface(dst);
  if (SDL_MUSTLOCK(src)) SDL_UnlockSurface(src);
  return true;
}

}  // namespace heartfill::sdl
