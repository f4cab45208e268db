// What a picture shows, as the renderer decides from it how to draw it: opaque only when every
// pixel's alpha is full, wherever the one that is not lies (a row's last pixel, the last row);
// one colour only when opaque and every pixel equals the first in all four bytes; the bytes
// past a row's end (a pitch wider than the row) count for nothing.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/art_rasters.hpp"

namespace heartfill::test {
namespace {

// 37 pixels a row (not a whole number of vectors), 5 rows, each row followed by 3 pixels' worth
// of clear bytes that are no part of the picture.
constexpr int w = 37, h = 5, pitch_pixels = w + 3;

struct Change {
  int x, y;
  Uint32 pixel;
};

struct Case {
  const char* what;
  Uint32 fill;
  std::vector<Change> changes;
  bool opaque, solid;
};

TEST(PixelLook, OpaqueAndOneColourOnlyWhenEveryPixelIs) {
  constexpr Uint32 rose = 0xFFE0245Eu;
  const Case cases[] = {
      {"one opaque colour", rose, {}, true, true},
      {"the last pixel another colour", rose, {{w - 1, h - 1, 0xFFE0245Fu}}, true, false},
      {"a pixel in the first row another colour", rose, {{5, 0, 0xFF00245Eu}}, true, false},
      {"the last pixel's alpha one short", rose, {{w - 1, h - 1, 0xFEE0245Eu}}, false, false},
      {"the first row's last pixel clear", rose, {{w - 1, 0, 0x00000000u}}, false, false},
      {"a middle row's first pixel half clear", rose, {{0, 2, 0x80E0245Eu}}, false, false},
      {"one half-clear colour", 0x80E0245Eu, {}, false, false},
      {"another colour, then a clear pixel further on",
       rose,
       {{3, 1, 0xFFFFFFFFu}, {30, 3, 0x00E0245Eu}},
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Uint32> pixels(static_cast<std::size_t>(pitch_pixels) * h, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[y * pitch_pixels + x] = c.fill;
    for (const Change& ch : c.changes) pixels[ch.y * pitch_pixels + ch.x] = ch.pixel;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, 4 * pitch_pixels,
                                                        SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    const sdl::PixelLook look = sdl::look_of(s);
    SDL_FreeSurface(s);
    EXPECT_EQ(look.opaque, c.opaque);
    EXPECT_EQ(look.solid, c.solid);
    EXPECT_EQ(look.first, pixels[0]);
  }
}

}  // namespace
}  // namespace heartfill::test
