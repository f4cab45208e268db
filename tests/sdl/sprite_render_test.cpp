// The renderer puts sprites where the draw list says: origin, scale, counter-clockwise rotation
// about the origin, tint, alpha and parts of frames, checked on the real software renderer's
// pixels; and the steady-size texture that replaces per-frame scaling draws the same pixels.
#include <gtest/gtest.h>

#include "platform/canvas.hpp"
#include "sdl_test_support.hpp"

namespace heartfill::test {
namespace {

// 100 x 40: the left half white, the right half black, so that the direction of a rotation
// shows.
constexpr const char* probe_svg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"40\" "
    "viewBox=\"0 0 100 40\"><rect x=\"0\" y=\"0\" width=\"50\" height=\"40\" fill=\"#FFFFFF\"/>"
    "<rect x=\"50\" y=\"0\" width=\"50\" height=\"40\" fill=\"#000000\"/></svg>";

class SpriteRender : public ::testing::Test {
 protected:
  SpriteRender() : assets(Art{{"probe.svg", probe_svg}}), host(assets.str()) {
    SpriteInfo info;
    info.name = "probe";
    info.width = 100;
    info.height = 40;
    info.xorigin = 0;
    info.yorigin = 20;
    info.frames = {"probe.svg"};
    probe = sprites.add(info);
    host.host->use_sprites(sprites);
    list.transform.view = Rect{0, 0, 800, 600};
    list.transform.port = Rect{0, 0, 800, 600};
    list.transform.surface = Size{800, 600};
  }

  SurfacePixels draw(const std::vector<DrawCmd>& cmds) {
    list.commands = cmds;
    host.host->present(list);
    auto p = host.host->pixels();
    EXPECT_TRUE(p);
    return p.value_or(SurfacePixels{});
  }

  DrawCmd backdrop() const {
    DrawCmd c;
    c.kind = DrawCmd::Kind::rect;
    c.x2 = 800;
    c.y2 = 600;
    c.colour = make_colour(0, 255, 0);
    return c;
  }

  DrawCmd sprite(double x, double y, double xs, double ys, double angle, Colour tint,
                 double alpha) const {
    DrawCmd c;
    c.kind = DrawCmd::Kind::sprite;
    c.sprite = probe;
    c.x = x;
    c.y = y;
    c.xs = xs;
    c.ys = ys;
    c.angle = angle;
    c.colour = tint;
    c.alpha = alpha;
    return c;
  }

