// What keeps a frame cheap on the real renderer, checked through its counters and pixels: an
// unchanged frame is neither rendered nor shown; solid art is a fill at any size and is rastered
// once; a texture drawn at its own size is copied at exactly that size wherever it stands; a
// turned sprite draws from a texture per degree; the text cache keeps a flood of lines drawn
// once to a small budget and counts the textures of its lines; an over-long line is rendered only
// for what the surface shows; and draws far larger than the surface are clipped to it before
// anything is allocated for them.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

#include "ads/house_app.hpp"
#include "app/app.hpp"
#include "platform/canvas.hpp"
#include "platform/script.hpp"
#include "platform/sdl/art_rasters.hpp"
#include "platform/sdl/host_threads.hpp"
#include "platform/sdl/picture_cache.hpp"
#include "sdl_test_support.hpp"
#include "state/globals.hpp"

namespace heartfill::test {
namespace {

// 100 x 100 of one colour, as the dim panel's art is.
constexpr const char* solid_svg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" "
    "viewBox=\"0 0 100 100\"><rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" "
    "fill=\"#3366CC\"/></svg>";
// 100 x 40: the left half white, the right half black.
constexpr const char* halves_svg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"40\" "
    "viewBox=\"0 0 100 40\"><rect x=\"0\" y=\"0\" width=\"50\" height=\"40\" fill=\"#FFFFFF\"/>"
    "<rect x=\"50\" y=\"0\" width=\"50\" height=\"40\" fill=\"#000000\"/></svg>";

// 512 x 384, clear but for a red square near the top-left corner and a blue one near the
// bottom-right: most of its blocks show nothing.
constexpr const char* dots_svg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"384\" "
    "viewBox=\"0 0 512 384\"><rect x=\"10\" y=\"10\" width=\"90\" height=\"60\" "
    "fill=\"#FF0000\"/><rect x=\"400\" y=\"300\" width=\"100\" height=\"70\" "
    "fill=\"#0000FF\"/></svg>";

// 100 x 100: a disc filling it, clear around (a round button's art).
constexpr const char* disc_svg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" "
    "viewBox=\"0 0 100 100\"><circle cx=\"50\" cy=\"50\" r=\"49\" fill=\"#C02040\"/></svg>";

constexpr FontId name_font = 6;

class FrameCost : public ::testing::Test {
 protected:
  FrameCost()
      : assets(Art{{"solid.svg", solid_svg},
                   {"halves.svg", halves_svg},
                   {"dots.svg", dots_svg},
                   {"disc.svg", disc_svg}}),
        host(assets.str()) {
    solid = add("solid", 100, 100, 0, 0, "solid.svg");
    halves = add("halves", 100, 40, 0, 20, "halves.svg");
    dots = add("dots", 512, 384, 0, 0, "dots.svg");
    disc = add("disc", 100, 100, 50, 50, "disc.svg");
    host.host->use_sprites(sprites);
    list.transform.view = Rect{0, 0, 800, 600};
    list.transform.port = Rect{0, 0, 800, 600};
    list.transform.surface = Size{800, 600};
  }

  // A second host on the same art that draws every frame whole: what each frame must show.
  std::unique_ptr<OffscreenHost> whole_frames_host() {
    auto whole = std::make_unique<OffscreenHost>(assets.str());
    whole->host->use_sprites(sprites);
    whole->host->draw_whole_frames(true);
    return whole;
  }

  SpriteId add(const std::string& name, double w, double h, double xo, double yo,
               const std::string& file) {
    SpriteInfo info;
    info.name = name;
    info.width = w;
    info.height = h;
    info.xorigin = xo;
    info.yorigin = yo;
    info.frames = {file};
    return sprites.add(info);
  }

  // Draws on green what `fill` puts in the canvas.
  void draw(const std::function<void(Canvas&)>& fill) {
    list.commands.clear();
    Canvas c(list, sprites, host.host->metrics());
    c.rect(0, 0, 800, 600, make_colour(0, 255, 0), 1);
    c.set_colour(c_black);
    fill(c);
    host.host->present(list);
  }
  SurfacePixels pixels() { return host.host->pixels().value(); }
  RenderStats stats() const { return host.host->render_stats(); }

