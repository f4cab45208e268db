// PNGs read a band of rows at a time, as a frame loop without threads reads them: for every kind
// of picture the pixels are those libpng's simplified reader gives for the whole picture (the
// reader the host used alone before), in as many calls as the rows take where the rows' reader
// covers the kind, and in one where it leaves the picture to the simplified reader; a picture
// cut short fails with libpng's reason at the band that meets the cut, and gives no picture.
#include "platform/sdl/png_decoder.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace heartfill::test {
namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

constexpr int width = 13, height = 11;

struct Kind {
  const char* name;
  int colour_type;  // PNG_COLOR_TYPE_*
  int bit_depth;
  bool interlaced;
  bool transparency;  // a tRNS chunk
  double gamma;       // a gAMA chunk's value; 0 for none
  int calls;          // decode(3) calls until done, for 11 rows
};

void PrintTo(const Kind& k, std::ostream* os) {
  *os << k.name;
}

void append(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

void no_flush(png_structp) {}

// A width x height PNG of `kind` whose samples look random, written by libpng.
std::string picture(const Kind& kind) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, append, no_flush);
  // Small IDAT chunks, so that a cut file still holds the first rows' data whole.
  png_set_compression_buffer_size(png, 64);
  png_set_IHDR(png, info, width, height, kind.bit_depth, kind.colour_type,
               kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (int i = 0; i < 16; ++i)
    palette.push_back({static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i * 9),
                       static_cast<png_byte>(i * 5)});
  if (kind.colour_type == PNG_COLOR_TYPE_PALETTE)
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (kind.transparency) {
    png_byte alphas[4] = {0, 90, 180, 255};
    png_color_16 key{};
    key.red = key.gray = 3;
    if (kind.colour_type == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(png, info, alphas, 4, nullptr);
    } else {
      png_set_tRNS(png, info, nullptr, 0, &key);
    }
  }
  if (kind.gamma > 0) png_set_gAMA(png, info, kind.gamma);
  png_write_info(png, info);
  if (kind.interlaced) png_set_interlace_handling(png);
  const int channels = png_get_channels(png, info);
  const int sample_bytes = kind.bit_depth == 16 ? 2 : 1;
  std::vector<std::vector<png_byte>> rows(height);
  for (int y = 0; y < height; ++y) {
    std::vector<png_byte>& row = rows[y];
    row.assign(png_get_rowbytes(png, info), 0);
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) {
        // A hash of the sample's place: neighbours differ, and the rows compress little.
        std::uint32_t h = static_cast<std::uint32_t>((y * width + x) * 4 + c);
        h = (h ^ (h >> 16)) * 0x45d9f3bu;
        h = (h ^ (h >> 16)) * 0x45d9f3bu;
        const int value = static_cast<int>((h ^ (h >> 16)) & 0xff);
        if (kind.bit_depth < 8) {
          const int per_byte = 8 / kind.bit_depth;
          const int sample = value % (1 << kind.bit_depth);
          const int shift = 8 - kind.bit_depth * (x % per_byte + 1);
          row[x / per_byte] = static_cast<png_byte>(row[x / per_byte] | sample << shift);
        } else {
          for (int b = 0; b < sample_bytes; ++b)
            row[(x * channels + c) * sample_bytes + b] = static_cast<png_byte>(value ^ (b * 77));
        }
      }
  }
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// What libpng's simplified reader makes of `png` as ARGB8888's bytes, row after row.
std::vector<std::uint8_t> simplified(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  image.format = SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  std::vector<std::uint8_t> out(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) return {};
  return out;
}

std::vector<std::uint8_t> bytes_of(SDL_Surface* s) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    out.insert(out.end(), row, row + s->w * 4);
  }
  return out;
}

class PngDecoderKinds : public ::testing::TestWithParam<Kind> {};

