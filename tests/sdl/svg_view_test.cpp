// An SVG's root read (its size and the part of user space it shows) and rewritten to show one
// part: the root found past declarations and comments, its other attributes and the content
// kept, and text that is no readable root refused.
#include "platform/sdl/svg_view.hpp"

#include <gtest/gtest.h>

#include <string>

namespace heartfill::test {
namespace {

TEST(SvgView, TheRootsSizeAndViewAreRead) {
  struct Case {
    const char* svg;
    double width, height, x, y, w, h;
  };
  const Case cases[] = {
      {"<svg width=\"800\" height=\"1280\" viewBox=\"0 0 800 1280\"/>", 800, 1280, 0, 0, 800, 1280},
      {"<?xml version=\"1.0\"?><!-- <svg width=\"1\"> --><!DOCTYPE svg>\n"
       "<svg xmlns='http://www.w3.org/2000/svg' width='64px' height=' 32 ' "
       "viewBox='10,20, 640 320'><rect/></svg>",
       64, 32, 10, 20, 640, 320},
      // Without a size the root takes its view box's; without a view box it shows its size.
      {"<svg viewBox=\"-5 5 40 30\">", 40, 30, -5, 5, 40, 30},
      {"<svg\nwidth=\"40\"\theight=\"30\">", 40, 30, 0, 0, 40, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.svg);
    const std::optional<sdl::SvgRoot> r = sdl::svg_root(c.svg);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->width, c.width);
    EXPECT_EQ(r->height, c.height);
    EXPECT_EQ(r->view.x, c.x);
    EXPECT_EQ(r->view.y, c.y);
    EXPECT_EQ(r->view.w, c.w);
    EXPECT_EQ(r->view.h, c.h);
  }
}

TEST(SvgView, TextWithoutAReadableRootIsRefused) {
  const char* cases[] = {
      "",
      "<svgx width=\"1\" height=\"1\">",
      "<g><svg width=\"1\" height=\"1\"></svg></g>",
      "<!-- never closed <svg width=\"1\" height=\"1\">",
      "<svg width=\"1\">",
      "<svg width=\"50%\" height=\"1\">",
      "<svg width=\"1in\" height=\"1\" viewBox=\"0 0 1 1\">",
      "<svg viewBox=\"0 0 0 1\">",
      "<svg viewBox=\"0 0 1\">",
      "<svg viewBox=\"0 0 1 1 1\">",
      "<svg width=\"1\" height=\"1\" viewBox=\"0 0 1 1\"",
      "<svg width=1 height=1>",
  };
  for (const char* svg : cases) {
    EXPECT_FALSE(sdl::svg_root(svg)) << svg;
    EXPECT_FALSE(sdl::svg_showing(svg, sdl::SvgView{0, 0, 1, 1}, 1, 1)) << svg;
  }
}

TEST(SvgView, APartIsShownWithAllElseKept) {
  const std::string svg =
      "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" "
      "height=\"1280\" viewBox=\"0 0 800 1280\" id=\"d\">\n<circle cx=\"87.5\" r=\"5\"/></svg>";
  const std::optional<std::string> part =
      sdl::svg_showing(svg, sdl::SvgView{64, 128.5, 192, 64}, 192, 64);
  ASSERT_TRUE(part.has_value());
  EXPECT_EQ(*part,
            "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"d\" "
            "width=\"192\" height=\"64\" viewBox=\"64 128.5 192 64\">\n<circle cx=\"87.5\" "
            "r=\"5\"/></svg>");
  const std::optional<sdl::SvgRoot> r = sdl::svg_root(*part);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->view.y, 128.5);
  // A self-closed root keeps its closing.
  EXPECT_EQ(sdl::svg_showing("<svg width=\"2\" height=\"2\"/>", sdl::SvgView{1, 1, 1, 1}, 1, 1),
            "<svg width=\"1\" height=\"1\" viewBox=\"1 1 1 1\"/>");
  EXPECT_FALSE(sdl::svg_showing(svg, sdl::SvgView{0, 0, 0, 64}, 192, 64));
}

}  // namespace
}  // namespace heartfill::test
