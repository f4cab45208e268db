// Rounded rectangles copied from a texture made once show what their blended triangles drawn
// straight show, to the pixel, whatever their corners leave of the solid middle the texture
// fills without triangles.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sdl_test_support.hpp"

namespace heartfill::test {
namespace {

struct Shape {
  const char* what;
  Rect r;
  double radius, soft;
};

std::vector<std::uint32_t> drawn(const Shape& s, bool textures) {
  OffscreenHost sdl(HEARTFILL_ASSETS);
  sdl.host->round_rects_from_textures(textures);
  DrawList list;
  list.transform.view = Rect{0, 0, 800, 600};
  list.transform.port = Rect{0, 0, 800, 600};
  list.transform.surface = Size{800, 600};
  list.commands.push_back(rect_command(Rect{0, 0, 800, 600}, make_colour(20, 120, 40), 1));
  DrawCmd c = rect_command(s.r, make_colour(250, 200, 60), 0.8);
  c.radius = s.radius;
  c.soft = s.soft;
  list.commands.push_back(c);
  sdl.host->present(list);
  return sdl.host->pixels().value().argb;
}

TEST(RoundedShapes, FromTheirTexturesAreTheTrianglesDrawnStraight) {
  // Where the middle is filled and where the corners leave none (all triangles).
  const Shape shapes[] = {
      {"a card: round corners with a sharp edge", {100.3, 80.6, 500, 300}, 36, 0},
      {"a shadow: its fading band within its corners", {90.5, 70.25, 520.5, 330}, 36, 44},
      {"a fading band wider than its corners", {90.5, 70.25, 520.5, 330}, 20, 44},
      {"a pill: its corners meet top to bottom", {200, 200, 400.7, 230}, 400, 2},
      {"narrower than its band", {300, 300, 306, 400}, 4, 30},
  };
  for (const Shape& s : shapes) {
    const std::vector<std::uint32_t> from_texture = drawn(s, true);
    const std::vector<std::uint32_t> straight = drawn(s, false);
    ASSERT_EQ(from_texture.size(), straight.size()) << s.what;
    std::size_t differing = 0, shape_pixels = 0;
    for (std::size_t i = 0; i < straight.size(); ++i) {
      differing += from_texture[i] != straight[i];
      shape_pixels += straight[i] != straight[0];
    }
    EXPECT_EQ(differing, 0u) << s.what;
    EXPECT_GT(shape_pixels, 0u) << s.what << ": nothing drawn";
  }
}

}  // namespace
}  // namespace heartfill::test
