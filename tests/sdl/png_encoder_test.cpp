// PNGs made a band of rows at a time, as a frame loop without threads makes them: whatever the
// band, the file decodes to the surface's own pixels, in as many calls as its rows take; what
// libpng refuses is a failure with its reason, never a file.
#include "platform/sdl/png_encoder.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>

#include "platform/sdl/picture_decoder.hpp"
#include "sdl_test_support.hpp"

namespace heartfill::test {
namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// A w x h picture whose neighbouring pixels all differ, in `format`: red from x, green from y,
// blue from both, and an alpha that varies too where the format has one.
SurfacePtr pattern(int w, int h, Uint32 format) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888),
               SDL_FreeSurface);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      static_cast<std::uint32_t*>(s->pixels)[y * s->pitch / 4 + x] =
          (static_cast<std::uint32_t>(255 - (x + y) % 7) << 24) |
          static_cast<std::uint32_t>((x * 37) % 256 << 16 | (y * 53) % 256 << 8 | (x * y) % 256);
  if (format == SDL_PIXELFORMAT_ARGB8888) return s;
  return SurfacePtr(SDL_ConvertSurfaceFormat(s.get(), format, 0), SDL_FreeSurface);
}

// Whether `png` decodes to exactly the pixels of `s` (ARGB8888).
::testing::AssertionResult same_pixels(const std::string& png, SDL_Surface* s) {
  const sdl::PictureDecoder::Done d = sdl::decode_png(no_sprite, png);
  if (!d.surface) return ::testing::AssertionFailure() << "does not decode: " << d.error;
  SurfacePtr decoded(d.surface, SDL_FreeSurface);
  if (d.width != s->w || d.height != s->h)
    return ::testing::AssertionFailure() << d.width << "x" << d.height << " decoded";
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      const auto want = static_cast<const std::uint32_t*>(s->pixels)[y * s->pitch / 4 + x];
      const auto got =
          static_cast<const std::uint32_t*>(d.surface->pixels)[y * d.surface->pitch / 4 + x];
      if (want != got)
        return ::testing::AssertionFailure() << std::hex << got << " at " << std::dec << x << ","
                                             << y << ", not " << std::hex << want;
    }
  return ::testing::AssertionSuccess();
}

struct Bands {
  const char* name;
  int rows;   // a call's band
  int calls;  // calls until it is done, for 13 rows
};

void PrintTo(const Bands& b, std::ostream* os) {
  *os << b.rows << " rows a call";
}

class PngEncoderBands : public ::testing::TestWithParam<Bands> {};

TEST_P(PngEncoderBands, DecodesToTheSurfacesPixels) {
  const SurfacePtr s = pattern(21, 13, SDL_PIXELFORMAT_ARGB8888);
  sdl::PngEncoder encoder(s.get());
  int calls = 0;
  while (!encoder.encode(GetParam().rows) && calls < 100) ++calls;
  EXPECT_EQ(calls + 1, GetParam().calls);
  ASSERT_FALSE(encoder.failure()) << *encoder.failure();
  EXPECT_TRUE(same_pixels(encoder.png(), s.get()));
  // Done stays done.
  EXPECT_TRUE(encoder.encode(1));
}

INSTANTIATE_TEST_SUITE_P(RowsACall, PngEncoderBands,
                         ::testing::Values(Bands{"one_row", 1, 13}, Bands{"five_rows", 5, 3},
                                           Bands{"all_rows", 13, 1}, Bands{"beyond_them", 1000, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A surface in another layout is encoded with the same pixels as its ARGB8888 copy.
TEST(PngEncoder, ASurfaceOfAnotherLayoutKeepsItsPixels) {
  const SurfacePtr s = pattern(9, 6, SDL_PIXELFORMAT_ABGR8888);
  sdl::PngEncoder encoder(s.get());
  EXPECT_TRUE(encoder.encode(6));
  ASSERT_FALSE(encoder.failure()) << *encoder.failure();
  const SurfacePtr argb(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0),
                        SDL_FreeSurface);
  EXPECT_TRUE(same_pixels(encoder.png(), argb.get()));
}

// libpng refuses a picture without width: the encoder ends failed, with libpng's reason, and
// holds no file.
TEST(PngEncoder, WhatLibpngRefusesFailsWithItsReason) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 0, 4, 32, SDL_PIXELFORMAT_ARGB8888),
               SDL_FreeSurface);
  ASSERT_TRUE(s) << SDL_GetError();
  sdl::PngEncoder encoder(s.get());
  EXPECT_TRUE(encoder.encode(4));
  ASSERT_TRUE(encoder.failure());
  EXPECT_NE(encoder.failure()->find("cannot encode the PNG: "), std::string::npos);
  EXPECT_NE(encoder.failure()->find("Invalid IHDR data"), std::string::npos) << *encoder.failure();
  EXPECT_TRUE(encoder.png().empty());
}

}  // namespace
}  // namespace heartfill::test
