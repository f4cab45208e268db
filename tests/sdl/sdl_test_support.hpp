// Shared pieces of the SDL host's tests: an off-screen host over a temporary storage area and
// assets folder, and an element that records what reaches it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/runtime.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/sprites.hpp"
#include "platform/test_ads/test_ad_network.hpp"

namespace heartfill::test {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  explicit TempDir(const std::string& tag) {
    path_ = std::filesystem::temp_directory_path() /
            ("heartfill-" + tag + "-" + std::to_string(std::random_device{}()) + "-" +
             std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

using Art = std::vector<std::pair<std::string, std::string>>;

// An assets folder with the real font table and the given art files.
class TestAssets {
 public:
  explicit TestAssets(const Art& art = {}) : dir_("assets") {
    std::filesystem::copy_file(std::string(HEARTFILL_ASSETS) + "/fonts.txt",
                               dir_.path() / "fonts.txt");
    std::filesystem::create_directories(dir_.path() / "art");
    for (const auto& [name, text] : art) write_file(dir_.path() / "art" / name, text);
  }
  std::string str() const { return dir_.str(); }

 private:
  TempDir dir_;
};

// The test ad network an SDL host runs (given through its options).
inline TestAdNetwork& test_ads(SdlHost& host) {
  return dynamic_cast<TestAdNetwork&>(host.ads());
}

// Runs the desktop's test ad network in its test mode, as the program does by default.
// `adjust` changes the options last (a test's own HTTP library, say).
struct OffscreenHost {
  explicit OffscreenHost(const std::string& assets = HEARTFILL_ASSETS, bool shaping = true,
                         std::optional<Size> display = std::nullopt,
                         const std::function<void(SdlHostOptions&)>& adjust = {})
      : storage("storage") {
    SdlHostOptions o;
    o.offscreen = true;
    o.assets_dir = assets;
    o.storage_dir = storage.str();
    o.shaping = shaping;
    o.display = display;
    o.ads = test_ad_network(AdsMode::test);
    o.log = [this](const std::string& line) { log.push_back(line); };
    if (adjust) adjust(o);
    std::string error;
    host = SdlHost::create(o, error);
    EXPECT_TRUE(host) << error;
  }
  TempDir storage;
  std::vector<std::string> log;
  std::unique_ptr<SdlHost> host;
};

// Records the taps, keys and async events it receives. Give it a sprite to receive taps.
class Recorder : public Element {
 public:
  HF_KIND(o_recorder, Element)
  void on_tap_pressed() override { ++presses; }
  void on_global_released() override { ++releases; }
  void on_key(int code) override { keys.push_back(code); }
  void on_async(AsyncKind kind, const AsyncRecord& record) override {
    events.emplace_back(kind, record);
  }
  int presses = 0;
  int releases = 0;
  std::vector<int> keys;
  std::vector<std::pair<AsyncKind, AsyncRecord>> events;
};

// 0xAARRGGBB channel access and a tolerant colour comparison.
inline int red_of(std::uint32_t p) {
  return static_cast<int>((p >> 16) & 255);
}
inline int green_of(std::uint32_t p) {
  return static_cast<int>((p >> 8) & 255);
}
inline int blue_of(std::uint32_t p) {
  return static_cast<int>(p & 255);
}
inline ::testing::AssertionResult near_rgb(std::uint32_t p, int r, int g, int b, int tol = 8) {
  if (std::abs(red_of(p) - r) <= tol && std::abs(green_of(p) - g) <= tol &&
      std::abs(blue_of(p) - b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel (" << red_of(p) << ", " << green_of(p) << ", " << blue_of(p) << ") is not near ("
         << r << ", " << g << ", " << b << ")";
}

}  // namespace heartfill::test
