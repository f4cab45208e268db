// The hosts' log escaping and the random generator.
#include "platform/debug.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "runtime_fixture.hpp"

namespace heartfill::testing {
namespace {

// Log lines quote outside input; its control bytes must not break a line or reach a terminal.
TEST(DebugLog, ControlBytesAreEscaped) {
  struct Case {
    std::string raw;
    std::string logged;
  };
  const std::vector<Case> cases = {
      {"plain text", "plain text"},
      {"two\nlines\r", "two\\x0Alines\\x0D"},
      {std::string("nul\0tab\t", 8), "nul\\x00tab\\x09"},
      {"\x1B[2Jclear\x7F", "\\x1B[2Jclear\\x7F"},
      {"csi \xC2\x9B and \xC2\x85", "csi \\xC2\\x9B and \\xC2\\x85"},
      {"Ana \xC3\x9C \xC2\xA0\xE2\x99\xA5", "Ana \xC3\x9C \xC2\xA0\xE2\x99\xA5"},
      {"cut \xC2", "cut \xC2"},
  };
  for (const Case& c : cases) EXPECT_EQ(escape_control(c.raw), c.logged) << c.logged;
  World w("escape");
  w.rt.log("field \"a\nb\"");
  EXPECT_EQ(w.host.log_lines.back(), "field \"a\\x0Ab\"");
}

// A stream under EscapedLines writes each line escaped the same way, its line ends kept, a
// flushed partial line at once, and a C1 pair cut by a flush still whole; the stream's own
// buffer comes back at its end.
TEST(DebugLog, AStreamUnderEscapedLinesWritesEveryLineEscaped) {
  std::ostringstream target;
  std::streambuf* own = target.rdbuf();
  {
    EscapedLines escaped(target);
    target << "line 1: unknown command '\x1B]0;owned\x07'\n" << std::flush;
    target << "partial \x1B" << std::flush;
    EXPECT_EQ(target.str(), "line 1: unknown command '\\x1B]0;owned\\x07'\npartial \\x1B");
    target << "[2J\ncut \xC2" << std::flush << "\x9B\n";
  }
  EXPECT_EQ(target.rdbuf(), own);
  EXPECT_EQ(target.str(),
            "line 1: unknown command '\\x1B]0;owned\\x07'\npartial \\x1B[2J\ncut \\xC2\\x9B\n");
}

TEST(Random, StaysInRangeAndRepeatsForASeed) {
  World w("random");
  w.rt.seed(42);
  std::vector<std::pair<long long, double>> first;
  bool saw_top = false, saw_zero = false;
  for (int i = 0; i < 2000; ++i) {
    const long long n = w.rt.irandom(5);
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 5);
    saw_top |= n == 5;
    saw_zero |= n == 0;
    const double r = w.rt.random(0.3);
    if (i < 10) first.emplace_back(n, r);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 0.3);
  }
  EXPECT_TRUE(saw_top && saw_zero);  // both ends are included
  w.rt.seed(42);
  for (const auto& [n, r] : first) {
    EXPECT_EQ(w.rt.irandom(5), n);
    EXPECT_EQ(w.rt.random(0.3), r);
  }
}

}  // namespace
}  // namespace heartfill::testing
