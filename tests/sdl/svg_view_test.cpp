// An SVG's root read (its size and the part of user space it shows) and rewritten to show one
// part: the root found past declarations and comments, its other attributes and the content
// kept, and text that is no readable root refused; its child elements listed with the boxes
// their own attributes tell, and a part's SVG holding only the drawing elements it keeps.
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
    EXPECT_FALSE(sdl::svg_stretched(svg, 1, 1)) << svg;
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

TEST(SvgView, AStretchedPictureFillsItsRootWhateverItsProportions) {
  // Its own preserveAspectRatio gives way; the view box is the root's, or its size without one.
  EXPECT_EQ(sdl::svg_stretched("<svg width=\"640\" preserveAspectRatio=\"xMidYMid slice\" "
                               "height=\"1024\" viewBox=\"0 0 640 1024\" id=\"b\"><rect/></svg>",
                               1138, 320),
            "<svg id=\"b\" width=\"1138\" height=\"320\" viewBox=\"0 0 640 1024\" "
            "preserveAspectRatio=\"none\"><rect/></svg>");
  EXPECT_EQ(sdl::svg_stretched("<svg width=\"4\" height=\"2\"/>", 1, 8),
            "<svg width=\"1\" height=\"8\" viewBox=\"0 0 4 2\" preserveAspectRatio=\"none\"/>");
  EXPECT_FALSE(sdl::svg_stretched("<svg width=\"4\" height=\"2\"/>", 0, 8));
}

TEST(SvgView, ElementsAreListedWithTheBoxesTheirAttributesTell) {
  const std::string svg =
      "<svg width=\"100\" height=\"100\"><defs><radialGradient id=\"g\"><stop/>"
      "</radialGradient></defs>\n<!-- <rect/> -->"
      "<circle cx=\"50\" cy=\"40\" r=\"10\" fill=\"url(#g)\"/>"
      "<ellipse cx=\"10\" cy=\"20\" rx=\"5\" ry=\"2\"/><rect x=\"1\" y=\"2\" width=\"3\" "
      "height=\"4px\" stroke=\"none\"/>"
      "<path d=\"M112.5,405.25 C103.7,397 72.9,381.6 72.9,365.1 H200 V-3 L1e2,5 Z\"/>"
      "<path d=\"m10,10 l5,5\"/><path d=\"M0,0 A5,5 0 0 1 10,10\"/>"
      "<rect x=\"0\" y=\"0\" width=\"5\" height=\"5\" transform=\"scale(2)\"/>"
      "<circle cx=\"1\" cy=\"1\" r=\"1\" stroke=\"#000\"/><circle r=\"2\" style=\"x\"/>"
      "<g><circle r=\"1\"/></g><title>t</title></svg>";
  const std::optional<std::vector<sdl::SvgElement>> e = sdl::svg_elements(svg);
  ASSERT_TRUE(e.has_value());
  ASSERT_EQ(e->size(), 12u);
  auto box = [&](std::size_t i) {
    const sdl::SvgView v = (*e)[i].box.value_or(sdl::SvgView{-1, -1, -1, -1});
    return std::vector<double>{v.x, v.y, v.w, v.h};
  };
  EXPECT_FALSE((*e)[0].draws);  // defs
  EXPECT_EQ(box(1), (std::vector<double>{40, 30, 20, 20}));
  EXPECT_EQ(box(2), (std::vector<double>{5, 18, 10, 4}));
  EXPECT_EQ(box(3), (std::vector<double>{1, 2, 3, 4}));
  // The curve's control points, the horizontal and vertical lines' ends, the last line's end.
  EXPECT_EQ(box(4), (std::vector<double>{72.9, -3, 200 - 72.9, 405.25 + 3}));
  // Relative commands, an arc, a transform, a stroke, a style and a group tell no box.
  for (std::size_t i = 5; i <= 10; ++i) {
    EXPECT_TRUE((*e)[i].draws) << i;
    EXPECT_FALSE((*e)[i].box.has_value()) << i;
  }
  EXPECT_FALSE((*e)[11].draws);  // title
  EXPECT_FALSE(sdl::svg_elements("<svg width=\"1\" height=\"1\"><g><circle/></svg>"));
  EXPECT_FALSE(sdl::svg_elements("<svg width=\"1\" height=\"1\"><circle/>"));
  EXPECT_EQ(sdl::svg_elements("<svg width=\"1\" height=\"1\"/>")->size(), 0u);
}

TEST(SvgView, APartKeepsOnlyTheDrawingElementsAskedFor) {
  const std::string svg =
      "<svg width=\"9\" height=\"9\"><defs/>\n<circle r=\"1\"/>\n<rect width=\"1\" "
      "height=\"1\"/>\n<path d=\"M0,0 L1,1\"/></svg>";
  const std::optional<std::string> part =
      sdl::svg_showing(svg, sdl::SvgView{0, 0, 3, 3}, 3, 3, {false, false, true, false});
  ASSERT_TRUE(part.has_value());
  EXPECT_EQ(*part,
            "<svg width=\"3\" height=\"3\" viewBox=\"0 0 3 3\"><defs/>\n\n<rect width=\"1\" "
            "height=\"1\"/>\n</svg>");
  // One flag an element, no more and no fewer.
  EXPECT_FALSE(sdl::svg_showing(svg, sdl::SvgView{0, 0, 3, 3}, 3, 3, {true, true}));
}

}  // namespace
}  // namespace heartfill::test
