// The text cache's keeping, on its own: lines are named pictures whose bytes the test sets, so
// that each case reads as sums of bytes; the names of what is let go of are recorded in order.
#include "platform/sdl/kept_lines.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace heartfill::sdl {
namespace {

struct Pic {
  std::string name;
  std::uint64_t bytes = 0;
};

using Lines = KeptLines<std::string, Pic>;

class KeptLinesTest : public ::testing::Test {
 protected:
  // With settle_frames 0 every line is settled at once: only the cap and the count bind.
  std::unique_ptr<Lines> make(std::uint64_t bytes, std::size_t count, std::uint64_t passing,
                              std::uint64_t settle) {
    auto lines = std::make_unique<Lines>(
        Lines::Limits{bytes, count, passing, settle}, [](const Pic& p) { return p.bytes; },
        [this](Pic& p) { released.push_back(p.name); });
    return lines;
  }
  // Keeps a line of `bytes` under `name` at `frame`.
  static void add(Lines& l, const std::string& name, std::uint64_t bytes, std::uint64_t frame) {
    l.add(name, Pic{name, bytes}, frame);
  }

  std::vector<std::string> released;
};

TEST_F(KeptLinesTest, AFloodOfLinesDrawnOnceHoldsOnlyThePassingBudgetAndSparesSettledLines) {
  auto l = make(1000, 64, 300, 5);
  add(*l, "label", 200, 0);
  for (std::uint64_t f = 1; f <= 5; ++f) ASSERT_NE(l->use("label", f), nullptr);
  // A new line of 100 bytes a frame, each shown in its frame only: of the 300 passing bytes
  // the new line takes its own, so the two before it stay and every older one goes, oldest
  // first; the settled label is never touched.
  for (std::uint64_t f = 6; f < 26; ++f) {
    add(*l, "name" + std::to_string(f), 100, f);
    const std::size_t flood = f - 5;
    EXPECT_EQ(l->size(), 1 + std::min<std::size_t>(flood, 3)) << "at frame " << f;
  }
  std::vector<std::string> oldest_first;
  for (std::uint64_t f = 6; f < 23; ++f) oldest_first.push_back("name" + std::to_string(f));
  EXPECT_EQ(released, oldest_first);
  EXPECT_EQ(l->bytes(), 200u + 3 * 100);
  EXPECT_NE(l->use("label", 26), nullptr);
  EXPECT_EQ(l->use("name22", 26), nullptr);
  EXPECT_NE(l->use("name23", 26), nullptr);
}

TEST_F(KeptLinesTest, LinesInUseThisFrameAreKeptWholeUntilTheyAreNoLongerShown) {
  auto l = make(10000, 64, 300, 30);
  // A new screen: six new lines in one frame, twice the passing budget.
  for (int i = 0; i < 6; ++i) add(*l, "line" + std::to_string(i), 100, 10);
  EXPECT_EQ(l->size(), 6u);
  EXPECT_TRUE(released.empty());
  // Still shown in the next frame, where one more line comes: none of them goes.
  for (int i = 0; i < 6; ++i) ASSERT_NE(l->use("line" + std::to_string(i), 11), nullptr);
  add(*l, "more", 100, 11);
  EXPECT_EQ(l->size(), 7u);
  EXPECT_TRUE(released.empty());
  // Gone from the screen: a new line leaves two of the earlier ones beside it.
  add(*l, "next", 100, 12);
  EXPECT_EQ(l->size(), 3u);
  EXPECT_EQ(released.size(), 5u);
  EXPECT_EQ(l->bytes(), 300u);
}

TEST_F(KeptLinesTest, TheCapAndTheCountBindEveryLineLeastRecentlyUsedFirst) {
  auto l = make(1000, 4, 1000, 0);
  add(*l, "a", 300, 0);
  add(*l, "b", 301, 1);
  add(*l, "c", 302, 2);
  ASSERT_NE(l->use("a", 3), nullptr);
  // 903 kept and 303 more: b, used longest ago, goes; a was used since.
  add(*l, "d", 303, 4);
  EXPECT_EQ(released, std::vector<std::string>{"b"});
  EXPECT_EQ(l->bytes(), 300u + 302 + 303);
  // A fourth line fits the count; a fifth does not, and the oldest (c) goes for it.
  add(*l, "e", 1, 5);
  EXPECT_EQ(l->size(), 4u);
  add(*l, "f", 2, 6);
  EXPECT_EQ(l->size(), 4u);
  EXPECT_EQ(released, (std::vector<std::string>{"b", "c"}));
}

TEST_F(KeptLinesTest, ALineThatGrowsIsCountedWhenUsedAndBeforeRoomIsMade) {
  auto l = make(1000, 64, 1000, 0);
  add(*l, "a", 400, 0);
  add(*l, "b", 401, 1);
  // A texture made for a after it was handed out: counted at its next use.
  l->use("a", 2)->bytes = 600;
  EXPECT_EQ(l->bytes(), 801u);
  ASSERT_NE(l->use("a", 3), nullptr);
  EXPECT_EQ(l->bytes(), 1001u);
  // Grown again and not used since: counted before room is made for c, so b goes.
  l->use("a", 4)->bytes = 800;
  add(*l, "c", 100, 5);
  EXPECT_EQ(released, std::vector<std::string>{"b"});
  EXPECT_EQ(l->bytes(), 900u);
}

TEST_F(KeptLinesTest, SweepLetsGoOfLinesUnusedTooLongAndTheRestGoWithTheKeeper) {
  auto l = make(10000, 64, 10000, 0);
  add(*l, "old", 1, 0);
  add(*l, "recent", 2, 5);
  l->sweep(4, 9);
  EXPECT_EQ(released, std::vector<std::string>{"old"});
  EXPECT_EQ(l->bytes(), 2u);
  l.reset();
  EXPECT_EQ(released, (std::vector<std::string>{"old", "recent"}));
}

}  // namespace
}  // namespace heartfill::sdl
