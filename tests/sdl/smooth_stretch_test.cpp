// The bilinear stretch against the same mix worked out in double precision from its rule (each
// destination centre mapped into the source in proportion, held within the outermost source
// centres): within one level on random pixels, which leave no rounding slack, for stretches up
// and down, odd factors, one-pixel sources and parts of surfaces; the source's corners reach the
// destination's; what it cannot do it refuses, touching nothing.
#include "platform/sdl/smooth_stretch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace heartfill::test {
namespace {

// Fills all four bytes of each pixel, alpha included, from a generator started at the given seed,
// so a failure repeats with the same picture. The caller frees the surface.
SDL_Surface* random_pixels(int w, int h, unsigned seed) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  std::mt19937 bits(seed);
  // Rows start pitch bytes apart, which need not equal 4 * w, so only the first 4 * w bytes of
  // each are written.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 4 * w; ++x)
      static_cast<Uint8*>(s->pixels)[y * s->pitch + x] = static_cast<Uint8>(bits());
  return s;
}

// c is a byte's position in memory, 0 to 3, not a named channel: the expected mix treats all four
// alike.
Uint8 byte_at(const SDL_Surface* s, int x, int y, int c) {
  return static_cast<const Uint8*>(s->pixels)[y * s->pitch + 4 * x + c];
}

// Where destination pixel i of d falls among n source pixels: the left neighbour and the right
// one's share.
void place(int i, int n, int d, int& first, double& share) {
  // For 25 source pixels onto 200, i = 12 gives 12.5 / 8 - 0.5 = 1.0625: neighbour 1, share
  // 0.0625. i = 0 gives -0.4375, held at 0, and i = 199 gives 24.4375, held at 24, so the edges
  // repeat the outermost pixel instead of reading past it.
  const double at = std::clamp((i + 0.5) * n / d - 0.5, 0.0, n - 1.0);
  first = std::min(static_cast<int>(at), n - 1);
  share = at - first;
}

// The largest difference of any byte in `onto` of dst from the exact mix of `from` of src.
int worst_against_exact(const SDL_Surface* src, const SDL_Rect& from, const SDL_Surface* dst,
                        const SDL_Rect& onto) {
  int worst = 0;
  for (int y = 0; y < onto.h; ++y) {
    int y0 = 0;
    double fy = 0;
    place(y, from.h, onto.h, y0, fy);
    // On the last source row y0 + 1 would leave the rectangle. The share is 0 there, so using the
    // same row twice changes nothing; a source one pixel high always takes this path.
    const int y1 = std::min(y0 + 1, from.h - 1);
    for (int x = 0; x < onto.w; ++x) {
      int x0 = 0;
      double fx = 0;
      place(x, from.w, onto.w, x0, fx);
      const int x1 = std::min(x0 + 1, from.w - 1);
      for (int c = 0; c < 4; ++c) {
        // Coordinates are relative to `from`, so when a part is stretched its neighbours come from
        // inside that part, never from the pixels around it.
        auto at = [&](int sx, int sy) { return byte_at(src, from.x + sx, from.y + sy, c) * 1.0; };
        // Mixes across on both rows, then down between them: 10 and 20 above 30 and 40, with fx
        // 0.5 and fy 0.25, give 15 and 35, then 20.
        const double exact = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) +
                             (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
        const int got = byte_at(dst, onto.x + x, onto.y + y, c);
        worst = std::max(worst, std::abs(got - static_cast<int>(std::lround(exact))));
      }
    }
  }
  return worst;
}

TEST(SmoothStretch, EveryByteIsWithinALevelOfTheExactMix) {
  struct Case {
    const char* what;
    int sw, sh;
    SDL_Rect from;  // w == 0: the whole source
    int dw, dh;
    SDL_Rect onto;  // w == 0: the whole destination
  };
  const Case cases[] = {
      {"eight times up (a backdrop's raster)", 25, 45, {}, 200, 360, {}},
      {"odd factors", 13, 7, {}, 97, 53, {}},
      {"up across, down down (squashed)", 40, 60, {}, 130, 35, {}},
      {"down on both axes", 90, 70, {}, 41, 29, {}},
      {"the same size", 17, 11, {}, 17, 11, {}},
      {"one pixel", 1, 1, {}, 5, 4, {}},
      {"one column", 1, 9, {}, 6, 30, {}},
      {"one row", 9, 1, {}, 30, 6, {}},
      {"to one pixel", 12, 8, {}, 1, 1, {}},
      {"a part onto a part", 30, 20, {3, 2, 10, 8}, 60, 50, {5, 4, 37, 29}},
  };
  // Each case gets its own seed, so its pixels differ from the others' but stay the same from run
  // to run.
  unsigned seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SDL_Surface* src = random_pixels(c.sw, c.sh, seed++);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, c.dw, c.dh, 32, SDL_PIXELFORMAT_ARGB8888);
    // The stretch is given null for a whole surface, which exercises that form of the call; the
    // comparison needs the rectangle spelled out.
    const SDL_Rect from = c.from.w ? c.from : SDL_Rect{0, 0, c.sw, c.sh};
    const SDL_Rect onto = c.onto.w ? c.onto : SDL_Rect{0, 0, c.dw, c.dh};
    ASSERT_TRUE(
        sdl::stretch_smooth(src, c.from.w ? &c.from : nullptr, dst, c.onto.w ? &c.onto : nullptr));
    // One level of slack allows the stretch to round differently from the double-precision mix.
    EXPECT_LE(worst_against_exact(src, from, dst, onto), 1);
    SDL_FreeSurface(dst);
    SDL_FreeSurface(src);
  }
}

