// The host's own scaling of the rendering surface into a window's pixels: a surface of one
// colour shows that colour wherever it lies in the window, bars around it black, whether the
// window is written whole or an area at a time; a single pixel of another colour still shows,
// mixed into its neighbours.
#include "platform/sdl/window_blit.hpp"

#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
}  // namespace heartfill::test
