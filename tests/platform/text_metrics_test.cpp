// The hosts' text metrics measure text by its code points.
#include <gtest/gtest.h>

#include "platform/headless/headless_host.hpp"

namespace heartfill {
namespace {

TEST(CodePoints, TheHeadlessMetricsMeasureByThem) {
  FixedMetrics m;
  m.char_width = 10;
  EXPECT_EQ(m.text_width(0, "\xC3\x9C\xC3\x9C"), 20);
}

}  // namespace
}  // namespace heartfill
