// The damage of a partial frame, on its own: command lists whose bounds are the rectangles the
// commands fill (x, y to x2, y2), so that each case reads as pixels.
#include "platform/sdl/damage.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace heartfill::sdl {
namespace {

// A filled rectangle at (x, y), w x h; `colour` tells commands at one place apart.
DrawCmd box(int x, int y, int w, int h, Colour colour = 1) {
  DrawCmd c;
  c.kind = DrawCmd::Kind::rect;
  c.x = x;
  c.y = y;
  c.x2 = x + w;
  c.y2 = y + h;
  c.colour = colour;
  return c;
}

// A scaled sprite over the same rectangle: not exact, so an area's edge may not cut it.
DrawCmd scaled(int x, int y, int w, int h) {
  DrawCmd c = box(x, y, w, h);
  c.kind = DrawCmd::Kind::sprite;
  return c;
}

PixelRect rect_of(int x, int y, int w, int h) {
  return PixelRect{x, y, w, h};
}

DamageRules rules(const std::vector<DrawCmd>& redrawn = {}) {
  DamageRules r;
  r.bounds = [](const DrawCmd& c) {
    return PixelRect{static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.x2 - c.x),
                     static_cast<int>(c.y2 - c.y)};
  };
  r.exact = [](const DrawCmd& c) { return c.kind == DrawCmd::Kind::rect; };
  r.redrawn = [redrawn](const DrawCmd& c) {
    for (const DrawCmd& d : redrawn)
      if (d == c) return true;
    return false;
  };
  return r;
}

std::string text(const std::vector<PixelRect>& areas) {
  std::string out;
  for (const PixelRect& a : areas)
    out += "(" + std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.w) + "x" +
           std::to_string(a.h) + ")";
  return out;
}

const DrawCmd backdrop = box(0, 0, 800, 1280);
const DrawCmd field = box(100, 100, 200, 50);
const DrawCmd heart = box(300, 500, 200, 200);
const DrawCmd key = box(40, 900, 60, 80);