  TestAssets assets;
  OffscreenHost host;
  SpriteTable sprites;
  SpriteId solid = no_sprite;
  SpriteId halves = no_sprite;
  SpriteId dots = no_sprite;
  SpriteId disc = no_sprite;
  DrawList list;
};

TEST_F(FrameCost, AFrameEqualToTheLastIsNeitherRenderedNorShown) {
  auto frame = [&](double x) {
    draw([&](Canvas& c) { c.sprite(halves, 0, x, 300, 1, 1, 0, c_white, 1); });
  };
  frame(100);
  const RenderStats first = stats();
  EXPECT_EQ(first.presents, 1u);
  frame(100);
  frame(100);
  EXPECT_EQ(stats().presents, 1u);
  EXPECT_EQ(stats().unchanged, 2u);
  EXPECT_EQ(stats().clears, first.clears);
  // The surface still shows the frame: the white half at x 100..150.
  EXPECT_TRUE(near_rgb(pixels().at(120, 300), 255, 255, 255));

  // One command moved: rendered again, and the picture follows.
  frame(300);
  EXPECT_EQ(stats().presents, 2u);
  EXPECT_TRUE(near_rgb(pixels().at(120, 300), 0, 255, 0));
  EXPECT_TRUE(near_rgb(pixels().at(320, 300), 255, 255, 255));

  // An open question is drawn over the same list: that is a new picture too.
  host.host->ask_question("Rate us?");
  frame(300);
  EXPECT_EQ(stats().presents, 3u);
  frame(300);
  EXPECT_EQ(stats().presents, 3u);
  ASSERT_TRUE(host.host->panels().answer_question(true, host.host->metrics()));
  frame(300);
  EXPECT_EQ(stats().presents, 4u);
}

TEST_F(FrameCost, SolidArtIsAFillAtAnySizeAndIsRasteredOnce) {
  draw([&](Canvas& c) { c.sprite(solid, 0, 10, 10, 1, 1, 0, c_white, 1); });
  const std::uint64_t rastered = stats().art_rasterised;
  EXPECT_EQ(rastered, 1u);
  // Stretched over the surface for several frames running, tinted and half transparent, as the
  // dim panel is: still a fill, never a raster at the new size.
  for (int i = 0; i < 5; ++i)
    draw([&](Canvas& c) {
      c.sprite(solid, 0, -300, -300, 14, 18.8, 0, c_white, 1);
      c.sprite(solid, 0, 0, 0, 2.5, 1.5 + 0.01 * i, 0, c_red, 0.5);
    });
  EXPECT_EQ(stats().art_rasterised, rastered);
  const SurfacePixels p = pixels();
  // Inside the tinted half-transparent one: red-tinted (0x33, 0, 0) blended half over blue.
  EXPECT_TRUE(near_rgb(p.at(100, 100), (0x33 + 0x33) / 2, 0x66 / 2, 0xCC / 2));
  EXPECT_TRUE(near_rgb(p.at(600, 500), 0x33, 0x66, 0xCC));
}

TEST_F(FrameCost, ATextureAtItsOwnSizeIsCopiedAtThatSizeWhateverTheFraction) {
  for (double fraction : {0.0, 0.25, 0.5, 0.75}) {
    const std::uint64_t scaled = stats().scaled_copies;
    draw([&](Canvas& c) {
      c.sprite(halves, 0, 100 + fraction, 300 + fraction, 1, 1, 0, c_white, 1);
      c.set_font(name_font);
      c.set_halign(HAlign::center);
      c.text(400 + fraction, 100 + fraction, "ROMEO");
      c.text(400 + fraction, 160, "JULIET");
    });
    EXPECT_EQ(stats().scaled_copies, scaled) << "at a fraction of " << fraction;
    // The white half is 50 pixels wide, the black one too: no pixel more, none less.
    const SurfacePixels p = pixels();
    int white = 0, black = 0;
    for (int x = 90; x < 220; ++x) {
      if (near_rgb(p.at(x, 305), 255, 255, 255, 40)) ++white;
      if (near_rgb(p.at(x, 305), 0, 0, 0, 40)) ++black;
    }
    EXPECT_EQ(white, 50) << "at a fraction of " << fraction;
    EXPECT_EQ(black, 50) << "at a fraction of " << fraction;
  }
}

TEST_F(FrameCost, ALongNameIsCopiedUnscaledAndRenderedOnlyForWhatTheSurfaceShows) {
  // 1001 letters centred on the screen: an odd width whose edges both fall half-way between
  // pixels, far off both sides.
  for (const std::size_t letters : {1001u, 1002u}) {
    const std::string name(letters, 'W');
    const std::uint64_t scaled = stats().scaled_copies;
    const std::uint64_t bytes = stats().text_bytes;
    draw([&](Canvas& c) {
      c.set_font(name_font);
      c.set_halign(HAlign::center);
      c.text(400, 200, name);
    });
    EXPECT_EQ(stats().scaled_copies, scaled) << letters << " letters";
    // What the cache holds for it is about a surface's width of the line, not its whole width.
    const double line_h = host.host->metrics().line_height(name_font);
    const double whole_w = host.host->metrics().text_width(name_font, name);
    ASSERT_GT(whole_w, 10 * 800);
    EXPECT_LE(stats().text_bytes - bytes, 4 * (800 + 400) * line_h) << letters << " letters";
    // Ink at both edges of the surface.
    const SurfacePixels p = pixels();
    auto ink_in = [&](int x0, int x1) {
      for (int y = 200; y < 200 + static_cast<int>(line_h); ++y)
        for (int x = x0; x < x1; ++x)
          if (green_of(p.at(x, y)) < 128) return true;
      return false;
    };
    EXPECT_TRUE(ink_in(0, 40)) << letters << " letters";
    EXPECT_TRUE(ink_in(760, 800)) << letters << " letters";
  }
}

TEST_F(FrameCost, AFloodOfLinesDrawnOnceHoldsLittleAndSparesTheLinesOfTheScreen) {
  // A label shown for a while, then lines of about the surface's width, each new and drawn in
  // one frame only (a long name typed): without bounds 100 of them hold some 20 MB, and drawn
  // shrunk each holds a texture beside its pixels too, twice that. They keep to the passing
  // budget, and the label, settled, is still there when it comes back.
  for (const double scale : {1.0, 0.5}) {
    SCOPED_TRACE(scale);
    const std::string label = "LOVE TEST " + std::to_string(scale);
    for (int i = 0; i < 40; ++i)
      draw([&](Canvas& c) {
        c.rect(i, 0, i + 1, 1, c_white, 1);  // each frame differs, so each is rendered
        c.set_font(name_font);
        c.text(0, 300, label);
      });
    const RenderStats before = stats();
    const double line_h = host.host->metrics().line_height(name_font);
    std::uint64_t most = 0, widest = 0;
    for (int i = 0; i < 100; ++i) {
      const std::string line = std::to_string(i) + std::string(30, scale < 1 ? 'W' : 'M');
      draw([&](Canvas& c) {
        c.set_font(name_font);
        c.text_transformed(0, 100, line, scale, scale, 0);
      });
      most = std::max(most, stats().text_bytes);
      const double w = host.host->metrics().text_width(name_font, line);
      widest = std::max(widest, static_cast<std::uint64_t>(4 * 2 * (w + 1) * (line_h + 1)));
    }
    EXPECT_EQ(stats().text_renders - before.text_renders, 100u);
    ASSERT_GT(widest * 100, 2 * text_cache_bytes);
    // The label, the budget and the newest line, pixels and texture.
    EXPECT_LE(most, before.text_bytes + text_passing_bytes + widest);
    // The newest line is drawn.
    const SurfacePixels p = pixels();
    bool ink = false;
    for (int y = 100; y < 140 && !ink; ++y)
      for (int x = 0; x < 400 && !ink; ++x) ink = green_of(p.at(x, y)) < 128;
    EXPECT_TRUE(ink);
    // The label again, not rendered again.
    const std::uint64_t renders = stats().text_renders;
    draw([&](Canvas& c) {
      c.set_font(name_font);
      c.text(0, 300, label);
    });
    EXPECT_EQ(stats().text_renders, renders);
  }
}

// A line drawn at its own size holds its pixels; drawn shrunk it also holds the texture the
// shrunk copy is made from, which the cache counts as a second copy.
TEST_F(FrameCost, ALineDrawnShrunkCountsItsTextureBesideItsPixels) {
  // Each frame draws it elsewhere, so that each is rendered.
  auto line = [&](double scale, double y) {
    draw([&](Canvas& c) {
      c.set_font(name_font);
      c.text_transformed(0, y, "ROMEO AND JULIET", scale, scale, 0);
    });
    return stats().text_bytes;
  };
  const std::uint64_t plain = line(1, 100);
  ASSERT_GT(plain, 0u);
  EXPECT_EQ(line(1, 150), plain);
  // The texture is made as the shrunk copy is drawn, and counted from the next frame on.
  line(0.5, 100);
  EXPECT_EQ(line(0.5, 150), 2 * plain);
  EXPECT_EQ(stats().text_renders, 1u);
}

TEST_F(FrameCost, ATurnedSpriteDrawsFromATexturePerDegree) {
  // Origin at (400, 300), turned 90 degrees counter-clockwise: the white half runs from the
  // origin up to y 250, the black one on up to y 200.
  for (double angle : {90.0, 90.1, 89.9, 90.2}) {
    draw([&](Canvas& c) { c.sprite(halves, 0, 400, 300, 1, 1, angle, c_white, 1); });
    const SurfacePixels p = pixels();
    EXPECT_TRUE(near_rgb(p.at(400, 275), 255, 255, 255, 30)) << angle;
    EXPECT_TRUE(near_rgb(p.at(400, 225), 0, 0, 0, 30)) << angle;
    EXPECT_TRUE(near_rgb(p.at(400, 320), 0, 255, 0, 30)) << angle;
    EXPECT_TRUE(near_rgb(p.at(440, 275), 0, 255, 0, 30)) << angle;
  }
  EXPECT_EQ(stats().turned_made, 1u);
  {
    // Its edges at 90 degrees, to the pixel: 40 wide from x 380, 100 high up from y 299.
    draw([&](Canvas& c) { c.sprite(halves, 0, 400, 300, 1, 1, 90, c_white, 1); });
    const SurfacePixels p = pixels();
    EXPECT_TRUE(near_rgb(p.at(379, 275), 0, 255, 0, 2));
    EXPECT_TRUE(near_rgb(p.at(380, 275), 255, 255, 255, 4));
    EXPECT_TRUE(near_rgb(p.at(419, 275), 255, 255, 255, 2));
    EXPECT_TRUE(near_rgb(p.at(420, 275), 0, 255, 0, 2));
    EXPECT_TRUE(near_rgb(p.at(400, 199), 0, 255, 0, 2));
    EXPECT_TRUE(near_rgb(p.at(400, 200), 0, 0, 0, 2));
    EXPECT_TRUE(near_rgb(p.at(400, 299), 255, 255, 255, 2));
    EXPECT_TRUE(near_rgb(p.at(400, 300), 0, 255, 0, 2));
  }
  draw([&](Canvas& c) { c.sprite(halves, 0, 400, 300, 1, 1, 91, c_white, 1); });
  EXPECT_EQ(stats().turned_made, 2u);
}

// A sprite turning by half a degree a step (as the share button's wobble does for most of its
// swing) shows a new degree every other step: a step that stays within the degree's texture is
// neither drawn nor shown, while one that reaches the next degree, moves the sprite or draws it
// scaled (turned by SDL, every angle its own) or upright is. Each step shows what it shows drawn
// whole.
TEST_F(FrameCost, ATurnWithinOneDegreesTextureIsNeitherDrawnNorShown) {
  struct Turn {
    double angle, x, scale;
    bool drawn;
  };
  const Turn turns[] = {{30.0, 400, 1, true},   {30.3, 400, 1, false},  {29.6, 400, 1, false},
                        {30.7, 400, 1, true},   {31.2, 400, 1, false},  {31.4, 402, 1, true},
                        {31.3, 402, 1.5, true}, {31.1, 402, 1.5, true}, {0.2, 402, 1, true},
                        {0.0, 402, 1, true},    {0.4, 402, 1, true},    {359.6, 402, 1, false},
                        {-0.6, 402, 1, true}};
  const auto whole_host = whole_frames_host();
  for (const Turn& t : turns) {
    list.commands.clear();
    Canvas c(list, sprites, host.host->metrics());
    c.rect(0, 0, 800, 600, make_colour(0, 255, 0), 1);
    c.sprite(halves, 0, t.x, 300, t.scale, t.scale, t.angle, c_white, 1);
    const RenderStats before = stats();
    host.host->present(list);
    whole_host->host->present(list);
    const RenderStats after = stats();
    EXPECT_EQ(after.presents - before.presents, t.drawn ? 1u : 0u) << t.angle;
    EXPECT_EQ(after.unchanged - before.unchanged, t.drawn ? 0u : 1u) << t.angle;
    if (!t.drawn) {
      EXPECT_EQ(after.drawn_pixels, before.drawn_pixels) << t.angle;
    }
    EXPECT_EQ(pixels().argb, whole_host->host->pixels().value().argb) << t.angle;
  }
}

// A round sprite turned (the share button) is drawn again only where its turned textures show,
// once they are made: about its own size, not the box of its turned square (141 x 141 turned
// 30 degrees), and what each step shows is what it shows drawn whole.
TEST_F(FrameCost, ATurnedRoundSpriteIsDrawnAgainOnlyWhereItsTexturesShow) {
  const auto whole_host = whole_frames_host();
  std::uint64_t drawn = 0;
  for (const double angle : {30.0, 31.0, 30.0, 31.0}) {
    const std::uint64_t before = stats().drawn_pixels;
    draw([&](Canvas& c) { c.sprite(disc, 0, 400, 300, 1, 1, angle, c_white, 1); });
    whole_host->host->present(list);
    EXPECT_EQ(pixels().argb, whole_host->host->pixels().value().argb) << angle;
    drawn = stats().drawn_pixels - before;
  }
  // The last step: both degrees' textures made, the area the two of them (102 x 102 or so).
  EXPECT_LT(drawn, 106u * 106u);
  EXPECT_GT(drawn, 96u * 96u);
}

// A sprite turning on a degree a step (as the share button wobbles) has each next degree made
// ahead while the frame goes on, the way it turns (back the other way once it turns back, and
// on past 0); one that jumps degrees (a spin) is not followed until it turns a degree at a time
// again. Whichever made it, each degree shows what a host that never drew the sprite turned
// before shows.
TEST_F(FrameCost, ATurningSpritesNextDegreeIsMadeAheadWithTheSamePixels) {
  struct Turn {
    double angle;
    bool ahead;  // taken made ahead, not made in the step
  };
  const Turn turns[] = {{30, false},  {31, false},  {32, true},  {33, true},    {33, false},
                        {32, false},  {31, false},  {30, false}, {29, true},    {28, true},
                        {2, false},   {1, false},   {0.4, true}, {359.4, true}, {340, false},
                        {346, false}, {345, false}, {344, true}};
  auto show = [&](SdlHost& on, double angle) {
    list.commands.clear();
    Canvas c(list, sprites, on.metrics());
    c.rect(0, 0, 800, 600, make_colour(0, 255, 0), 1);
    c.sprite(halves, 0, 400, 300, 1, 1, angle, c_white, 1);
    on.present(list);
    return on.pixels().value().argb;
  };
  for (const Turn& t : turns) {
    const RenderStats before = stats();
    const std::vector<std::uint32_t> seen = show(*host.host, t.angle);
    EXPECT_EQ(stats().turned_ahead - before.turned_ahead, t.ahead && sdl::host_threads ? 1u : 0u)
        << t.angle;
    OffscreenHost fresh(assets.str());
    fresh.host->use_sprites(sprites);
    EXPECT_TRUE(seen == show(*fresh.host, t.angle)) << t.angle;
  }
}

// Drawn again only where a turning sprite changed, a scene of rounded, soft-edged cards (drawn
// as triangles), scaled art and text and a half-transparent shade shows what it shows drawn whole.
TEST_F(FrameCost, AreasDrawnAgainMatchTheWholeFrameOverRoundedCardsAndScaledCopies) {
  const auto whole_host = whole_frames_host();
  for (int step = 0; step < 12; ++step) {
    list.commands.clear();
    Canvas c(list, sprites, host.host->metrics());
    c.rect(0, 0, 800, 600, make_colour(0, 255, 0), 1);
    // A mostly clear picture at its own size (kept as the blocks that show anything), faded,
    // and mirrored (a mirrored copy of those blocks).
    c.sprite(dots, 0, 40, 20, 1, 1, 0, c_white, 0.8);
    c.sprite(dots, 0, 760, 100, -1, 1, 0, c_white, 1);
    c.sprite(halves, 0, 300, 200, 2.5, 1.5, 0, c_white, 1);
    c.set_font(name_font);
    c.text_transformed(380, 190, "SCALED", 1.7, 1.7, 0);
    c.rect(0, 0, 800, 600, c_black, 0.4);
    DrawCmd card;
    card.kind = DrawCmd::Kind::rect;
    card.x = 100;
    card.y = 150;
    card.x2 = 600;
    card.y2 = 450;
    card.radius = 30;
    card.soft = 12;
    card.colour = c_white;
    card.alpha = 0.9;
    list.commands.push_back(card);
    c.sprite(halves, 0, 500, 200, 1, 1, 7.0 * step, c_white, 1);
    host.host->present(list);
    whole_host->host->present(list);
    EXPECT_EQ(host.host->pixels().value().argb, whole_host->host->pixels().value().argb)
        << "step " << step;
    if (step == 0) {
      // Under the screen's 0.4 dim: red at 0.8 over green, a clear block's green, the mirrored
      // red square.
      const SurfacePixels p = whole_host->host->pixels().value();
      EXPECT_TRUE(near_rgb(p.at(40 + 50, 20 + 40), 122, 31, 0));
      EXPECT_TRUE(near_rgb(p.at(40 + 256, 20 + 100), 0, 153, 0));
      EXPECT_TRUE(near_rgb(p.at(760 - 50, 100 + 40), 153, 0, 0));
    }
  }
  EXPECT_GT(stats().partial_frames, 5u);
}

// A sprite mirrored at its own size (as every other column of the backdrop's decoration is) is
// copied from a mirrored copy made once: a small change over it draws again only around the
// change, not the whole sprite, and each frame shows what it shows drawn whole.
TEST_F(FrameCost, AMirroredSpriteIsDrawnAgainOnlyAroundAChangeOverIt) {
  struct Mirror {
    double xs, ys;
    int red_x, red_y;  // a pixel of its red square, mirrored
  };
  for (const Mirror& m : {Mirror{-1, 1, 700 - 50, 100 + 40}, Mirror{1, -1, 200 + 50, 500 - 40},
                          Mirror{-1, -1, 700 - 50, 500 - 40}}) {
    SCOPED_TRACE(std::to_string(m.xs) + " " + std::to_string(m.ys));
    const auto whole_host = whole_frames_host();
    for (int step = 0; step < 4; ++step) {
      list.commands.clear();
      Canvas c(list, sprites, host.host->metrics());
      c.rect(0, 0, 800, 600, make_colour(0, 255, 0), 1);
      c.sprite(dots, 0, m.xs < 0 ? 700 : 200, m.ys < 0 ? 500 : 100, m.xs, m.ys, 0, c_white, 1);
      c.rect(300 + 10 * step, 250, 320 + 10 * step, 270, make_colour(255, 0, 255), 1);
      const RenderStats before = stats();
      host.host->present(list);
      whole_host->host->present(list);
      const SurfacePixels p = pixels();
      EXPECT_EQ(p.argb, whole_host->host->pixels().value().argb) << "step " << step;
      EXPECT_TRUE(near_rgb(p.at(m.red_x, m.red_y), 255, 0, 0));
      // Past the first frame: the moved square's old and new places, each with its margin.
      if (step > 0) {
        EXPECT_LT(stats().drawn_pixels - before.drawn_pixels, 2u * 30 * 30);
      }
    }
  }
}

// A half-transparent fill over the whole screen (the house advert's dimming) with a picture
// growing over it: the screen beneath is kept apart and drawn again only where it changes, and
// every step shows what it shows drawn whole. Step by step: the dim comes (drawn whole, as the
// pixels to keep it in are made ready; kept from the next step), deepens while a sprite turns
// beneath it and the picture over it grows, holds, has the sprite turn once more under the
// edge of the (scaled) picture, and goes.
TEST_F(FrameCost, TheScreenBeneathADimIsKeptAndMatchesTheWholeFrame) {
  struct Step {
    double dim;        // the fill's alpha; 0: none
    double angle;      // the sprite beneath it
    double grow;       // the picture over it
    bool layer_drawn;  // whether the screen beneath is drawn again (the far opaque copy)
  };
  const Step steps[] = {
      {0, 0, 0, true},       {0.1, 0, 0.4, true},   {0.2, 7, 0.5, true},   {0.3, 14, 0.6, false},
      {0.4, 21, 0.7, false}, {0.5, 21, 0.8, false}, {0.5, 21, 0.9, false}, {0.5, 28, 0.9, false},
      {0.5, 28, 0.9, false}, {0, 28, 0, true},
  };
  const auto whole_host = whole_frames_host();
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& st = steps[i];
    list.commands.clear();
    Canvas c(list, sprites, host.host->metrics());
    c.rect(0, 0, 800, 590, make_colour(0, 255, 0), 1);  // a black band below
    c.sprite(halves, 0, 20, 540, 1, 1, 0, c_white, 1);  // opaque, far from every change
    c.sprite(dots, 0, 120, 40, 0.5, 0.5, 0, c_white, 1);
    c.set_font(name_font);
    c.text(60, 420, "BENEATH");
    c.sprite(halves, 0, 500, 200, 1, 1, st.angle, c_white, 1);
    if (st.dim > 0) {
      c.rect(0, 0, 800, 600, c_black, st.dim);
      c.sprite(dots, 0, 400 - 256 * st.grow, 300 - 192 * st.grow, st.grow, st.grow, 0, c_white, 1);
      c.text(320, 520, "OVER");
    }
    const RenderStats before = stats();
    host.host->present(list);
    whole_host->host->present(list);
    const SurfacePixels p = pixels();
    EXPECT_EQ(p.argb, whole_host->host->pixels().value().argb) << "step " << i;
    EXPECT_EQ(stats().opaque_copies > before.opaque_copies, st.layer_drawn) << "step " << i;
    if (st.dim == 0.5) {
      // Green under half black, away from the picture and the text.
      EXPECT_TRUE(near_rgb(p.at(760, 580), 0, 128, 0, 2)) << "step " << i;
    }
  }
}

// A view's port and its surface are rounded apart (a very wide display's fit): the port reaches
// a row and a column past the surface. Under the dim, what lies beneath it is kept only as far as
// the surface goes (the sanitizer build fails the test where it is read past), and every step
// shows what it shows drawn whole.
TEST_F(FrameCost, ThePixelsBeneathADimAreKeptOnlyWhereTheSurfaceIs) {
  list.transform.port = Rect{0, 0, 801, 601};
  const auto whole_host = whole_frames_host();
  for (int step = 0; step < 4; ++step) {
    list.commands.clear();
    Canvas c(list, sprites, host.host->metrics());
    c.rect(0, 0, 800, 600, make_colour(0, 255, 0), 1);
    c.sprite(halves, 0, 500, 200, 1, 1, 10 * step, c_white, 1);
    if (step > 0) c.rect(0, 0, 800, 600, c_black, 0.5);
    host.host->present(list);
    whole_host->host->present(list);
    EXPECT_EQ(pixels().argb, whole_host->host->pixels().value().argb) << "step " << step;
  }
  // Green under half black at the surface's last pixel.
  EXPECT_TRUE(near_rgb(pixels().at(799, 599), 0, 128, 0, 2));
}

TEST_F(FrameCost, DrawsFarLargerThanTheSurfaceAreClippedToIt) {
  // The backdrop of a 1 x 16384 screen: 800 x 13,107,200 pixels; the plain copy shows its part.
  draw([&](Canvas& c) { c.sprite(halves, 0, 0, 0, 8, 327680, 0, c_white, 1); });
  const SurfacePixels p = pixels();
  EXPECT_TRUE(near_rgb(p.at(200, 300), 255, 255, 255, 40));
  EXPECT_TRUE(near_rgb(p.at(600, 300), 0, 0, 0, 40));
  // Mirrored, turned, as a part and as text: none allocates for the whole (the sanitizer build
  // fails the test if one does), and the frame is drawn.
  draw([&](Canvas& c) {
    c.sprite(halves, 0, 800, 0, -8, 327680, 0, c_white, 0.5);
    c.sprite(halves, 0, 400, 300, 8, 327680, 30, c_white, 0.5);
    c.sprite_part(halves, 0, 0, 0, 100, 40, 0, -6553600, 8, 327680, c_white, 0.5);
    c.sprite_part(halves, 0, 0, 0, 100, 40, 800, -6553600, -8, 327680, c_white, 0.5);
    c.set_font(name_font);
    c.text_transformed(0, 0, "HUGE", 2000, 2000, 0);
    c.text_transformed(0, 0, "HUGE", 2000, 2000, 30);
  });
  EXPECT_EQ(stats().presents, 2u);
}

}  // namespace
}  // namespace heartfill::test

