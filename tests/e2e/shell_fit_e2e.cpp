// The real program off-screen on a phone-sized and on a landscape display: the start-up fits
// the screen, the main screen's bounds are those of the fit, and the pictures have the fitted
// surface's size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/processes.hpp"

namespace {

namespace fs = std::filesystem;
using heartfill::testing::run_program;

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The width and height in a PNG's header, or 0 x 0 when the file is no PNG.
std::pair<std::uint32_t, std::uint32_t> png_size(const fs::path& file) {
  const std::string d = read_all(file);
  if (d.size() < 24 || d.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) return {0, 0};
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(d[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

struct DisplayCase {
  std::string display;
  std::string bounds;  // as the state line writes them
  std::uint32_t surface_w, surface_h;
};

void PrintTo(const DisplayCase& c, std::ostream* os) {
  *os << c.display;
}

class FitEndToEnd : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(FitEndToEnd, BoundsAndSurfaceOfTheFit) {
  const DisplayCase& c = GetParam();
  const fs::path dir = fs::temp_directory_path() /
                       ("heartfill-fit-e2e-" + std::to_string(::getpid()) + "-" + c.display);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path picture = dir / "main.png";
  {
    std::ofstream script(dir / "fit.script");
    script << "wait 45\nstate\nshot " << picture.string() << "\n";
  }
  const int status = run_program({"--offscreen", "--script", (dir / "fit.script").string(),
                                  "--storage", (dir / "storage").string(), "--display", c.display},
                                 dir / "out.txt");
  const std::string out = read_all(dir / "out.txt");
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("\"room\":\"main\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"bounds\":" + c.bounds), std::string::npos) << out;
  // The first start counted.
  EXPECT_NE(out.find("\"rate\":{\"rate_enabled\":1,\"rate_count\":1}"), std::string::npos) << out;
  const auto [w, h] = png_size(picture);
  EXPECT_EQ(w, c.surface_w);
  EXPECT_EQ(h, c.surface_h);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, FitEndToEnd,
    ::testing::Values(
        DisplayCase{"1080x2160", "{\"bLeftX\":0,\"bRightX\":800,\"bUpY\":-160,\"bDownY\":1440}",
                    800, 1600},
        DisplayCase{"1366x768",
                    "{\"bLeftX\":-738,\"bRightX\":1538.6666666666665,\"bUpY\":0,\"bDownY\":1280}",
                    2277, 1280}),
    [](const auto& info) {
      std::string name = info.param.display;
      for (char& ch : name)
        if (ch == 'x') ch = '_';
      return "display_" + name;
    });

}  // namespace