  TestAssets assets;
  OffscreenHost host;
  SpriteTable sprites;
  SpriteId probe = no_sprite;
  DrawList list;
};

TEST_F(SpriteRender, ScaledRotatedTintedSpriteLandsWhereTheListSays) {
  // Origin at (400, 300), twice as long, turned 90 degrees counter-clockwise: the white half
  // (tinted red) runs from the origin up to y 200, the black half on up to y 100, 40 wide.
  const SurfacePixels p = draw({backdrop(), sprite(400, 300, 2, 1, 90, c_red, 1)});
  struct Probe {
    int x, y, r, g, b;
  };
  const Probe probes[] = {
      {400, 290, 255, 0, 0}, {400, 210, 255, 0, 0}, {385, 250, 255, 0, 0},
      {415, 250, 255, 0, 0}, {400, 190, 0, 0, 0},   {400, 110, 0, 0, 0},
      {400, 310, 0, 255, 0},  // below the origin: a clockwise turn would have drawn here
      {400, 90, 0, 255, 0},  {375, 250, 0, 255, 0}, {425, 250, 0, 255, 0},
      {500, 300, 0, 255, 0},  // unturned, the sprite would lie to the right of the origin
  };
  for (const Probe& q : probes)
    EXPECT_TRUE(near_rgb(p.at(q.x, q.y), q.r, q.g, q.b)) << "at (" << q.x << ", " << q.y << ")";
}

TEST_F(SpriteRender, AlphaAndTintBlendOverWhatLiesBeneath) {
  // Half size, blue at half alpha over green: the white half becomes half blue, half green.
  const SurfacePixels p =
      draw({backdrop(), sprite(100, 500, 0.5, 0.5, 0, make_colour(0, 0, 255), 0.5)});
  EXPECT_TRUE(near_rgb(p.at(110, 500), 0, 128, 128, 10));
  EXPECT_TRUE(near_rgb(p.at(140, 500), 0, 128, 0, 10));  // the black half, half over green
  EXPECT_TRUE(near_rgb(p.at(110, 515), 0, 255, 0));      // below its 20 rows
}

// At its own size a sprite is copied straight from its pixels; mirrored it goes through a
// texture: both blend the same tint and alpha, pixel for mirrored pixel.
TEST_F(SpriteRender, AtItsOwnSizeATintedFadedSpriteBlendsAsItsMirrorImageDoes) {
  const Colour blue = make_colour(0, 0, 255);
  const SurfacePixels p = draw(
      {backdrop(), sprite(100, 300, 1, 1, 0, blue, 0.5), sprite(700, 300, -1, 1, 0, blue, 0.5)});
  EXPECT_TRUE(near_rgb(p.at(120, 300), 0, 128, 128, 10));  // white half: half blue, half green
  EXPECT_TRUE(near_rgb(p.at(170, 300), 0, 128, 0, 10));    // black half, half over green
  EXPECT_TRUE(near_rgb(p.at(120, 325), 0, 255, 0));        // below its 20 rows
  int differing = 0;
  for (int y = 275; y < 325; ++y)
    for (int x = 0; x < 100; ++x) differing += p.at(100 + x, y) != p.at(699 - x, y);
  EXPECT_EQ(differing, 0);
}

TEST_F(SpriteRender, MirroredScaleFlipsAboutTheOrigin) {
  // A negative x scale mirrors the sprite to the left of its origin.
  const SurfacePixels p = draw({backdrop(), sprite(400, 300, -1, 1, 0, c_white, 1)});
  EXPECT_TRUE(near_rgb(p.at(380, 300), 255, 255, 255));
  EXPECT_TRUE(near_rgb(p.at(320, 300), 0, 0, 0));
  EXPECT_TRUE(near_rgb(p.at(420, 300), 0, 255, 0));
}

TEST_F(SpriteRender, PartOfAFrameDrawsOnlyThatPartAtItsCorner) {
  Canvas canvas(list, sprites, host.host->metrics());
  list.commands = {backdrop()};
  // The black half only, its top-left corner at (600, 400), twice as high.
  canvas.sprite_part(probe, 0, 50, 0, 50, 40, 600, 400, 1, 2, c_white, 1);
  host.host->present(list);
  const SurfacePixels p = host.host->pixels().value();
  EXPECT_TRUE(near_rgb(p.at(625, 420), 0, 0, 0));
  EXPECT_TRUE(near_rgb(p.at(625, 470), 0, 0, 0));
  EXPECT_TRUE(near_rgb(p.at(655, 420), 0, 255, 0));
  EXPECT_TRUE(near_rgb(p.at(625, 485), 0, 255, 0));
  EXPECT_TRUE(near_rgb(p.at(595, 420), 0, 255, 0));
}

TEST_F(SpriteRender, ASteadyScaleDrawsTheSamePixelsFromItsOwnTexture) {
  // The first frame scales the plain texture; from the second the scaled size has a texture
  // of its own. Both must put the sprite in the same place.
  const std::vector<DrawCmd> cmds = {backdrop(), sprite(100, 100, 3.3, 2.2, 0, c_white, 1)};
  const SurfacePixels first = draw(cmds);
  const SurfacePixels second = draw(cmds);
  const SurfacePixels third = draw(cmds);
  // 330 x 88 from (100, 56): white up to x 265, black beyond.
  const int xs[] = {102, 150, 262, 268, 320, 428, 432};
  const int ys[] = {58, 100, 142, 146};
  for (int x : xs)
    for (int y : ys) {
      EXPECT_TRUE(near_rgb(first.at(x, y), red_of(second.at(x, y)), green_of(second.at(x, y)),
                           blue_of(second.at(x, y)), 40))
          << "at (" << x << ", " << y << ")";
      EXPECT_EQ(second.at(x, y), third.at(x, y));
    }
  EXPECT_TRUE(near_rgb(second.at(200, 100), 255, 255, 255));
  EXPECT_TRUE(near_rgb(second.at(330, 100), 0, 0, 0));
  EXPECT_TRUE(near_rgb(second.at(440, 100), 0, 255, 0));
  EXPECT_TRUE(near_rgb(second.at(200, 150), 0, 255, 0));
}

TEST_F(SpriteRender, TheViewMapsLayoutUnitsOntoThePort) {
  // The view shows the layout from (-100, -50) at half size in the surface: layout (400, 300)
  // lands on surface pixel (250, 175).
  list.transform.view = Rect{-100, -50, 1600, 1200};
  const SurfacePixels p = draw({backdrop(), sprite(400, 300, 1, 1, 0, c_white, 1)});
  EXPECT_TRUE(near_rgb(p.at(260, 175), 255, 255, 255));  // white half: x 250 to 275
  EXPECT_TRUE(near_rgb(p.at(290, 175), 0, 0, 0));        // black half: x 275 to 300
  EXPECT_TRUE(near_rgb(p.at(245, 175), 0, 255, 0));
  EXPECT_TRUE(near_rgb(p.at(260, 188), 0, 255, 0));  // 20 layout rows, 10 pixels
}

}  // namespace
}  // namespace heartfill::test

namespace heartfill::test {
namespace {

TEST_F(SpriteRender, BlendedFillsMixByAlphaAndStayInsideThePort) {
  // The port is a window of the surface; what lies outside it is never drawn on.
  list.transform.port = Rect{100, 100, 400, 300};
  list.transform.view = Rect{0, 0, 400, 300};
  DrawCmd quarter_red;
  quarter_red.kind = DrawCmd::Kind::rect;
  quarter_red.x2 = 400;
  quarter_red.y2 = 300;
  quarter_red.colour = c_red;
  quarter_red.alpha = 0.25;
  DrawCmd green = backdrop();
  green.x = -1000;
  green.y = -1000;  // all of the layout, clipped to the port
  const SurfacePixels p = draw({green, quarter_red});
  EXPECT_TRUE(near_rgb(p.at(300, 250), 64, 191, 0, 3));
  EXPECT_TRUE(near_rgb(p.at(101, 101), 64, 191, 0, 3));
  EXPECT_TRUE(near_rgb(p.at(498, 398), 64, 191, 0, 3));
  EXPECT_TRUE(near_rgb(p.at(99, 250), 0, 0, 0));   // left of the port: cleared, untouched
  EXPECT_TRUE(near_rgb(p.at(300, 401), 0, 0, 0));  // below it
  EXPECT_EQ(p.at(300, 250) >> 24, 255u);           // an opaque surface stays opaque
}

}  // namespace
}  // namespace heartfill::test