namespace heartfill::test {
namespace {

// The art of the manifest is rastered on worker threads once the sprite table is known: the
// keyboard's 26 keys, the result face and the dim panel, drawn for the first time, take those
// rasters and make none while the frame waits.
TEST(ArtAhead, TheManifestsArtIsRasteredBeforeItIsFirstDrawn) {
  OffscreenHost host;
  const SpriteTable sprites = load_sprites(HEARTFILL_ASSETS);
  host.host->use_sprites(sprites);
  host.host->wait_for_art();
  DrawList list;
  list.transform.view = Rect{0, 0, 800, 1280};
  list.transform.port = Rect{0, 0, 800, 1280};
  list.transform.surface = Size{800, 1280};
  Canvas c(list, sprites, host.host->metrics());
  for (int k = 0; k < 26; ++k)
    c.sprite(sprites.id("s_alphabet"), k, 10 + 30 * k, 700, 1, 1, 0, c_white, 1);
  c.sprite(sprites.id("sprite6"), 0, 380, 560, 1, 1, 0, c_white, 1);
  c.sprite(sprites.id("VOKs_white_block"), 0, -300, -300, 14, 18.8, 0, c_black, 0.5);
  host.host->present(list);
  const RenderStats s = host.host->render_stats();
  EXPECT_EQ(s.art_rasterised, 28u);
  EXPECT_EQ(s.art_made_ahead, 28u);
  // The keys share one raster of their face, with each key's own letter composed in: the first
  // and the last key differ.
  const SurfacePixels p = host.host->pixels().value();
  int differing = 0;
  for (int y = 700; y < 780; ++y)
    for (int x = 0; x < 24; ++x) differing += p.at(10 + x, y) != p.at(10 + 30 * 25 + x, y);
  EXPECT_GT(differing, 20);
}

// A backdrop (ahead=surface) is rastered at each size the app gives the rendering surface as
// soon as it gives it, so the frame that first draws it over the surface finds it made; another
// size lets the earlier size's raster go, so drawing at that size again rasters it then. The
// size a surface has before the app sets one queues nothing.
TEST(ArtAhead, ArtOverTheWholeSurfaceIsRasteredAtEachNewSurfacesSize) {
  // Top half red, bottom half blue.
  TestAssets assets(Art{{"sky.svg",
                         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"128\" "
                         "viewBox=\"0 0 64 128\"><rect x=\"0\" y=\"0\" width=\"64\" "
                         "height=\"64\" fill=\"#FF0000\"/><rect x=\"0\" y=\"64\" width=\"64\" "
                         "height=\"64\" fill=\"#0000FF\"/></svg>"}});
  OffscreenHost host(assets.str());
  SpriteTable sprites;
  SpriteInfo sky;
  sky.name = "sky";
  sky.width = 64;
  sky.height = 128;
  sky.frames = {"sky.svg"};
  sky.raster_share = 0.5;
  sky.ahead_surface = true;
  const SpriteId id = sprites.add(sky);
  host.host->use_sprites(sprites);
  auto frame = [&](double w, double h, bool with_sky) {
    DrawList list;
    list.transform.view = Rect{0, 0, w, h};
    list.transform.port = Rect{0, 0, w, h};
    list.transform.surface = Size{w, h};
    Canvas c(list, sprites, host.host->metrics());
    c.rect(0, 0, w, h, make_colour(0, 255, 0), 1);
    if (with_sky) c.sprite(id, 0, 0, 0, w / 64, h / 128, 0, c_white, 1);
    host.host->present(list);
  };
  struct Surface {
    double w, h;
  };
  {
    // A surface of the starting size: the sky is rastered when first drawn.
    frame(200, 400, false);
    host.host->wait_for_art();
    const RenderStats before = host.host->render_stats();
    frame(200, 400, true);
    const RenderStats after = host.host->render_stats();
    EXPECT_EQ(after.art_rasterised - before.art_rasterised, 1u);
    EXPECT_EQ(after.art_made_ahead, before.art_made_ahead);
  }
  for (const Surface& size : {Surface{400, 700}, Surface{300, 600}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(size.w)) + "x" +
                 std::to_string(static_cast<int>(size.h)));
    const RenderStats before = host.host->render_stats();
    host.host->surface_resized(Size{size.w, size.h});
    host.host->wait_for_art();
    frame(size.w, size.h, true);
    const RenderStats after = host.host->render_stats();
    EXPECT_EQ(after.art_rasterised - before.art_rasterised, 1u);
    EXPECT_EQ(after.art_made_ahead - before.art_made_ahead, 1u);
    // Known opaque (from its small raster, stretched up): copied without blending.
    EXPECT_EQ(after.opaque_copies - before.opaque_copies, 1u);
    const SurfacePixels p = host.host->pixels().value();
    const int w = static_cast<int>(size.w), h = static_cast<int>(size.h);
    EXPECT_TRUE(near_rgb(p.at(w / 2, h / 4), 255, 0, 0));
    EXPECT_TRUE(near_rgb(p.at(w / 2, 3 * h / 4), 0, 0, 255));
    EXPECT_TRUE(near_rgb(p.at(0, 0), 255, 0, 0));
    EXPECT_TRUE(near_rgb(p.at(w - 1, h - 1), 0, 0, 255));
  }
  // Back at the first size without the app giving it: its raster was let go when the second
  // size came, so the sky is rastered when drawn.
  const RenderStats before = host.host->render_stats();
  frame(400, 700, true);
  const RenderStats after = host.host->render_stats();
  EXPECT_EQ(after.art_rasterised - before.art_rasterised, 1u);
  EXPECT_TRUE(near_rgb(host.host->pixels().value().at(200, 600), 0, 0, 255));
}

// The keyboard's 26 faces, each with its letter composed in, are made in earlier frames that
// leave time to spare (here a plain screen shown for a second), so the frame that opens the
// keyboard makes none of them.
TEST(ArtAhead, LabelledFacesAreMadeInFramesWithTimeToSpareBeforeTheyAreShown) {
  OffscreenHost host;
  const SpriteTable sprites = load_sprites(HEARTFILL_ASSETS);
  host.host->use_sprites(sprites);
  host.host->wait_for_art();
  double height = 1280;
  auto frame = [&](bool keys) {
    DrawList list;
    list.transform.view = Rect{0, 0, 800, height};
    list.transform.port = Rect{0, 0, 800, height};
    list.transform.surface = Size{800, height};
    Canvas c(list, sprites, host.host->metrics());
    c.rect(0, 0, 800, height, make_colour(0, 255, 0), 1);
    if (keys)
      for (int k = 0; k < 26; ++k)
        c.sprite(sprites.id("s_alphabet"), k, 10 + 30 * k, 700, 1, 1, 0, c_white, 1);
    host.host->present(list);
  };
  // A surface made for a size that lasts a few frames (the one a surface starts with, before
  // the app fits it) makes nothing ahead.
  for (int i = 0; i < 5; ++i) frame(false);
  EXPECT_LT(host.host->render_stats().art_rasterised, 26u);
  height = 1400;
  for (int i = 0; i < 60; ++i) frame(false);
  const RenderStats before = host.host->render_stats();
  EXPECT_GE(before.art_rasterised, 26u);
  frame(true);
  EXPECT_EQ(host.host->render_stats().art_rasterised, before.art_rasterised);
  // A renderer made anew for another surface size takes the faces again, still made ahead.
  height = 1280;
  for (int i = 0; i < 60; ++i) frame(false);
  const RenderStats again = host.host->render_stats();
  frame(true);
  EXPECT_EQ(host.host->render_stats().art_rasterised, again.art_rasterised);
  EXPECT_EQ(again.art_rasterised - before.art_rasterised,
            again.art_made_ahead - before.art_made_ahead);
  // Each key still shows its own letter.
  const SurfacePixels p = host.host->pixels().value();
  int differing = 0;
  for (int y = 700; y < 780; ++y)
    for (int x = 0; x < 24; ++x) differing += p.at(10 + x, y) != p.at(10 + 30 * 25 + x, y);
  EXPECT_GT(differing, 20);
}

// The real app's start: when the start-up room fits the surface to the display, the backdrop
// is rastered for that size before the main screen's first frame, which (with the workers given
// time between steps) takes every raster it draws made ahead.
TEST(ArtAhead, TheMainScreensFirstFrameFindsItsBackdropMadeForItsSurface) {
  OffscreenHost host(HEARTFILL_ASSETS, true, Size{720, 1280});
  Runtime rt(*host.host, load_sprites(HEARTFILL_ASSETS), make_rooms(), make_app_state());
  host.host->attach(rt);
  rt.start();
  RenderStats before;
  while (rt.room_index() == 0 && rt.frame() < 60) {
    host.host->wait_for_art();
    before = host.host->render_stats();
    rt.step();
  }
  ASSERT_EQ(rt.room_index(), 1);
  host.host->wait_for_art();
  rt.step();  // the main screen's first frame
  const RenderStats after = host.host->render_stats();
  EXPECT_GE(after.art_rasterised - before.art_rasterised, 8u);
  EXPECT_EQ(after.art_made_ahead - before.art_made_ahead,
            after.art_rasterised - before.art_rasterised);
}

// The idle main screen (the share button turning) once it has opened, on surfaces wider or
// taller than a texture's side (a 32:9 monitor: 4551 x 1280; a phone of 11:2: 800 x 4400) and
// on a phone's: each step draws again only a small part of the surface, never the backdrop
// over all of it, or (the button turned within the degree it showed) nothing at all, and shows
// what the same step drawn whole shows.
TEST(FrameDamage, AnIdleMainScreenDrawsAgainOnlyWhatMovesOnEveryShape) {
  constexpr int opening_steps = 150, idle_steps = 30;
  for (const Size display : {Size{3840, 1080}, Size{400, 2200}, Size{720, 1280}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(display.w)) + "x" +
                 std::to_string(static_cast<int>(display.h)));
    // The surface after the last idle step, drawn in part or (last_whole) whole, and the pixels
    // drawn again a step in the idle steps before it.
    auto run = [&](bool last_whole, double& drawn_share) {
      OffscreenHost host(HEARTFILL_ASSETS, true, display);
      Runtime rt(*host.host, load_sprites(HEARTFILL_ASSETS), make_rooms(), make_app_state());
      host.host->attach(rt);
      rt.seed(5);
      globals(rt).seed = 5;
      rt.start();
      for (int i = 0; i < opening_steps; ++i) {
        host.host->wait_for_art();
        rt.step();
      }
      EXPECT_EQ(rt.room_index(), 1);
      const RenderStats before = host.host->render_stats();
      for (int i = 1; i < idle_steps; ++i) rt.step();
      const RenderStats after = host.host->render_stats();
      if (last_whole) host.host->draw_whole_frames(true);
      rt.step();
      SurfacePixels p = host.host->pixels().value();
      drawn_share = static_cast<double>(after.drawn_pixels - before.drawn_pixels) /
                    (idle_steps - 1) / (static_cast<double>(p.width) * p.height);
      EXPECT_EQ(after.partial_frames - before.partial_frames + (after.unchanged - before.unchanged),
                static_cast<std::uint64_t>(idle_steps - 1));
      EXPECT_GT(after.unchanged - before.unchanged, 0u);
      return p;
    };
    double share = 1, unused = 1;
    const SurfacePixels partial = run(false, share);
    const SurfacePixels whole = run(true, unused);
    EXPECT_LT(share, 0.05);
    ASSERT_EQ(partial.width, whole.width);
    ASSERT_EQ(partial.height, whole.height);
    EXPECT_TRUE(partial.argb == whole.argb);
  }
}

