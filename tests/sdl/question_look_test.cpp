// The yes/no question in the app's look, as the SDL host draws it: an opaque card with rounded
// corners and a soft shadow, buttons like the keys, and text as large as any verdict's.
#include "ui/question_look.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/translations.hpp"
#include "platform/sdl/font_table.hpp"
#include "sdl_test_support.hpp"

namespace heartfill::test {
namespace {

constexpr const char* question = "If you like this app please rate us with 5 stars. Thanks!";

int brightness(std::uint32_t p) {
  return red_of(p) + green_of(p) + blue_of(p);
}

// A white page under the panel, so that the shade and the shadow show.
class Paper : public Element {
 public:
  HF_KIND(o_paper, Element)
  void on_draw(Canvas& canvas) override { canvas.rect(0, 0, 800, 1280, c_white, 1); }
};

// The question open over a white 800 x 1280 room on a 480 x 800 display, one surface pixel per
// layout unit.
class QuestionLook : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sdl.host);
    rt = std::make_unique<Runtime>(*sdl.host, SpriteTable{},
                                   std::vector<RoomDef>{RoomDef{"test", 800, 1280, {}, {}}});
    sdl.host->attach(*rt);
    rt->start();
    rt->create<Paper>(0, 0, 0);
    sdl.host->panels().question_style = ui::question_look();
    sdl.host->ask_question(question);
    rt->step();
    pixels = sdl.host->pixels().value();
    layout = QuestionPanel(0, question, ui::question_look())
                 .layout(Rect{0, 0, 800, 1280}, sdl.host->metrics());
  }
  std::uint32_t at(double x, double y) const {
    return pixels.at(static_cast<int>(x), static_cast<int>(y));
  }
  OffscreenHost sdl{HEARTFILL_ASSETS, true, Size{480, 800}};
  std::unique_ptr<Runtime> rt;
  SurfacePixels pixels;
  QuestionPanel::Layout layout;
};

TEST_F(QuestionLook, TheCardIsOpaqueAndItsCornersRound) {
  const QuestionStyle s = ui::question_look();
  const Rect& p = layout.panel;
  const int r = colour_red(s.panel_colour), g = colour_green(s.panel_colour),
            b = colour_blue(s.panel_colour);
  // Inside the card, beside the text: exactly the card's colour, whatever lies beneath.
  EXPECT_TRUE(near_rgb(at(p.x + 12, p.y + p.h / 2), r, g, b, 1));
  EXPECT_TRUE(near_rgb(at(p.x + p.w / 2, p.y + 6), r, g, b, 1));
  // At the very corner the rounding leaves the dimmed screen.
  EXPECT_FALSE(near_rgb(at(p.x + 2, p.y + 2), r, g, b, 40));
  EXPECT_FALSE(near_rgb(at(p.x + p.w - 3, p.y + p.h - 3), r, g, b, 40));
}

TEST_F(QuestionLook, TheShadowFadesOut) {
  const Rect& p = layout.panel;
  // Down from the card's bottom edge the shadow lightens step by step into the dimmed screen;
  // a hard shadow would show two shades only.
  std::set<int> shades;
  int last = 0;
  for (double y = p.y + p.h + 2; y < p.y + p.h + 60; y += 2) {
    const int v = brightness(at(p.x + p.w / 2, y));
    EXPECT_GE(v, last - 3) << y;
    last = v;
    shades.insert(v);
  }
  EXPECT_GE(shades.size(), 5u);
}

TEST_F(QuestionLook, ButtonsAreRoundedKeysInTheirColours) {
  const QuestionStyle s = ui::question_look();
  for (const auto& [r, colour] : {std::pair{layout.yes, s.yes_colour}, {layout.no, s.no_colour}}) {
    EXPECT_TRUE(near_rgb(at(r.x + 6, r.y + r.h / 2), colour_red(colour), colour_green(colour),
                         colour_blue(colour), 1));
    EXPECT_FALSE(near_rgb(at(r.x + 1, r.y + 1), colour_red(colour), colour_green(colour),
                          colour_blue(colour), 40));
  }
}

// A page of colour bands under the panel, so that any error in how the card's pixels are blended
// over the frame shows.
class Bands : public Element {
 public:
  HF_KIND(o_bands, Element)
  void on_draw(Canvas& canvas) override {
    for (int i = 0; i < 64; ++i)
      canvas.rect(0, 20 * i, 800, 20 * i + 20,
                  make_colour((i * 37) % 256, (i * 91) % 256, (i * 53 + 128) % 256), 1);
  }
};