TEST(SmoothStretch, TheSourceCornersReachTheDestinationCorners) {
  SDL_Surface* src = random_pixels(7, 5, 11);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 61, 43, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(sdl::stretch_smooth(src, nullptr, dst, nullptr));
  auto pixel = [](const SDL_Surface* s, int x, int y) {
    return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
  };
  // Equality is exact here: the outermost destination centres fall beyond the outermost source
  // centres and are held there, so no neighbour is mixed in. Across, x = 60 maps to 60.5 * 7 / 61
  // - 0.5, about 6.44, held at 6.
  EXPECT_EQ(pixel(dst, 0, 0), pixel(src, 0, 0));
  EXPECT_EQ(pixel(dst, 60, 0), pixel(src, 6, 0));
  EXPECT_EQ(pixel(dst, 0, 42), pixel(src, 0, 4));
  EXPECT_EQ(pixel(dst, 60, 42), pixel(src, 6, 4));
  SDL_FreeSurface(dst);
  SDL_FreeSurface(src);
}

TEST(SmoothStretch, OnlyTheDestinationRectangleIsWritten) {
  SDL_Surface* src = random_pixels(8, 8, 3);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(dst, nullptr, 0x12345678u);
  const SDL_Rect onto{6, 5, 21, 17};
  ASSERT_TRUE(sdl::stretch_smooth(src, nullptr, dst, &onto));
  int outside_changed = 0;
  for (int y = 0; y < dst->h; ++y)
    for (int x = 0; x < dst->w; ++x) {
      // The right and bottom edges are exclusive: columns 6 to 26 and rows 5 to 21 may change, and
      // every other pixel must keep the fill.
      const bool inside = x >= onto.x && x < onto.x + onto.w && y >= onto.y && y < onto.y + onto.h;
      if (!inside &&
          static_cast<const Uint32*>(dst->pixels)[y * (dst->pitch / 4) + x] != 0x12345678u)
        ++outside_changed;
    }
  EXPECT_EQ(outside_changed, 0);
  SDL_FreeSurface(dst);
  SDL_FreeSurface(src);
}

TEST(SmoothStretch, WhatItCannotStretchItRefusesLeavingTheDestination) {
  SDL_Surface* argb = random_pixels(8, 8, 5);
  SDL_Surface* abgr = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_Surface* rgb24 = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 24, SDL_PIXELFORMAT_RGB24);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(dst, nullptr, 0x12345678u);
  // Each overrun is by a single pixel in width alone: 4 + 5 = 9 against 8, and 10 + 7 = 17 against
  // 16. The heights fit exactly.
  const SDL_Rect past_src{4, 4, 5, 4}, past_dst{10, 0, 7, 16}, empty{0, 0, 0, 5};
  struct Case {
    const char* what;
    SDL_Surface* src;
    const SDL_Rect* from;
    SDL_Surface* to;
    const SDL_Rect* onto;
  };
  const Case cases[] = {
      {"formats differ", argb, nullptr, abgr, nullptr},
      {"three bytes a pixel", rgb24, nullptr, dst, nullptr},
      {"the source rectangle reaches past its surface", argb, &past_src, dst, nullptr},
      {"the destination rectangle reaches past its surface", argb, nullptr, dst, &past_dst},
      {"an empty rectangle", argb, &empty, dst, nullptr},
  };
  // The cases share these surfaces, so they are freed only after the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(sdl::stretch_smooth(c.src, c.from, c.to, c.onto));
  }
  // Checked once after all the refusals. The flat walk over 256 pixels relies on rows without
  // gaps, a pitch of 64 bytes.
  int changed = 0;
  for (int i = 0; i < 16 * 16; ++i)
    changed += static_cast<const Uint32*>(dst->pixels)[i] != 0x12345678u;
  EXPECT_EQ(changed, 0);
  SDL_FreeSurface(dst);
  SDL_FreeSurface(rgb24);
  SDL_FreeSurface(abgr);
  SDL_FreeSurface(argb);
}

}  // namespace
}  // namespace heartfill::test
