// The debug print: values as text, each followed by two blanks, one line to the host's log.
#include "state/debug_print.hpp"

#include <gtest/gtest.h>

#include "app_world.hpp"

namespace heartfill::testing {
namespace {

TEST(DebugPrint, AppendsEachValueWithTwoBlanksAndLogsTheLine) {
  AppWorld w{"sdm"};
  w.host.log_lines.clear();
  EXPECT_EQ(scr_sdm(w.rt), "");
  EXPECT_EQ(scr_sdm(w.rt, "dw ", 5), "dw   5  ");
  EXPECT_EQ(scr_sdm(w.rt, 1.5, std::string("x"), -0.0, 1105), "1.5  x  0  1105  ");
  ASSERT_EQ(w.host.log_lines.size(), 3u);
  EXPECT_EQ(w.host.log_lines[0], "");
  EXPECT_EQ(w.host.log_lines[1], "dw   5  ");
}

TEST(DebugPrint, OutsideTextStaysOneEscapedLine) {
  AppWorld w{"sdm-escape"};
  scr_sdm(w.rt, "field \"a\nb\"");
  EXPECT_EQ(w.host.log_lines.back(), "field \"a\\x0Ab\"  ");
}

}  // namespace
}  // namespace heartfill::testing