struct Case {
  const char* name;
  std::vector<DrawCmd> was, now;
  std::string areas;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class FrameDamageOf : public ::testing::TestWithParam<Case> {};

TEST_P(FrameDamageOf, DamagesWhatChangedAndNoMore) {
  const Case& c = GetParam();
  EXPECT_EQ(text(frame_damage(c.was, c.now, rules())), c.areas);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, FrameDamageOf,
    ::testing::Values(
        Case{"Equal", {backdrop, field, heart}, {backdrop, field, heart}, ""},
        // The old place and the new, apart: two areas.
        Case{"Moved",
             {backdrop, field, heart},
             {backdrop, field, box(300, 520, 200, 200)},
             "(300,500 200x220)"},
        Case{"ChangedApart",
             {backdrop, field, key},
             {backdrop, box(100, 100, 200, 50, 2), box(40, 900, 60, 80, 2)},
             "(100,100 200x50)(40,900 60x80)"},
        // Put in or taken out: only that command; the ones after it match again.
        Case{"PutIn", {backdrop, field, key}, {backdrop, field, heart, key}, "(300,500 200x200)"},
        Case{
            "TakenOut", {backdrop, field, heart, key}, {backdrop, field, key}, "(300,500 200x200)"},
        Case{"AllGone", {field, key}, {}, "(100,100 200x50)(40,900 60x80)"},
        // Overlapping areas merge, also through a third that joins them.
        Case{"Chain",
             {box(0, 0, 10, 10), box(20, 0, 10, 10), box(8, 0, 14, 10)},
             {box(0, 0, 10, 10, 2), box(20, 0, 10, 10, 2), box(8, 0, 14, 10, 2)},
             "(0,0 30x10)"},
        // Of more than four areas apart, the two nearest become their span; the far corners
        // stay apart, not one span of all.
        Case{"ManyApart",
             {box(0, 0, 5, 5), box(300, 0, 5, 5), box(0, 300, 5, 5), box(300, 300, 5, 5),
              box(10, 0, 5, 5)},
             {box(0, 0, 5, 5, 2), box(300, 0, 5, 5, 2), box(0, 300, 5, 5, 2),
              box(300, 300, 5, 5, 2), box(10, 0, 5, 5, 2)},
             "(300,0 5x5)(0,300 5x5)(300,300 5x5)(0,0 15x5)"},
        // A span that comes to overlap another area takes it in too: the bar and the dot
        // beneath it are the nearest pair, and their span reaches into the column beside them.
        Case{"SpanTakesInWhatItOverlaps",
             {box(15, 25, 40, 5), box(15, 85, 20, 5), box(30, 40, 5, 5), box(10, 30, 10, 40),
              box(0, 90, 20, 40)},
             {box(15, 25, 40, 5, 2), box(15, 85, 20, 5, 2), box(30, 40, 5, 5, 2),
              box(10, 30, 10, 40, 2), box(0, 90, 20, 40, 2)},
             "(15,85 20x5)(10,25 45x45)(0,90 20x40)"},
        Case{"FourApart",
             {box(0, 0, 5, 5), box(100, 0, 5, 5), box(200, 0, 5, 5), box(300, 0, 5, 5)},
             {box(0, 0, 5, 5, 2), box(100, 0, 5, 5, 2), box(200, 0, 5, 5, 2), box(300, 0, 5, 5, 2)},
             "(0,0 5x5)(100,0 5x5)(200,0 5x5)(300,0 5x5)"},
        // A command off the surface (empty bounds) damages nothing.
        Case{"Empty", {backdrop}, {backdrop, box(10, 10, 0, 0)}, ""}));

TEST(FrameDamageRules, AScaledCopyCutByAnAreaIsTakenInWhole) {
  const DrawCmd stretched = scaled(0, 0, 400, 300);
  // The field's change cuts the stretched copy, which then is drawn again whole; the heart
  // touches neither.
  EXPECT_EQ(text(frame_damage({stretched, field, heart},
                              {stretched, box(100, 100, 200, 50, 2), heart}, rules())),
            "(0,0 400x300)");
  // Lying inside the area, it is not cut and needs nothing more.
  const DrawCmd small = scaled(120, 110, 20, 20);
  EXPECT_EQ(text(frame_damage({field, small}, {box(100, 100, 200, 50, 2), small}, rules())),
            "(100,100 200x50)");
  // Grown areas cut further copies, looked at again until none is cut.
  const DrawCmd first = scaled(150, 140, 100, 100), second = scaled(240, 230, 100, 100);
  EXPECT_EQ(text(frame_damage({second, first, field}, {second, first, box(100, 100, 200, 50, 2)},
                              rules())),
            "(100,100 240x230)");
}

TEST(FrameDamageRules, ACommandRedrawnEveryFrameIsDamagedUnchanged) {
  EXPECT_EQ(text(frame_damage({backdrop, heart}, {backdrop, heart}, rules({heart}))),
            "(300,500 200x200)");
}

TEST(FrameDamageRules, CommandsAlikeMatchAsEqualOnesDo) {
  // Alike here: the same rectangle in colours 1 and 3 (as a sprite turned within one
  // texture's degree draws the same pixels).
  DamageRules r = rules();
  r.alike = [](const DrawCmd& a, const DrawCmd& b) {
    DrawCmd recoloured = b;
    recoloured.colour = a.colour;
    return recoloured == a && a.colour % 2 == 1 && b.colour % 2 == 1;
  };
  EXPECT_EQ(
      text(frame_damage({backdrop, field, heart}, {backdrop, box(100, 100, 200, 50, 3), heart}, r)),
      "");
  // Found again past a command put in, so that only that one is damaged.
  EXPECT_EQ(text(frame_damage({backdrop, key}, {backdrop, heart, box(40, 900, 60, 80, 3)}, r)),
            "(300,500 200x200)");
  // A change that is not alike is damaged as ever.
  EXPECT_EQ(text(frame_damage({backdrop, field}, {backdrop, box(100, 100, 200, 50, 2)}, r)),
            "(100,100 200x50)");
}

TEST(FrameDamageRules, RunsBeyondTheLookAheadDifferPairByPair) {
  // Nine overlapping commands put in before the key: too many to find the key again, so each
  // pair from there on differs and the key's place is damaged with the new commands. Eight are
  // found again: only they are damaged.
  auto put_in = [](int count) {
    std::vector<DrawCmd> now{backdrop};
    for (int k = 0; k < count; ++k) now.push_back(box(500, 4 * k, 5, 5));
    now.push_back(key);
    return now;
  };
  EXPECT_EQ(text(frame_damage({backdrop, key}, put_in(9), rules())), "(500,0 5x37)(40,900 60x80)");
  EXPECT_EQ(text(frame_damage({backdrop, key}, put_in(8), rules())), "(500,0 5x33)");
}

TEST(AreaSetOf, MergesWhatOverlapsAndKeepsApartWhatTouches) {
  AreaSet s;
  s.add(rect_of(0, 0, 10, 10));
  s.add(rect_of(10, 0, 10, 10));  // edges meet, no pixel shared
  EXPECT_EQ(s.areas().size(), 2u);
  s.add(rect_of(5, 5, 10, 10));  // overlaps both
  EXPECT_EQ(text(s.areas()), "(0,0 20x15)");
  s.add(rect_of(50, 50, 0, 7));  // empty
  EXPECT_EQ(s.areas().size(), 1u);
  EXPECT_TRUE(s.cuts(rect_of(15, 10, 10, 10)));
  EXPECT_FALSE(s.cuts(rect_of(2, 2, 5, 5)));
  EXPECT_FALSE(s.cuts(rect_of(20, 0, 5, 5)));
}

}  // namespace
}  // namespace heartfill::sdl