// Every slot of the promotion served on loopback with one picture of assets/promo and a plain
// promoted app's id, for as long as it lives.
class PromotionOnLoopback {
 public:
  explicit PromotionOnLoopback(const std::string& picture_file)
      : picture_(read_file(std::string(HEARTFILL_ASSETS) + "/promo/" + picture_file)) {
    server_.Get(R"(/app_promo/_house_aZOP\d+\.png)",
                [this](const httplib::Request&, httplib::Response& res) {
                  res.set_content(picture_, "image/png");
                });
    server_.Post(R"(/app_promo/_house_aZOP\d+\.php)",
                 [](const httplib::Request&, httplib::Response& res) {
                   res.set_content("com.example.promoted", "text/plain");
                 });
    port_ = server_.bind_to_any_port("127.0.0.1");
    serving_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~PromotionOnLoopback() {
    server_.stop();
    serving_.join();
  }
  PromotionOnLoopback(const PromotionOnLoopback&) = delete;
  PromotionOnLoopback& operator=(const PromotionOnLoopback&) = delete;

  std::string address() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/app_promo/";
  }

 private:
  std::string picture_;
  httplib::Server server_;
  int port_ = 0;
  std::thread serving_;
};

// The real app on a 720 x 1280 surface with a fixed seed, its house advert fetched from
// `promotion`; not started, so that how it draws can be set first.
struct AppWithPromotion {
  explicit AppWithPromotion(const PromotionOnLoopback& promotion)
      : host(HEARTFILL_ASSETS, true, Size{720, 1280}),
        rt(*host.host, load_sprites(HEARTFILL_ASSETS), make_rooms(), make_app_state()) {
    host.host->attach(rt);
    globals(rt).promo_adress_override = promotion.address();
    rt.seed(5);
    globals(rt).seed = 5;
  }
  o_HOUSE_APP* house() { return rt.first<o_HOUSE_APP>(); }

