// A mostly clear picture kept as its shown blocks: a block stays when any one of its pixels shows
// anything, however faint and wherever in the block it lies (the short blocks of the last row and
// column included), and every other block goes; a picture that is mostly shown is kept whole.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "platform/sdl/art_rasters.hpp"

namespace heartfill::test {
namespace {

using sdl::block_side;

// A w x h ARGB8888 picture, clear but for the given pixels (alpha 1: barely there).
SDL_Surface* clear_but(int w, int h, const std::vector<std::pair<int, int>>& shown) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (const auto& [x, y] : shown)
    static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = 0x01FFFFFFu;
  return s;
}

std::set<std::pair<int, int>> corners(const std::vector<sdl::ShownBlock>& blocks) {
  std::set<std::pair<int, int>> at;
  for (const sdl::ShownBlock& b : blocks) at.insert({b.x, b.y});
  return at;
}

TEST(ShownBlocks, ABlockStaysWhenAnyOfItsPixelsShows) {
  // 300 x 300: blocks of 64 at 0, 64, 128, 192 and a short one (44) at 256, in each direction.
  struct Case {
    const char* where;
    int x, y;
    std::pair<int, int> block;
  };
  const Case cases[] = {
      {"a block's first pixel", 64, 64, {64, 64}},
      {"a block's last pixel", 127, 191, {64, 128}},
      {"the last pixel of a row", 299, 10, {256, 0}},
      {"the last row's first pixel", 0, 299, {0, 256}},
      {"the picture's last pixel", 299, 299, {256, 256}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    SDL_Surface* s = clear_but(300, 300, {{c.x, c.y}});
    std::optional<std::vector<sdl::ShownBlock>> blocks = sdl::shown_blocks(s);
    ASSERT_TRUE(blocks.has_value());
    EXPECT_EQ(corners(*blocks), (std::set<std::pair<int, int>>{c.block}));
    // The block holds the picture's pixels there, the shown one included.
    const sdl::ShownBlock& b = blocks->front();
    const auto* px = static_cast<const Uint32*>(b.pixels->pixels);
    EXPECT_EQ(px[(c.y - b.y) * (b.pixels->pitch / 4) + (c.x - b.x)], 0x01FFFFFFu);
    sdl::free_blocks(*blocks);
    SDL_FreeSurface(s);
  }
}

TEST(ShownBlocks, AMostlyShownPictureIsKeptWhole) {
  // 19 of the 25 blocks show something: more than three quarters.
  std::vector<std::pair<int, int>> shown;
  for (int by = 0; by < 5; ++by)
    for (int bx = 0; bx < 4; ++bx) shown.push_back({bx * block_side + 5, by * block_side + 5});
  shown.resize(19);
  SDL_Surface* s = clear_but(300, 300, shown);
  EXPECT_FALSE(sdl::shown_blocks(s).has_value());
  SDL_FreeSurface(s);
  // 18 of 25 leave enough clear to keep the blocks alone.
  shown.resize(18);
  s = clear_but(300, 300, shown);
  std::optional<std::vector<sdl::ShownBlock>> blocks = sdl::shown_blocks(s);
  ASSERT_TRUE(blocks.has_value());
  EXPECT_EQ(blocks->size(), 18u);
  sdl::free_blocks(*blocks);
  SDL_FreeSurface(s);
}

}  // namespace
}  // namespace heartfill::test