TEST_P(PngDecoderKinds, GivesTheSimplifiedReadersPixels) {
  const Kind& kind = GetParam();
  const std::string png = picture(kind);
  ASSERT_FALSE(png.empty());
  const std::vector<std::uint8_t> want = simplified(png);
  ASSERT_EQ(want.size(), static_cast<std::size_t>(width * height * 4));

  sdl::PngDecoder decoder(png);
  int calls = 1;
  for (; !decoder.decode(3) && calls < 100; ++calls) EXPECT_EQ(decoder.take_surface(), nullptr);
  EXPECT_EQ(calls, kind.calls);
  ASSERT_FALSE(decoder.failure()) << *decoder.failure();
  SurfacePtr got(decoder.take_surface(), SDL_FreeSurface);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->format->format, SDL_PIXELFORMAT_ARGB8888);
  EXPECT_EQ(got->w, width);
  EXPECT_EQ(got->h, height);
  EXPECT_EQ(bytes_of(got.get()), want);
  EXPECT_EQ(decoder.take_surface(), nullptr);  // given once
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, PngDecoderKinds,
    ::testing::Values(Kind{"rgb", PNG_COLOR_TYPE_RGB, 8, false, false, 0, 4},
                      Kind{"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, 0, 4},
                      Kind{"rgb_keyed", PNG_COLOR_TYPE_RGB, 8, false, true, 0, 4},
                      Kind{"palette_4bit_transparent", PNG_COLOR_TYPE_PALETTE, 4, false, true, 0,
                           4},
                      Kind{"gray", PNG_COLOR_TYPE_GRAY, 8, false, false, 0, 4},
                      Kind{"gray_1bit", PNG_COLOR_TYPE_GRAY, 1, false, false, 0, 4},
                      Kind{"gray_alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, 0, 4},
                      Kind{"rgb_linear_gamma", PNG_COLOR_TYPE_RGB, 8, false, false, 1.0, 4},
                      Kind{"rgba_16bit", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false, 0, 1},
                      Kind{"rgb_interlaced", PNG_COLOR_TYPE_RGB, 8, true, false, 0, 1}),
    [](const ::testing::TestParamInfo<Kind>& i) { return std::string(i.param.name); });

// A picture cut inside its pixel data reads its first bands and fails at the one that meets the
// cut; bytes that are no PNG fail at the first call.
TEST(PngDecoder, APictureCutShortFailsWhereTheCutIs) {
  const std::string whole = picture(Kind{"rgb", PNG_COLOR_TYPE_RGB, 8, false, false, 0, 4});
  ASSERT_FALSE(whole.empty());
  // The picture's rows compress little and lie in small IDAT chunks: half the file holds about
  // half the rows.
  const std::string cut = whole.substr(0, whole.size() / 2);
  sdl::PngDecoder decoder(cut);
  EXPECT_FALSE(decoder.decode(1)) << decoder.failure().value_or("");
  int calls = 1;
  while (!decoder.decode(1) && calls < 100) ++calls;
  EXPECT_GT(calls, 1);
  EXPECT_LT(calls, height);
  ASSERT_TRUE(decoder.failure());
  EXPECT_EQ(decoder.failure()->rfind("the PNG cannot be decoded: ", 0), 0u) << *decoder.failure();
  EXPECT_EQ(decoder.take_surface(), nullptr);

  sdl::PngDecoder none(std::string_view("not a picture at all"));
  EXPECT_TRUE(none.decode(1));
  ASSERT_TRUE(none.failure());
  EXPECT_EQ(none.failure()->rfind("the PNG cannot be decoded: ", 0), 0u) << *none.failure();
  EXPECT_EQ(none.take_surface(), nullptr);
}

// The warm-up before a first download writes an 8-bit RGB picture (a download's kind) and reads
// it back through the band reader: it says so only when every pixel came back.
TEST(PngDecoder, TheWarmUpReadsBackThePictureItWrites) {
  EXPECT_TRUE(sdl::warm_up_png_reading());
}

}  // namespace
}  // namespace heartfill::test