  OffscreenHost host;
  Runtime rt;
};

// The house advert over the real main screen, every slot served on loopback with a wide slot's
// picture (900 x 600, shown smaller): in the grow-in's second half it keeps its size while the
// share button turns beneath it, and each of those steps draws again only a small part of the
// surface (the picture copied at its own size, not stretched again), showing what the same step
// drawn whole shows.
TEST(FrameDamage, TheHouseAdvertsPictureAtASteadySizeIsNotStretchedAgainEachStep) {
  const PromotionOnLoopback promotion("_house_aZOP1.png");
  struct Seen {
    SurfacePixels surface;
    double drawn_share = 1;           // of the surface a step, in the second half
    std::uint64_t scaled_copies = 0;  // in the second half, after its first steps
    bool shown = false;               // the advert grew in fully
  };
  // Steps until the grow-in's second half (`delay` at half the grow steps), then through it;
  // the last step drawn whole when `last_whole`.
  auto run = [&](bool last_whole) {
    Seen seen;
    AppWithPromotion app(promotion);
    OffscreenHost& host = app.host;
    Runtime& rt = app.rt;
    rt.start();
    auto house = [&] { return app.house(); };
    while (rt.frame() < 600 &&
           !(house() && house()->displayed == 1 && house()->delay <= house::fade_steps)) {
      host.host->wait_for_art();
      rt.step();
    }
    EXPECT_TRUE(house() && house()->displayed == 1) << "the advert did not show";
    if (!house()) return seen;
    // Its first steady steps may still stretch it, until the copy at its size is made.
    for (int i = 0; i < sdl::PictureCache::steady_frames; ++i) rt.step();
    const RenderStats before = host.host->render_stats();
    int steps = 0;
    for (; house() && house()->delay > 2; ++steps) rt.step();
    const RenderStats after = host.host->render_stats();
    if (last_whole) host.host->draw_whole_frames(true);
    rt.step();
    seen.surface = host.host->pixels().value();
    seen.drawn_share = static_cast<double>(after.drawn_pixels - before.drawn_pixels) /
                       std::max(steps, 1) /
                       (static_cast<double>(seen.surface.width) * seen.surface.height);
    seen.scaled_copies = after.scaled_copies - before.scaled_copies;
    EXPECT_GE(steps, 5);
    return seen;
  };
  const Seen partial = run(false);
  const Seen whole = run(true);
  EXPECT_LT(partial.drawn_share, 0.05);
  EXPECT_EQ(partial.scaled_copies, 0u);
  ASSERT_EQ(partial.surface.width, whole.surface.width);
  EXPECT_TRUE(partial.surface.argb == whole.surface.argb);
}

