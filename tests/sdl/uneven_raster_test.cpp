// Art drawn at other proportions than its own (a full-screen backdrop on a wide or very tall
// display, a button stretched a little): the whole picture fills the frame, each part of it where
// the stretch puts it, opaque art stays opaque to its edge, whether it is rastered at its own
// proportions and squashed or rastered stretched, at one pixel a unit or smaller and stretched up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/sdl/art_rasters.hpp"

namespace heartfill::test {
namespace {

// Four quadrants of one colour each, on a 100 x 100 picture.
const std::string quadrants =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" "
    "viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMidYMid slice\">"
    "<rect x=\"0\" y=\"0\" width=\"50\" height=\"50\" fill=\"#ff0000\"/>"
    "<rect x=\"50\" y=\"0\" width=\"50\" height=\"50\" fill=\"#00ff00\"/>"
    "<rect x=\"0\" y=\"50\" width=\"50\" height=\"50\" fill=\"#0000ff\"/>"
    "<rect x=\"50\" y=\"50\" width=\"50\" height=\"50\" fill=\"#ffffff\"/></svg>";

Uint32 pixel(SDL_Surface* s, int x, int y) {
  return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
}

TEST(UnevenRaster, TheWholePictureFillsAFrameOfOtherProportions) {
  struct Case {
    const char* what;
    double share;
    int w, h;
  };
  const Case cases[] = {
      {"eight times as wide", 1, 800, 100},
      {"eight times as tall", 1, 100, 800},
      {"a fifth wider", 1, 120, 100},
      {"wide, rastered at a quarter and stretched up", 0.25, 1600, 200},
      {"tall, rastered at a quarter and stretched up", 0.25, 200, 1600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpriteInfo info;
    info.width = 100;
    info.height = 100;
    info.raster_share = c.share;
    std::string error;
    sdl::PixelLook look;
    SDL_Surface* s = sdl::raster_frame(quadrants, info, c.w, c.h, error, &look);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->w, c.w);
    ASSERT_EQ(s->h, c.h);
    EXPECT_TRUE(look.opaque);
    EXPECT_FALSE(look.solid);
    // Each quadrant's middle, and next to the corners: every quadrant reaches its corner of the
    // frame (the outermost ring is the rasteriser's partly covered edge, made opaque).
    const int qx = c.w / 4, qy = c.h / 4;
    EXPECT_EQ(pixel(s, qx, qy), 0xFFFF0000u);
    EXPECT_EQ(pixel(s, c.w - qx, qy), 0xFF00FF00u);
    EXPECT_EQ(pixel(s, qx, c.h - qy), 0xFF0000FFu);
    EXPECT_EQ(pixel(s, c.w - qx, c.h - qy), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(s, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(pixel(s, c.w - 2, 1), 0xFF00FF00u);
    EXPECT_EQ(pixel(s, 1, c.h - 2), 0xFF0000FFu);
    EXPECT_EQ(pixel(s, c.w - 2, c.h - 2), 0xFFFFFFFFu);
    SDL_FreeSurface(s);
  }
}

// Smooth art rastered smaller and drawn at other proportions: at its own, the smallest raster
// covering the frame ends in a column the picture only partly covers, whose colour the
// rasteriser knows to a few levels, and the stretch up would spread it over several columns.
// One colour stays that colour to every edge.
TEST(UnevenRaster, SmoothArtRasteredSmallerKeepsItsColourToTheEdges) {
  const std::string one_colour =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"1024\" "
      "viewBox=\"0 0 640 1024\"><rect x=\"0\" y=\"0\" width=\"640\" height=\"1024\" "
      "fill=\"#e9a1c3\"/></svg>";
  struct Case {
    const char* what;
    int w, h;
  };
  // At an eighth, 800 x 1422 at its own proportions is 111.25 x 178 (a quarter-covered column);
  // 1008 x 1422 is 126 x 201.6 (the last row three-fifths covered), squashed to 178 rows.
  const Case cases[] = {{"narrower", 800, 1422}, {"wider", 1008, 1422}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpriteInfo info;
    info.width = 640;
    info.height = 1024;
    info.raster_share = 0.125;
    std::string error;
    SDL_Surface* s = sdl::raster_frame(one_colour, info, c.w, c.h, error, nullptr);
    ASSERT_TRUE(s) << error;
    int worst = 0;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        const Uint32 p = pixel(s, x, y);
        worst = std::max({worst, 255 - static_cast<int>(p >> 24),
                          std::abs(static_cast<int>((p >> 16) & 0xFF) - 0xe9),
                          std::abs(static_cast<int>((p >> 8) & 0xFF) - 0xa1),
                          std::abs(static_cast<int>(p & 0xFF) - 0xc3)});
      }
    EXPECT_LE(worst, 1);
    SDL_FreeSurface(s);
  }
}

}  // namespace
}  // namespace heartfill::test
