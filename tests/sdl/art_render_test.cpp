// The real art and fonts together: the letter keys carry their letters, every sprite of the
// manifest rasterises, and transformed text scales and turns about its point.
#include <gtest/gtest.h>

#include "platform/canvas.hpp"
#include "sdl_test_support.hpp"

namespace heartfill::test {
namespace {

class ArtRender : public ::testing::Test {
 protected:
  ArtRender() {
    EXPECT_EQ(sprites.load_manifest(std::string(HEARTFILL_ASSETS) + "/art/manifest.txt"),
              std::nullopt);
    host.host->use_sprites(sprites);
    list.transform = ViewTransform{Rect{0, 0, 800, 600}, Rect{0, 0, 800, 600}, Size{800, 600}};
  }

  SurfacePixels draw(const std::function<void(Canvas&)>& fill) {
    list.commands.clear();
    Canvas c(list, sprites, host.host->metrics());
    c.rect(0, 0, 800, 600, make_colour(0, 255, 0), 1);
    fill(c);
    host.host->present(list);
    return host.host->pixels().value();
  }

  // Pixels in the box that are dark (the letters' deep rose, black text).
  static int dark_pixels(const SurfacePixels& p, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x)
        if (green_of(p.at(x, y)) < 100 && red_of(p.at(x, y)) < 160) ++n;
    return n;
  }

  OffscreenHost host;
  SpriteTable sprites;
  DrawList list;
};

TEST_F(ArtRender, LetterKeysShowTheirLetters) {
  const SpriteId keys = sprites.id("s_alphabet");
  ASSERT_EQ(sprites.frame_count(keys), 26);
  const SurfacePixels p = draw([&](Canvas& c) {
    c.sprite(keys, 0, 100, 100, 1, 1, 0, c_white, 1);   // A
    c.sprite(keys, 8, 200, 100, 1, 1, 0, c_white, 1);   // I
    c.sprite(keys, 22, 300, 100, 1, 1, 0, c_white, 1);  // W
    c.sprite(keys, 22, 400, 100, 2, 2, 0, c_white, 1);  // W, twice the size (the preview)
  });
  const int a = dark_pixels(p, 100, 100, 60, 74);
  const int i = dark_pixels(p, 200, 100, 60, 74);
  const int w = dark_pixels(p, 300, 100, 60, 74);
  const int w2 = dark_pixels(p, 400, 100, 120, 148);
  EXPECT_GT(i, 20);
  EXPECT_GT(a, i);  // an A has more ink than an I, a W more than both
  EXPECT_GT(w, a);
  EXPECT_NEAR(w2, 4 * w, w);  // the large key's letter is scaled with it
  // The key face around the letter is white.
  EXPECT_TRUE(near_rgb(p.at(105, 110), 255, 255, 255, 12));
}

// Any sprite gets the labels its manifest line describes, whatever its name: here one white
// face under two names, with a blue label and without.
TEST(ArtLabels, AnySpriteGetsTheLabelsItsManifestLineGives) {
  TestAssets assets(Art{{"face.svg",
                         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"60\" "
                         "viewBox=\"0 0 60 60\"><rect width=\"60\" height=\"60\" "
                         "fill=\"#FFFFFF\"/></svg>"}});
  OffscreenHost host(assets.str());
  SpriteTable sprites;
  ASSERT_FALSE(sprites.parse_manifest(
      "tile 60 60 0 0 face.svg*2 labels=MW label_colour=#0000FF label_at=0.25,0.5\n"
      "bare 60 60 0 0 face.svg*2\n"));
  host.host->use_sprites(sprites);
  DrawList list;
  list.transform = ViewTransform{Rect{0, 0, 800, 600}, Rect{0, 0, 800, 600}, Size{800, 600}};
  Canvas c(list, sprites, host.host->metrics());
  c.sprite(sprites.id("tile"), 1, 100, 100, 1, 1, 0, c_white, 1);
  c.sprite(sprites.id("bare"), 1, 300, 100, 1, 1, 0, c_white, 1);
  host.host->present(list);
  const SurfacePixels p = host.host->pixels().value();
  auto blue_in = [&](int x0, int w) {
    int n = 0;
    for (int y = 100; y < 160; ++y)
      for (int x = x0; x < x0 + w; ++x)
        if (blue_of(p.at(x, y)) > 150 && red_of(p.at(x, y)) < 100) ++n;
    return n;
  };
  EXPECT_GT(blue_in(100, 30), 20);  // the W, in the face's left half where label_at puts it
  EXPECT_EQ(blue_in(130, 30), 0);
  EXPECT_EQ(blue_in(300, 60), 0);  // no labels, no text
}

TEST_F(ArtRender, EverySpriteOfTheManifestDraws) {
  for (SpriteId id = 0; id < static_cast<SpriteId>(sprites.size()); ++id) {
    const SpriteInfo* s = sprites.get(id);
    const double k = std::min({1.0, 300 / s->width, 300 / s->height});
    for (int f = 0; f < sprites.frame_count(id); f += std::max(1, sprites.frame_count(id) - 1)) {
      const SurfacePixels p = draw([&](Canvas& c) {
        c.sprite(id, f, 400 + (s->xorigin - s->width / 2) * k,
                 300 + (s->yorigin - s->height / 2) * k, k, k, 0, c_white, 1);
      });
      // Something other than the green backdrop lies within the sprite's box.
      int changed = 0;
      for (int y = 300 - static_cast<int>(s->height * k / 2); y < 300 + s->height * k / 2; y += 2)
        for (int x = 400 - static_cast<int>(s->width * k / 2); x < 400 + s->width * k / 2; x += 2)
          if (!near_rgb(p.at(x, y), 0, 255, 0, 2)) ++changed;
      EXPECT_GT(changed, 10) << s->name << " frame " << f;
    }
  }
  for (const std::string& line : host.log) ADD_FAILURE() << line;
}

TEST_F(ArtRender, TransformedTextScalesAndTurnsAboutItsPoint) {
  auto ink_box = [](const SurfacePixels& p) {
    int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (green_of(p.at(x, y)) < 100) {
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
    return std::array<int, 4>{x0, y0, x1, y1};
  };
  const auto plain = ink_box(draw([&](Canvas& c) {
    c.set_font(6);
    c.set_colour(c_black);
    c.text_transformed(300, 300, "HEART", 1, 1, 0);
  }));
  const auto doubled = ink_box(draw([&](Canvas& c) {
    c.set_font(6);
    c.set_colour(c_black);
    c.text_transformed(300, 300, "HEART", 2, 2, 0);
  }));
  const auto turned = ink_box(draw([&](Canvas& c) {
    c.set_font(6);
    c.set_colour(c_black);
    c.text_transformed(300, 300, "HEART", 1, 1, 90);
  }));
  const int w = plain[2] - plain[0];
  const int h = plain[3] - plain[1];
  ASSERT_GT(w, 50);
  EXPECT_NEAR(doubled[2] - doubled[0], 2 * w, 4);
  EXPECT_NEAR(doubled[0] - 300, 2 * (plain[0] - 300), 3);
  // A quarter turn counter-clockwise about (300, 300): the text runs upwards from there.
  EXPECT_NEAR(turned[3] - turned[1], w, 3);
  EXPECT_NEAR(turned[2] - turned[0], h, 3);
  EXPECT_LE(turned[3], 300 - (plain[0] - 300) + 2);
  EXPECT_GE(turned[0], 300 - 1);
}

}  // namespace
}  // namespace heartfill::test