// The house advert growing in over the real main screen, an opaque picture (a tall slot's,
// shown larger than it came) over a dim that deepens step by step while the share button turns
// beneath it: drawn only where each step changes, with the dim blended only around the picture,
// every step from its arrival until it is shown in full shows what the same run drawn whole
// shows. The pixels beneath the dim are made ready while the picture waits to be shown, and the
// screen as it stands is kept in them: its first two steps draw the surface about once each
// (the dim, then the dim deepened) and what changed beneath, some 2.7 surfaces; drawing the
// screen beneath whole again as well came to some 3.6.
TEST(FrameDamage, TheHouseAdvertGrowingInShowsWhatItsStepsDrawnWholeShow) {
  const PromotionOnLoopback promotion("_house_aZOP9.png");
  // Each step's surface from the advert's arrival until it is shown in full; and the pixels
  // drawn in its first two steps, in surfaces.
  double first_two_drawn = 0;
  auto run = [&](bool whole) {
    AppWithPromotion app(promotion);
    OffscreenHost& host = app.host;
    Runtime& rt = app.rt;
    host.host->draw_whole_frames(whole);
    rt.start();
    auto house = [&] { return app.house(); };
    std::vector<std::vector<std::uint32_t>> surfaces;
    while (rt.frame() < 600 && !(house() && house()->deactivated_all == 1)) {
      host.host->wait_for_art();
      const std::uint64_t drawn = host.host->render_stats().drawn_pixels;
      rt.step();
      if (!house() || house()->displayed != 1) continue;
      const SurfacePixels p = host.host->pixels().value();
      if (surfaces.size() < 2)
        first_two_drawn += static_cast<double>(host.host->render_stats().drawn_pixels - drawn) /
                           (static_cast<double>(p.width) * p.height);
      surfaces.push_back(p.argb);
    }
    return surfaces;
  };
  const auto partial = run(false);
  EXPECT_LT(first_two_drawn, 3.1);
  const auto whole = run(true);
  ASSERT_EQ(partial.size(), static_cast<std::size_t>(house::grow_steps));
  ASSERT_EQ(whole.size(), partial.size());
  for (std::size_t i = 0; i < partial.size(); ++i)
    EXPECT_TRUE(partial[i] == whole[i]) << "step " << i << " of the grow-in";
}