// The card, its shadow, rim and buttons are each copied from a texture made when the question
// opens, where they were blended triangles drawn every frame: the picture is the triangles'
// to the pixel, on several screen shapes (the card at other places within a pixel) and with a
// button held, and the textures are made once, not again in the frames that follow.
TEST(QuestionLookCost, TheCardFromItsTexturesIsTheCardDrawnAsTriangles) {
  for (const Size display : {Size{480, 800}, Size{720, 1280}, Size{1080, 2520}, Size{1366, 768}}) {
    std::vector<std::vector<std::uint32_t>> pictures;
    std::uint64_t made_first = 0, made_held = 0, made_last = 0;
    for (const bool textures : {true, false}) {
      OffscreenHost sdl(HEARTFILL_ASSETS, true, display);
      sdl.host->round_rects_from_textures(textures);
      Runtime rt(*sdl.host, SpriteTable{},
                 std::vector<RoomDef>{RoomDef{"test", 800, 1280, {}, {}}});
      sdl.host->attach(rt);
      rt.start();
      rt.create<Bands>(0, 0, 0);
      sdl.host->panels().question_style = ui::question_look();
      sdl.host->ask_question(question);
      rt.step();
      const std::uint64_t made = sdl.host->render_stats().rounds_made;
      // The yes button held down (its other look), then steady frames.
      const std::optional<LayoutPoint> yes = sdl.host->panels().button(rt, "yes");
      ASSERT_TRUE(yes);
      double wx = 0, wy = 0;
      rt.layout_to_window(yes->x, yes->y, wx, wy);
      sdl.host->inject({InputEvent::Type::press, wx, wy, 0});
      rt.step();
      const std::uint64_t held = sdl.host->render_stats().rounds_made;
      for (int i = 0; i < 5; ++i) rt.step();
      if (textures) {
        made_first = made;
        made_held = held;
        made_last = sdl.host->render_stats().rounds_made;
      }
      pictures.push_back(sdl.host->pixels().value().argb);
    }
    const std::string shape = std::to_string(static_cast<int>(display.w)) + "x" +
                              std::to_string(static_cast<int>(display.h));
    EXPECT_GE(made_first, 4u) << shape;
    EXPECT_EQ(made_held, made_first + 1) << shape;  // the held button's colour
    EXPECT_EQ(made_last, made_held) << shape;
    ASSERT_EQ(pictures[0].size(), pictures[1].size()) << shape;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < pictures[0].size(); ++i)
      differing += pictures[0][i] != pictures[1][i];
    EXPECT_EQ(differing, 0u) << shape;
  }
}

// A small square beneath the panel that moves every step.
class Mover : public Element {
 public:
  HF_KIND(o_mover, Element)
  void on_step() override { x += 6; }
  void on_draw(Canvas& canvas) override { canvas.rect(x, 40, x + 30, 70, c_black, 1); }
};

// A question asked over a screen already shown is made ahead of the frame that first shows it:
// that frame takes the card's, shadow's and buttons' textures from pixels made for them on
// threads, none made in the frame itself, and keeps the screen beneath the dim at once, so the
// frame after it draws again only around what moved beneath. Every frame shows what a host
// drawing each frame whole shows, on more than one screen shape.
TEST(QuestionAhead, TheFrameFirstShowingTheQuestionFindsItsLookMade) {
  for (const Size display : {Size{720, 1280}, Size{1366, 768}}) {
    const std::string shape = std::to_string(static_cast<int>(display.w)) + "x" +
                              std::to_string(static_cast<int>(display.h));
    OffscreenHost sdl(HEARTFILL_ASSETS, true, display);
    OffscreenHost whole(HEARTFILL_ASSETS, true, display);
    whole.host->draw_whole_frames(true);
    std::vector<std::unique_ptr<Runtime>> rts;
    for (OffscreenHost* h : {&sdl, &whole}) {
      rts.push_back(std::make_unique<Runtime>(
          *h->host, SpriteTable{}, std::vector<RoomDef>{RoomDef{"test", 800, 1280, {}, {}}}));
      Runtime& rt = *rts.back();
      h->host->attach(rt);
      rt.start();
      rt.create<Bands>(0, 0, 0);
      rt.create<Mover>(100, 0, 0);
      h->host->panels().question_style = ui::question_look();
      rt.step();  // the screen shown without the question
    }
    const RenderStats before = sdl.host->render_stats();
    EXPECT_EQ(before.rounds_made, 0u) << shape;
    for (OffscreenHost* h : {&sdl, &whole}) h->host->ask_question(question);
    for (int frame = 0; frame < 3; ++frame) {
      const RenderStats at_start = sdl.host->render_stats();
      for (auto& rt : rts) rt->step();
      const RenderStats after = sdl.host->render_stats();
      if (frame == 0) {
        EXPECT_GE(after.rounds_made, 4u) << shape;
        EXPECT_EQ(after.rounds_ahead, after.rounds_made) << shape;
      } else {
        EXPECT_EQ(after.rounds_made, at_start.rounds_made) << shape << " frame " << frame;
        // Around the square's old and new places: far less than a tenth of the surface.
        const SurfacePixels p = sdl.host->pixels().value();
        EXPECT_LT(after.drawn_pixels - at_start.drawn_pixels,
                  static_cast<std::uint64_t>(p.width) * static_cast<std::uint64_t>(p.height) / 10)
            << shape << " frame " << frame;
      }
      EXPECT_EQ(sdl.host->pixels().value().argb, whole.host->pixels().value().argb)
          << shape << " frame " << frame;
    }
  }
}

// Both are drawn in layout units over the same view, so equal font sizes are equal on screen,
// whatever the shape: the question is as large as the largest verdict.
TEST(QuestionLookText, IsAtLeastAsLargeAsEveryVerdict) {
  sdl::FontTable fonts;
  ASSERT_EQ(sdl::load_font_table(std::string(HEARTFILL_ASSETS) + "/fonts.txt", fonts),
            std::nullopt);
  const QuestionStyle s = ui::question_look();
  const double question_px = fonts[s.text_font].pixel_size * s.text_scale;
  for (const core::TranslationRow& row : core::translation_rows)
    EXPECT_GE(question_px, fonts[row.text_font].pixel_size) << row.language;
  EXPECT_GE(fonts[s.label_font].pixel_size * s.label_scale, question_px);
}

}  // namespace
}  // namespace heartfill::test
