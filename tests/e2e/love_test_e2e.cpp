// One off-screen run of the real program over assets/love_test.script: the names typed on the
// on-screen keys, the heart tapped, the verdict shown, and a picture of each stage written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_in.hpp"

namespace {

namespace fs = std::filesystem;
using heartfill::e2e::run_in;
using heartfill::e2e::RunResult;

bool is_png(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char magic[8] = {};
  in.read(magic, sizeof magic);
  return in && std::string(magic, 8) == std::string("\x89PNG\r\n\x1a\n", 8);
}

TEST(LoveTestEndToEnd, TypesBothNamesTapsTheHeartAndShowsTheVerdict) {
  const fs::path dir =
      fs::temp_directory_path() / ("heartfill-love-e2e-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // No adverts: the tap on the heart calculates at once (the ads gate has its own runs).
  const RunResult r = run_in(dir, {HEARTFILL_BINARY, "--offscreen", "--ads", "none", "--script",
                                   std::string(HEARTFILL_ASSETS) + "/love_test.script", "--storage",
                                   (dir / "storage").string()});
  ASSERT_EQ(r.status, 0) << r.out;

  // The one `state` line of the script.
  ASSERT_NE(r.out.find("{\"step\":"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"room\":\"main\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"his\":\"ROMEO\",\"her\":\"JULIET\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"max_val\":56"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"created\":1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"calculating\":0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"text\":\"You are well on your way to a common goal.\""),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"keyboard\":false"), std::string::npos) << r.out;

  std::vector<std::string> pictures;
  for (const char* shot : {"love_test-1-idle.png", "love_test-2-typing.png",
                           "love_test-3-counting.png", "love_test-4-result.png"}) {
    const fs::path file = dir / shot;
    ASSERT_TRUE(fs::exists(file)) << shot;
    EXPECT_TRUE(is_png(file)) << shot;
    std::ifstream in(file, std::ios::binary);
    pictures.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Four different screens: no two pictures are alike.
  for (std::size_t i = 0; i < pictures.size(); ++i)
    for (std::size_t j = i + 1; j < pictures.size(); ++j)
      EXPECT_NE(pictures[i], pictures[j]) << "pictures " << i + 1 << " and " << j + 1;
  fs::remove_all(dir);
}

}  // namespace