// The real app through the demo's script (three languages, adverts between rounds, the share
// button turning throughout): the run drawn again only where frames change shows at every step
// the same surface as the run drawn whole.
TEST(FrameDamage, FramesDrawnOnlyWhereTheyChangedEqualFramesDrawnWhole) {
  std::string text;
  {
    std::istringstream demo(read_file(std::string(HEARTFILL_ASSETS) + "/demo.script"));
    for (std::string line; std::getline(demo, line);)
      // No promotion server answers here, so there is no house advert to close.
      if (line.rfind("shot ", 0) != 0 && line != "tap o_HOUSE_APP") text += line + "\n";
  }
  Script script;
  ASSERT_EQ(parse_script(text, script), std::nullopt);
  // Each step's surface, as a hash of its pixels; and how many steps were drawn in part.
  auto run = [&](bool whole, std::uint64_t& partial_steps) {
    OffscreenHost host(HEARTFILL_ASSETS, true, Size{720, 1280});
    host.host->draw_whole_frames(whole);
    Runtime rt(*host.host, load_sprites(HEARTFILL_ASSETS), make_rooms(), make_app_state());
    host.host->attach(rt);
    rt.seed(5);
    globals(rt).seed = 5;
    rt.start();
    std::ostringstream out, err;
    ScriptRunner runner(rt, make_script_hooks(rt), out, err);
    std::vector<std::size_t> hashes;
    runner.step_hook = [&] {
      rt.step();
      const SurfacePixels p = host.host->pixels().value();
      hashes.push_back(std::hash<std::string_view>{}(std::string_view(
          reinterpret_cast<const char*>(p.argb.data()), p.argb.size() * sizeof(p.argb[0]))));
    };
    EXPECT_EQ(runner.run(script), 0) << err.str();
    partial_steps = host.host->render_stats().partial_frames;
    return hashes;
  };
  std::uint64_t partial_steps = 0, none = 0;
  const std::vector<std::size_t> partial = run(false, partial_steps);
  const std::vector<std::size_t> whole = run(true, none);
  ASSERT_EQ(partial.size(), whole.size());
  EXPECT_EQ(none, 0u);
  EXPECT_GT(partial_steps, partial.size() / 2);
  std::vector<std::size_t> differing;
  for (std::size_t i = 0; i < partial.size(); ++i)
    if (partial[i] != whole[i]) differing.push_back(i + 1);
  EXPECT_TRUE(differing.empty()) << differing.size() << " of " << partial.size()
                                 << " steps differ, the first " << differing.front();
}

}  // namespace
}  // namespace heartfill::test

