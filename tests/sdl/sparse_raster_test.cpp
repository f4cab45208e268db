// Mostly clear art rastered only where it shows: the parts put together are the whole picture's
// raster, pixel for pixel at one pixel a unit (the backdrop's decoration, and small fixtures
// with shapes across block edges and faint rims), within two levels at other scales; the parts
// never overlap and cover much less than the picture; art that is not so is left to the whole
// raster.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sdl/art_rasters.hpp"

namespace heartfill::test {
namespace {

std::string read_art(const std::string& file) {
  std::ifstream in(std::string(HEARTFILL_ASSETS) + "/art/" + file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

SpriteInfo art_info(double w, double h) {
  SpriteInfo info;
  info.width = w;
  info.height = h;
  return info;
}

// The first pixel where two ARGB8888 surfaces of one size differ by more than `levels` in a
// channel as drawn (its alpha, or its colour times its alpha), or "" when none does.
std::string first_difference(SDL_Surface* a, SDL_Surface* b, int levels) {
  if (a->w != b->w || a->h != b->h) return "sizes differ";
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x) {
      const Uint32 pa = static_cast<const Uint32*>(a->pixels)[y * (a->pitch / 4) + x];
      const Uint32 pb = static_cast<const Uint32*>(b->pixels)[y * (b->pitch / 4) + x];
      // As drawn over a backdrop: each colour weighed by its alpha.
      const int aa = static_cast<int>(pa >> 24), ab = static_cast<int>(pb >> 24);
      for (int shift = 0; shift < 32; shift += 8) {
        const int ca = static_cast<int>((pa >> shift) & 255u) * (shift == 24 ? 255 : aa);
        const int cb = static_cast<int>((pb >> shift) & 255u) * (shift == 24 ? 255 : ab);
        if (std::abs(ca - cb) <= levels * 255) continue;
        std::ostringstream m;
        m << "(" << x << ", " << y << "): " << std::hex << pa << " against " << pb;
        return m.str();
      }
    }
  return "";
}

// Checks the parts of `svg` at w x h against its whole raster, each channel within `levels`;
// the parts' share of the picture's area.
double check_parts(const std::string& svg, double art_w, double art_h, int w, int h,
                   int levels = 0) {
  std::string error;
  SDL_Surface* whole = sdl::raster_frame(svg, art_info(art_w, art_h), w, h, error);
  EXPECT_TRUE(whole) << error;
  std::optional<std::vector<sdl::ShownBlock>> parts = sdl::raster_shown(svg, w, h);
  EXPECT_TRUE(parts.has_value());
  if (!whole || !parts) {
    SDL_FreeSurface(whole);
    return 1;
  }
  long long area = 0;
  for (std::size_t i = 0; i < parts->size(); ++i) {
    const sdl::ShownBlock& p = (*parts)[i];
    const SDL_Rect r{p.x, p.y, p.pixels->w, p.pixels->h};
    area += static_cast<long long>(r.w) * r.h;
    EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h) << "part " << i;
    for (std::size_t j = 0; j < i; ++j) {
      const sdl::ShownBlock& q = (*parts)[j];
      const SDL_Rect o{q.x, q.y, q.pixels->w, q.pixels->h};
      EXPECT_FALSE(SDL_HasIntersection(&r, &o)) << "parts " << j << " and " << i << " overlap";
    }
  }
  SDL_Surface* joined = sdl::join_blocks(*parts, w, h);
  EXPECT_EQ(first_difference(whole, joined, levels), "");
  SDL_FreeSurface(joined);
  sdl::free_blocks(*parts);
  SDL_FreeSurface(whole);
  return static_cast<double>(area) / (static_cast<double>(w) * h);
}

TEST(SparseRaster, TheDecorationsPartsAreItsWholeRaster) {
  const std::string decor = read_art("s_backdrop_decor.svg");
  ASSERT_FALSE(decor.empty());
  // Every display shape draws it at its plain size, one pixel a unit: exactly its pixels.
  EXPECT_LT(check_parts(decor, 800, 1280, 800, 1280), 0.35);
  // Drawn larger or smaller (a surface capped in size, the sample sheet), a part's place in
  // the SVG's units is no longer a whole number, and an edge's coverage may round the other
  // way: within two levels as drawn.
  const int sizes[][2] = {{1080, 1728}, {450, 720}, {675, 1080}, {720, 1152}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s[0]) + " x " + std::to_string(s[1]));
    EXPECT_LT(check_parts(decor, 800, 1280, s[0], s[1], 2), 0.6);
  }
}

TEST(SparseRaster, ShapesAcrossBlockEdgesAndFaintRimsAreKept) {
  // 512 x 512: a soft circle whose clear rim reaches over the corner of four blocks, a faint
  // heart-sized path across a column's edge, a dot in the last block's last pixels, and two
  // squares whose boxes their own attributes do not tell (in a group, moved).
  const std::string svg =
      "<?xml version=\"1.0\"?>\n<!-- a <svg in a comment is no root -->\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" "
      "viewBox=\"0 0 512 512\"><defs><radialGradient id=\"g\" cx=\"0.5\" cy=\"0.5\" r=\"0.5\">"
      "<stop offset=\"0\" stop-color=\"#FFFFFF\" stop-opacity=\"0.8\"/>"
      "<stop offset=\"1\" stop-color=\"#FFFFFF\" stop-opacity=\"0\"/></radialGradient></defs>"
      "<circle cx=\"128\" cy=\"128\" r=\"40\" fill=\"url(#g)\"/>"
      "<path d=\"M300,60 L340,60 L330,110 Z\" fill=\"#E0245E\" fill-opacity=\"0.05\"/>"
      "<rect x=\"500\" y=\"500\" width=\"12\" height=\"12\" fill=\"#E0245E\"/>"
      "<g><rect x=\"200\" y=\"400\" width=\"30\" height=\"30\" fill=\"#E0245E\"/></g>"
      "<rect x=\"10\" y=\"10\" width=\"30\" height=\"30\" fill=\"#E0245E\" "
      "transform=\"translate(0 250)\"/></svg>";
  EXPECT_LT(check_parts(svg, 512, 512, 512, 512), 0.4);
  // At another scale the blocks fall elsewhere in the picture.
  EXPECT_LT(check_parts(svg, 512, 512, 691, 691), 0.4);
}

TEST(SparseRaster, ArtThatIsNotMostlyClearIsLeftToTheWholeRaster) {
  const std::string filled =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\">"
      "<rect x=\"0\" y=\"0\" width=\"400\" height=\"380\" fill=\"#E0245E\"/></svg>";
  const std::string dot =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\">"
      "<rect x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#E0245E\"/></svg>";
  const std::string clear =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\"></svg>";
  const std::string sizeless = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>";
  struct Case {
    const char* what;
    const std::string& svg;
    int w, h;
  };
  const Case cases[] = {
      {"mostly shown", filled, 400, 400},
      {"entirely clear", clear, 400, 400},
      {"too small to gain", dot, 200, 200},
      {"stretched from its own proportions", dot, 400, 600},
      {"no size to read", sizeless, 400, 400},
  };
  for (const Case& c : cases) EXPECT_FALSE(sdl::raster_shown(c.svg, c.w, c.h)) << c.what;
  // The dot alone at full size is mostly clear.
  std::optional<std::vector<sdl::ShownBlock>> parts = sdl::raster_shown(dot, 400, 400);
  ASSERT_TRUE(parts.has_value());
  EXPECT_EQ(parts->size(), 1u);
  sdl::free_blocks(*parts);
}

}  // namespace
}  // namespace heartfill::test
