#include "platform/sdl/turned_art.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace heartfill::sdl {

namespace {

// One texture per degree (a degree moves the edge of a 110-pixel button by about one pixel),
// at most this many kept, the least recently used going first.
constexpr double turn_steps_per_degree = 1;
constexpr std::size_t max_turned = 160;

// Draws `src` turned into `dst` (both ARGB8888): the source point (scx, scy) lands on
// (dcx, dcy), and a destination offset (dx, dy) from there samples the source at
// (dx cs + dy sn, -dx sn + dy cs) from (scx, scy), bilinearly on alpha-weighted colours so that
// the clear pixels around the art do not darken its edge.
void turn_pixels(SDL_Surface* src, SDL_Surface* dst, double cs, double sn, double scx, double scy,
                 double dcx, double dcy) {
  SDL_LockSurface(src);
  SDL_LockSurface(dst);
  // Held apart from the surfaces, so that the stores to the turned pixels do not make the
  // compiler read them again for every pixel.
  const auto* pixels = static_cast<const Uint8*>(src->pixels);
  const int sw = src->w, sh = src->h, pitch = src->pitch;
  auto at = [&](int x, int y) -> Uint32 {
    if (x < 0 || y < 0 || x >= sw || y >= sh) return 0;
    return reinterpret_cast<const Uint32*>(pixels + static_cast<std::ptrdiff_t>(y) * pitch)[x];
  };
  auto* out = static_cast<Uint8*>(dst->pixels);
  const int dw = dst->w, dh = dst->h, out_pitch = dst->pitch;
  for (int y = 0; y < dh; ++y) {
    Uint32* row = reinterpret_cast<Uint32*>(out + static_cast<std::ptrdiff_t>(y) * out_pitch);
    // The source point of the row's first pixel; each pixel right moves it by (cs, -sn).
    const double dy = y + 0.5 - dcy, dx0 = 0.5 - dcx;
    double sx = scx + dx0 * cs + dy * sn - 0.5, sy = scy - dx0 * sn + dy * cs - 0.5;
    for (int x = 0; x < dw; ++x, sx += cs, sy -= sn) {
      const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
      if (x0 < -1 || y0 < -1 || x0 >= sw || y0 >= sh) {
        row[x] = 0;
        continue;
      }
      // Weights in 1/256ths; colours weighted by alpha.
      const int fx = static_cast<int>((sx - x0) * 256), fy = static_cast<int>((sy - y0) * 256);
      const Uint32 p[4] = {at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1), at(x0 + 1, y0 + 1)};
      const int wt[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy};
      // Most of a turned sprite samples four clear pixels or four opaque ones. Four clear: no
      // alpha, so clear as below. Four opaque: the weights sum to 65536, so alpha is 255 and
      // each colour's (sum c w 255 + 255 * 32768) / (255 * 65536) below is
      // (sum c w + 32768) >> 16, the same number without a division.
      if (((p[0] | p[1] | p[2] | p[3]) >> 24) == 0) {
        row[x] = 0;
        continue;
      }
      if (((p[0] & p[1] & p[2] & p[3]) >> 24) == 255) {
        auto channel = [&](int shift) {
          std::uint32_t sum = 32768;
          for (int k = 0; k < 4; ++k)
            sum += ((p[k] >> shift) & 255) * static_cast<std::uint32_t>(wt[k]);
          return (sum >> 16) << shift;
        };
        row[x] = 0xFF000000u | channel(16) | channel(8) | channel(0);
        continue;
      }
      std::int64_t a = 0, r = 0, g = 0, b = 0;
      for (int k = 0; k < 4; ++k) {
        const std::int64_t pa = static_cast<std::int64_t>(p[k] >> 24) * wt[k];
        a += pa;
        r += ((p[k] >> 16) & 255) * pa;
        g += ((p[k] >> 8) & 255) * pa;
        b += (p[k] & 255) * pa;
      }
      if (a < 32768) {  // under half a unit of alpha
        row[x] = 0;
        continue;
      }
      const auto alpha = static_cast<Uint32>(std::min<std::int64_t>(255, (a + 32768) >> 16));
      row[x] = (alpha << 24) | static_cast<Uint32>((r + a / 2) / a) << 16 |
               static_cast<Uint32>((g + a / 2) / a) << 8 | static_cast<Uint32>((b + a / 2) / a);
    }
  }
  SDL_UnlockSurface(dst);
  SDL_UnlockSurface(src);
}

// The smallest rectangle holding every pixel of s that is not clear (0 x 0 when none is).
SDL_Rect shown_bounds(const SDL_Surface* s) {
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] >> 24) != 0) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  }
  if (x1 < 0) return SDL_Rect{0, 0, 0, 0};
  return SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace

TurnedArt::~TurnedArt() {
  for (auto& [k, t] : turned_) release(t);
  for (auto& [k, s] : upright_) SDL_FreeSurface(s);
}

Tex* TurnedArt::turned(std::uint64_t key, const Tex& upright, double angle, SDL_FPoint& centre,
                       const RasterOf& raster) {
  int step = static_cast<int>(std::lround(std::fmod(angle, 360.0) * turn_steps_per_degree));
  const int steps = static_cast<int>(360 * turn_steps_per_degree);
  step = (step % steps + steps) % steps;
  if (auto it = turned_.find({key, step}); it != turned_.end()) {
    it->second.last_used = frame_;
    centre = SDL_FPoint{it->second.cx, it->second.cy};
    return it->second.ok() ? &it->second : nullptr;
  }
  // The bounding box of the turned frame, with a pixel to spare on every side.
  const double a = -step / turn_steps_per_degree * std::numbers::pi / 180.0;  // SDL: clockwise
  const double cs = std::cos(a), sn = std::sin(a);
  double minx = 0, miny = 0, maxx = 0, maxy = 0;
  const double corners[4][2] = {
      {0, 0}, {1.0 * upright.w, 0}, {0, 1.0 * upright.h}, {1.0 * upright.w, 1.0 * upright.h}};
  for (int k = 0; k < 4; ++k) {
    const double dx = corners[k][0] - centre.x, dy = corners[k][1] - centre.y;
    const double rx = dx * cs - dy * sn, ry = dx * sn + dy * cs;
    minx = k == 0 ? rx : std::min(minx, rx);
    maxx = k == 0 ? rx : std::max(maxx, rx);
    miny = k == 0 ? ry : std::min(miny, ry);
    maxy = k == 0 ? ry : std::max(maxy, ry);
  }
  Tex turned;
  turned.cx = static_cast<float>(std::ceil(-minx) + 1);
  turned.cy = static_cast<float>(std::ceil(-miny) + 1);
  const int w = static_cast<int>(std::ceil(-minx) + std::ceil(maxx)) + 2;
  const int h = static_cast<int>(std::ceil(-miny) + std::ceil(maxy)) + 2;
  // Turned from the upright frame's own pixels where it keeps them; otherwise from a raster
  // kept for the purpose.
  SDL_Surface* source = upright.pixels;
  if (!source) {
    SDL_Surface*& kept = upright_[key];
    if (!kept) {
      Raster r = raster();
      kept = r.surface ? r.surface : join_blocks(r.blocks, r.w, r.h);
      if (!r.surface) free_blocks(r.blocks);
    }
    source = kept;
  }
  SDL_Surface* out =
      source ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
  if (out) {
    turn_pixels(source, out, cs, sn, centre.x, centre.y, turned.cx, turned.cy);
    // Cut to what shows anything (a round button turned keeps its own size, not its turned
    // box's), with the turning centre moved with the cut.
    const SDL_Rect shown = shown_bounds(out);
    if (shown.w > 0 && (shown.w < out->w || shown.h < out->h)) {
      SDL_Surface* cut =
          SDL_CreateRGBSurfaceWithFormat(0, shown.w, shown.h, 32, SDL_PIXELFORMAT_ARGB8888);
      SDL_SetSurfaceBlendMode(out, SDL_BLENDMODE_NONE);
      if (cut && SDL_BlitSurface(out, &shown, cut, nullptr) == 0) {
        SDL_FreeSurface(out);
        out = cut;
        turned.cx -= static_cast<float>(shown.x);
        turned.cy -= static_cast<float>(shown.y);
      } else {
        SDL_FreeSurface(cut);
      }
    }
    const float cx = turned.cx, cy = turned.cy;
    turned = maker_.adopt(out);
    ++made_;
    turned.cx = cx;
    turned.cy = cy;
  }
  turned.last_used = frame_;
  Tex& stored = turned_[{key, step}] = turned;
  centre = SDL_FPoint{stored.cx, stored.cy};
  return stored.ok() ? &stored : nullptr;
}

void TurnedArt::trim() {
  while (turned_.size() > max_turned) {
    auto oldest = turned_.begin();
    for (auto it = turned_.begin(); it != turned_.end(); ++it)
      if (it->second.last_used < oldest->second.last_used) oldest = it;
    release(oldest->second);
    turned_.erase(oldest);
  }
  for (auto it = upright_.begin(); it != upright_.end();) {
    const bool used = std::any_of(turned_.begin(), turned_.end(),
                                  [&](const auto& e) { return e.first.first == it->first; });
    if (!used) {
      SDL_FreeSurface(it->second);
      it = upright_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace heartfill::sdl
