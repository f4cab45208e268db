// The host's own scaling of the rendering surface into a window's pixels: a surface of one
// colour shows that colour wherever it lies in the window, bars around it black, whether the
// window is written whole or an area at a time; a single pixel of another colour still shows,
// mixed into its neighbours; and every pixel is the bilinear mix of the four around it.
#include "platform/sdl/window_blit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace heartfill::test {
namespace {

constexpr std::uint32_t rose = 0xFFE0245Eu;
constexpr std::uint32_t black = 0xFF000000u;

struct Pictures {
  SDL_Surface* surface;  // 40 x 60, one colour
  SDL_Surface* window;   // 100 x 100: the surface fits 67 wide, with bars at its sides
  Pictures()
      : surface(SDL_CreateRGBSurfaceWithFormat(0, 40, 60, 32, SDL_PIXELFORMAT_ARGB8888)),
        window(SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_ARGB8888)) {
    SDL_FillRect(surface, nullptr, rose);
    SDL_FillRect(window, nullptr, 0x12345678u);
  }
  ~Pictures() {
    SDL_FreeSurface(surface);
    SDL_FreeSurface(window);
  }
  std::uint32_t& at(SDL_Surface* s, int x, int y) const {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) +
                                            y * s->pitch)[x];
  }
  SurfaceFit fit() const { return fit_surface(Size{100, 100}, Size{40, 60}); }
};

TEST(WindowBlit, OneColourShowsAsItselfWithBlackBars) {
  Pictures p;
  sdl::WindowBlit blit;
  blit.show(p.surface, p.window, p.fit(), {}, true);
  // The fit: 40 x 60 at 5/3 is 66.7 x 100, from x 16.7.
  for (int y = 0; y < 100; y += 9) {
    EXPECT_EQ(p.at(p.window, 5, y), black) << y;
    EXPECT_EQ(p.at(p.window, 94, y), black) << y;
    for (int x = 18; x < 82; x += 7) EXPECT_EQ(p.at(p.window, x, y), rose) << x << "," << y;
  }
  // An area of the surface drawn again in another colour: the window shows the new colour
  // there, and the rest as it was.
  SDL_Rect area{0, 0, 20, 30};
  SDL_FillRect(p.surface, &area, black | 0x203040u);
  blit.show(p.surface, p.window, p.fit(), {area}, false);
  EXPECT_EQ(p.at(p.window, 20, 2), black | 0x203040u);
  EXPECT_EQ(p.at(p.window, 80, 97), rose);
}

TEST(WindowBlit, APixelOfAnotherColourIsMixedIn) {
  Pictures p;
  p.at(p.surface, 20, 30) = 0xFFFFFFFFu;
  sdl::WindowBlit blit;
  blit.show(p.surface, p.window, p.fit(), {}, true);
  // Around where the pixel lands (x 16.7 + 20.5 * 5/3, y 30.5 * 5/3): lighter than the rose.
  int lighter = 0;
  for (int y = 45; y < 57; ++y)
    for (int x = 46; x < 57; ++x) lighter += p.at(p.window, x, y) != rose;
  EXPECT_GE(lighter, 4);
  EXPECT_EQ(p.at(p.window, 20, 5), rose);
}

// Each window pixel inside the fit mixes the four surface pixels around its centre mapped back
// into the surface, by weights out of 256 that follow the centre's place between them: across
// each of the two rows first, then between the rows. Checked against that rule pixel by pixel,
// scaled down and up, over odd widths and a surface of every colour, whole and an area at a time.
TEST(WindowBlit, EachPixelMixesTheFourAroundItsCentreByTheirWeights) {
  struct Shape {
    int sw, sh, ww, wh;
  };
  for (const Shape& shape : {Shape{37, 53, 29, 41}, Shape{37, 53, 91, 77}, Shape{64, 16, 63, 63}}) {
    SCOPED_TRACE(std::to_string(shape.ww) + "x" + std::to_string(shape.wh));
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, shape.sw, shape.sh, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* window =
        SDL_CreateRGBSurfaceWithFormat(0, shape.ww, shape.wh, 32, SDL_PIXELFORMAT_ARGB8888);
    std::uint32_t seed = 12345;
    auto at = [](SDL_Surface* s, int x, int y) -> std::uint32_t& {
      return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) +
                                              y * s->pitch)[x];
    };
    for (int y = 0; y < shape.sh; ++y)
      for (int x = 0; x < shape.sw; ++x) at(surface, x, y) = (seed = seed * 1103515245u + 12345u);
    const SurfaceFit fit = fit_surface(Size{double(shape.ww), double(shape.wh)},
                                       Size{double(shape.sw), double(shape.sh)});
    struct Tap {
      int first, second, weight;
    };
    auto tap = [&](int i, double origin, int size) {
      const double u = (i + 0.5 - origin) / fit.scale - 0.5;
      const double f = std::floor(u);
      return Tap{std::clamp(int(f), 0, size - 1), std::clamp(int(f) + 1, 0, size - 1),
                 std::clamp(int(std::lround((u - f) * 256)), 0, 256)};
    };
    auto expected = [&](int x, int y) {
      const Tap c = tap(x, fit.x, shape.sw), r = tap(y, fit.y, shape.sh);
      std::uint32_t out = 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        auto channel = [&](int sx, int sy) { return int(at(surface, sx, sy) >> shift & 0xFF); };
        auto across = [&](int sy) {
          return (channel(c.first, sy) * (256 - c.weight) + channel(c.second, sy) * c.weight) >> 8;
        };
        const int mixed = (across(r.first) * (256 - r.weight) + across(r.second) * r.weight) >> 8;
        out |= std::uint32_t(mixed) << shift;
      }
      return out;
    };
    const int x0 = int(std::lround(fit.x)), x1 = int(std::lround(fit.x + shape.sw * fit.scale));
    const int y0 = int(std::lround(fit.y)), y1 = int(std::lround(fit.y + shape.sh * fit.scale));
    auto differing = [&] {
      int n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += at(window, x, y) != expected(x, y);
      return n;
    };
    sdl::WindowBlit blit;
    blit.show(surface, window, fit, {}, true);
    EXPECT_EQ(differing(), 0);
    // A band of the surface changed and shown as an area.
    const SDL_Rect area{3, 5, 11, 7};
    for (int y = area.y; y < area.y + area.h; ++y)
      for (int x = area.x; x < area.x + area.w; ++x) at(surface, x, y) ^= 0x00FFFFFFu;
    blit.show(surface, window, fit, {area}, false);
    EXPECT_EQ(differing(), 0);
    SDL_FreeSurface(surface);
    SDL_FreeSurface(window);
  }
}

}  // namespace
}  // namespace heartfill::test