namespace heartfill::test {
namespace {

// Art the first screens never draw (ahead=idle) is left out of what the pool rasters ahead
// until the host releases it once they are up; a frame that draws it before then rasters it
// at once, and releasing it afterwards does not raster it again.
TEST(ArtAhead, ArtFirstDrawnAfterTheFirstScreensWaitsForTheirRelease) {
  const std::string square =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\" viewBox=\"0 0 8 8\">"
      "<rect x=\"0\" y=\"0\" width=\"8\" height=\"8\" fill=\"#FF0000\"/></svg>";
  TestAssets assets(Art{{"now.svg", square}, {"later.svg", square}, {"drawn.svg", square}});
  SpriteTable sprites;
  auto add = [&](const std::string& name, bool idle) {
    SpriteInfo info;
    info.name = name;
    info.width = 8;
    info.height = 8;
    info.frames = {name + ".svg"};
    info.ahead_idle = idle;
    sprites.add(info);
    return *sprites.get(sprites.id(name));
  };
  const SpriteInfo now = add("now", false), later = add("later", true), drawn = add("drawn", true);
  std::vector<std::string> log;
  sdl::ArtRasters rasters(assets.str() + "/art",
                          [&log](const std::string& l) { log.push_back(l); });
  rasters.prepare(sprites);
  rasters.wait_queued();
  EXPECT_TRUE(rasters.ready(now, 0, 8, 8));
  EXPECT_FALSE(rasters.ready(later, 0, 8, 8));
  EXPECT_FALSE(rasters.ready(drawn, 0, 8, 8));
  // Drawn while held: rastered there and then, showing the art.
  const sdl::Raster taken = rasters.take(drawn, 0, 8, 8);
  ASSERT_TRUE(taken.surface);
  EXPECT_TRUE(taken.look.opaque && taken.look.solid);
  EXPECT_EQ(taken.look.first, 0xFFFF0000u);
  SDL_FreeSurface(taken.surface);
  rasters.release_idle();
  rasters.wait_queued();
  EXPECT_TRUE(rasters.ready(later, 0, 8, 8));
  EXPECT_FALSE(rasters.ready(drawn, 0, 8, 8));
  const sdl::Raster after = rasters.take(later, 0, 8, 8);
  EXPECT_TRUE(after.surface);
  SDL_FreeSurface(after.surface);
  EXPECT_EQ(rasters.taken_ahead(), 1u);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace heartfill::test
