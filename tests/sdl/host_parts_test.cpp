// The SDL host's small parts: the font table, desktop links, the PNG header check, the command
// line and the rendering surface's memory.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "app/cli.hpp"
#include "platform/sdl/font_table.hpp"
#include "platform/sdl/heap_policy.hpp"
#include "platform/sdl/host_threads.hpp"
#include "platform/sdl/links.hpp"
#include "platform/sdl/png_header.hpp"
#include "platform/sdl/surface_memory.hpp"
#include "platform/sdl/window_shape.hpp"
#include "sdl_test_support.hpp"

namespace heartfill::test {
namespace {

std::string full_table() {
  std::string t = "# comment\n\n";
  for (int id = 0; id < font_count; ++id)
    t += std::to_string(id) + " | Noto Sans | Regular | 30 | - | 0\n";
  return t;
}

TEST(FontTable, TheShippedTableNamesEveryFont) {
  sdl::FontTable t;
  ASSERT_EQ(sdl::load_font_table(std::string(HEARTFILL_ASSETS) + "/fonts.txt", t), std::nullopt);
  EXPECT_EQ(t[5].script, "Deva");
  EXPECT_EQ(t[11].script, "Deva");
  EXPECT_EQ(t[2].family, "Noto Sans CJK SC");
  EXPECT_EQ(t[2].collection_index, 2);
  EXPECT_EQ(t[3].collection_index, 3);
  EXPECT_EQ(t[4].collection_index, 1);
  EXPECT_EQ(t[font_percent].style, "Bold");
  EXPECT_GT(t[font_percent].pixel_size, t[font_button].pixel_size);
  EXPECT_TRUE(t[0].script.empty());
}

TEST(FontTable, BadTablesNameTheLine) {
  struct Case {
    std::string text;
    std::string expect;  // part of the message
  };
  const std::string good = full_table();
  const std::vector<Case> cases = {
      {good + "3 | Noto Sans | Regular | 30 | - | 0\n", "line 17: font 3 is listed twice"},
      {"0 | Noto Sans | Regular | 30 | -\n", "line 1: expected 6 fields"},
      {"14 | Noto Sans | Regular | 30 | - | 0\n", "line 1: the id must be"},
      {"x | Noto Sans | Regular | 30 | - | 0\n", "line 1: the id must be"},
      {"0 |  | Regular | 30 | - | 0\n", "line 1: the family is empty"},
      {"0 | Noto Sans | Regular | 3.5 | - | 0\n", "line 1: the pixel size"},
      {"0 | Noto Sans | Regular | 30 | Devanagari | 0\n", "line 1: the script"},
      {"0 | Noto Sans | Regular | 30 | - | -1\n", "line 1: the collection index"},
      {"0 | Noto Sans | Regular | 30 | - | 0\n", "font 1 is missing"},
  };
  for (const Case& c : cases) {
    sdl::FontTable t;
    const auto err = sdl::parse_font_table(c.text, t);
    ASSERT_TRUE(err) << c.text;
    EXPECT_NE(err->find(c.expect), std::string::npos) << *err;
  }
  sdl::FontTable t;
  EXPECT_EQ(sdl::parse_font_table(good, t), std::nullopt);
}

TEST(DesktopLinks, OnlyWebAndStoreAddressesOpen) {
  const std::string store = "https://play.google.com";
  struct Case {
    std::string url;
    std::optional<std::string> opened;
  };
  const std::vector<Case> cases = {
      {"https://example.com/page?a=1", "https://example.com/page?a=1"},
      {"HTTP://example.com/", "HTTP://example.com/"},
      {"market://details?id=com.example.app", store + "/store/apps/details?id=com.example.app"},
      // The id comes from a promotion server: it cannot add parameters or leave the page.
      {"market://details?id=x&referrer=y/../z",
       store + "/store/apps/details?id=x%26referrer%3Dy%2F..%2Fz"},
      // A publisher search lives directly under /store, not under /store/apps.
      {"market://search?q=pub:Example Publisher",
       store + "/store/search?q=pub%3AExample%20Publisher"},
      {"market://launch?id=x", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      // A file the app ships opens; nothing beside it, above it or named another way does.
      {"file:///opt/app/licences.txt", "file:///opt/app/licences.txt"},
      {"FILE:///opt/app/licences.txt", "FILE:///opt/app/licences.txt"},
      {"file:///opt/app/licences.txt/../../../etc/passwd", std::nullopt},
      {"file:///opt/app/other.txt", std::nullopt},
      {"file://opt/app/licences.txt", std::nullopt},
      // The page a site serves beside the app, by its relative address; no other.
      {"licences.txt", "licences.txt"},
      {"other.txt", std::nullopt},
      {"licences.txt?x", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"intent://scan/#Intent;scheme=zxing;end", std::nullopt},
      {"/usr/bin/xterm", std::nullopt},
      {"https://example.com/a b", std::nullopt},
      {"https://example.com/\n--flag", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(sdl::desktop_address(c.url, store, {"/opt/app/licences.txt", "licences.txt"}, why),
              c.opened)
        << c.url;
    if (!c.opened) {
      EXPECT_FALSE(why.empty()) << c.url;
    }
  }
}

TEST(WindowShape, TheDefaultWindowIsAPhoneAsTallAsFitsTheDesktop) {
  struct Case {
    Size usable;
    Size window;
  };
  // Figures worked by hand: 90 % of the usable height, a width of 9 / 19.5 of that; a desktop too
  // narrow for that height gives 90 % of its width instead.
  const std::vector<Case> cases = {
      {{1920, 1040}, {432, 936}},   // a landscape monitor under a task bar
      {{1366, 728}, {302, 655}},    // a small laptop: 655.2 tall, 302.4 wide
      {{1080, 1850}, {768, 1665}},  // a portrait monitor: 1665 tall, 768.46 wide
      {{400, 1920}, {360, 780}},    // narrower than a phone: 90 % of the width sets the size
  };
  for (const Case& c : cases) {
    const Size got = sdl::phone_window_size(c.usable);
    EXPECT_EQ(got.w, c.window.w) << c.usable.w << "x" << c.usable.h;
    EXPECT_EQ(got.h, c.window.h) << c.usable.w << "x" << c.usable.h;
    EXPECT_LT(got.w, got.h);
  }
}

TEST(WindowShape, AGivenDisplayKeepsItsShapeAndOnlyShrinks) {
  const Size desk{1920, 1040};
  const Size small = sdl::display_window_size({480, 800}, desk);
  EXPECT_EQ(small.w, 480);
  EXPECT_EQ(small.h, 800);
  const Size tall = sdl::display_window_size({1080, 2520}, desk);  // 936 / 2520 of its size
  EXPECT_EQ(tall.h, 936);
  EXPECT_EQ(tall.w, 401);
}

std::string png_bytes(std::uint32_t w, std::uint32_t h) {
  std::string d("\x89PNG\r\n\x1a\n", 8);
  d += std::string("\0\0\0\x0d", 4) + "IHDR";
  for (std::uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) d += static_cast<char>((v >> shift) & 255);
  d += std::string("\x08\x06\0\0\0", 5);
  return d;
}

// The start-up size's surface, then the one the app fits to the display's shape: the second lies
// over the same pixels, made with the first, and the writing ahead of those the first does not
// use (on a thread, while the first is drawn on) leaves every one of the first's as drawn.
TEST(SurfaceMemory, TheFittedSurfaceLiesOverPixelsWrittenAheadBesideTheFirst) {
  sdl::SurfaceMemory memory;
  const Size display{3840, 1080};
  const std::size_t first_count = 800 * 1280;
  const auto drawn = [](std::size_t i) { return 0xFF000000u | static_cast<std::uint32_t>(i); };
  SDL_Surface* first = memory.surface(800, 1280, display);
  ASSERT_TRUE(first);
  auto* pixels = static_cast<std::uint32_t*>(first->pixels);
  for (std::size_t i = 0; i < first_count; ++i) pixels[i] = drawn(i);
  SDL_FreeSurface(first);
  SDL_Surface* fitted = memory.surface(4551, 1280, display);
  ASSERT_TRUE(fitted);
  EXPECT_EQ(fitted->pixels, pixels);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < first_count; ++i) kept += pixels[i] == drawn(i);
  EXPECT_EQ(kept, first_count);
  SDL_FreeSurface(fitted);
}

// Pixels made ready ahead (written on a thread while the host starts) are those the first
// surface and the fitted one lie over, written through before either is handed out; once there
// are pixels, making ready again takes none anew.
TEST(SurfaceMemory, TheFirstSurfaceLiesOverPixelsMadeReadyAhead) {
  if constexpr (!sdl::host_threads) GTEST_SKIP() << "made ready only with threads";
  sdl::SurfaceMemory memory;
  const Size display{3840, 1080};
  memory.make_ready(800, 1280, display);
  SDL_Surface* first = memory.surface(800, 1280, display);
  ASSERT_TRUE(first);
  auto* pixels = static_cast<std::uint32_t*>(first->pixels);
  // As the thread wrote them: every one, the fitted surface's room beyond the first's too.
  const std::size_t fitted_count = std::size_t{4551} * 1280;
  EXPECT_EQ(std::count(pixels, pixels + fitted_count, 0u),
            static_cast<std::ptrdiff_t>(fitted_count));
  std::fill(pixels, pixels + std::size_t{800} * 1280, 0xFF112233u);
  SDL_FreeSurface(first);
  memory.make_ready(800, 1280, display);  // pixels there: nothing written anew
  EXPECT_EQ(pixels[0], 0xFF112233u);
  SDL_Surface* fitted = memory.surface(4551, 1280, display);
  ASSERT_TRUE(fitted);
  EXPECT_EQ(fitted->pixels, pixels);
  SDL_FreeSurface(fitted);
}

// Pages supplied ahead are there before anything writes them, and read as the zeros of fresh
// memory; the part pages at either end are left to the first write.
TEST(SurfaceMemory, SuppliedPagesAreResidentAndZero) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  constexpr std::size_t pages = 64;
  void* block =
      ::mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(block, MAP_FAILED);
  auto* bytes = static_cast<unsigned char*>(block);
  std::vector<unsigned char> resident(pages);
  ASSERT_EQ(::mincore(block, pages * page, resident.data()), 0);
  EXPECT_EQ(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }),
            0);
  // From the middle of the first page to the middle of the last.
  if (!sdl::supply_pages(bytes + page / 2, (pages - 1) * page)) {
    ::munmap(block, pages * page);
    GTEST_SKIP() << "the system supplies no pages ahead";
  }
  ASSERT_EQ(::mincore(block, pages * page, resident.data()), 0);
  EXPECT_FALSE(resident.front() & 1);
  EXPECT_FALSE(resident.back() & 1);
  EXPECT_EQ(std::count_if(resident.begin() + 1, resident.end() - 1,
                          [](unsigned char r) { return r & 1; }),
            static_cast<std::ptrdiff_t>(pages - 2));
  EXPECT_EQ(std::count(bytes, bytes + pages * page, 0), static_cast<std::ptrdiff_t>(pages * page));
  ::munmap(block, pages * page);
}

TEST(PngHeader, SizeComesFromTheHeaderAlone) {
  const auto s = sdl::png_size(png_bytes(5000, 12));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->width, 5000u);
  EXPECT_EQ(s->height, 12u);
  EXPECT_FALSE(sdl::png_size(png_bytes(5000, 12).substr(0, 23)));  // cut short
  EXPECT_FALSE(sdl::png_size(png_bytes(0, 12)));
  std::string not_ihdr = png_bytes(10, 10);
  not_ihdr[12] = 'X';
  EXPECT_FALSE(sdl::png_size(not_ihdr));
  EXPECT_FALSE(sdl::png_size("GIF89a" + std::string(30, '\0')));
  EXPECT_FALSE(sdl::png_size("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"));
}

TEST(CommandLine, GoodCommandLines) {
  CliOptions o;
  ASSERT_EQ(parse_cli({"--offscreen", "--script", "s.txt", "--display", "720x1280", "--storage",
                       "/tmp/x", "--seed", "42", "--log", "l.txt", "--sample", "--ads", "fail",
                       "--promo", "http://127.0.0.1:1/p", "--state-file", "st.jsonl"},
                      o),
            std::nullopt);
  EXPECT_TRUE(o.offscreen);
  EXPECT_TRUE(o.sample);
  EXPECT_EQ(o.script, "s.txt");
  ASSERT_TRUE(o.display);
  EXPECT_EQ(o.display->w, 720);
  EXPECT_EQ(o.display->h, 1280);
  EXPECT_EQ(o.storage, "/tmp/x");
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.log_file, "l.txt");
  EXPECT_EQ(o.ads, AdsMode::fail);
  EXPECT_EQ(o.promo, "http://127.0.0.1:1/p");
  EXPECT_EQ(o.state_file, "st.jsonl");

  CliOptions w;
  ASSERT_EQ(parse_cli({}, w), std::nullopt);
  EXPECT_FALSE(w.offscreen);
  CliOptions f;
  ASSERT_EQ(parse_cli({"--offscreen", "--frames", "10"}, f), std::nullopt);
  EXPECT_EQ(f.frames, 10);
  // --frames bounds a scripted run, so the two go together.
  CliOptions bounded;
  ASSERT_EQ(parse_cli({"--offscreen", "--script", "s.txt", "--frames", "3"}, bounded),
            std::nullopt);
  EXPECT_EQ(bounded.script, "s.txt");
  EXPECT_EQ(bounded.frames, 3);
  CliOptions h;
  ASSERT_EQ(parse_cli({"--help", "--offscreen"}, h), std::nullopt);
  EXPECT_TRUE(h.help);
}

TEST(CommandLine, BadCommandLinesSayWhy) {
  struct Case {
    std::vector<std::string> args;
    std::string expect;
  };
  const std::vector<Case> cases = {
      {{"--offscreen"}, "needs --script FILE or --frames N"},
      {{"--display", "720"}, "--display takes WIDTHxHEIGHT"},
      {{"--display", "0x1280"}, "--display takes"},
      {{"--display", "720x-5"}, "--display takes"},
      {{"--display", "99999x10"}, "--display takes"},
      {{"--seed", "-1"}, "--seed takes a whole number"},
      {{"--seed", "12abc"}, "--seed takes a whole number"},
      {{"--frames", "0"}, "--frames takes"},
      {{"--ads", "maybe"}, "--ads takes test, none or fail"},
      {{"--script"}, "--script needs a value"},
      {{"--seed", "1", "--seed", "2"}, "--seed is given twice"},
      {{"--colour"}, "unknown option --colour"},
      {{"--offscreen", "--frames", "5", "--state-file", "s.jsonl"}, "--state-file needs --script"},
      {{"--offscreen", "--script", "s.txt", "--state-file", ""}, "--state-file needs a file"},
      {{"extra"}, "unexpected argument 'extra'"},
      {{"--monkey", "10"}, "--monkey runs off-screen only"},
      {{"--offscreen", "--monkey", "0"}, "--monkey takes a whole number of events"},
      {{"--offscreen", "--monkey", "5", "--script", "s.txt"}, "takes no --script, --frames"},
      {{"--offscreen", "--monkey", "5", "--frames", "9"}, "takes no --script, --frames"},
  };
  for (const Case& c : cases) {
    CliOptions o;
    const auto err = parse_cli(c.args, o);
    ASSERT_TRUE(err) << c.expect;
    EXPECT_NE(err->find(c.expect), std::string::npos) << *err;
  }
}

TEST(CommandLine, DisplayShapesBeyondTheLargestSurfaceAreRefused) {
  // The fit makes a tall screen 800 wide and a wide one 1280 tall; the surface is at most 8192
  // a side, so 1:10.24 and 6.4:1 are the longest shapes.
  for (const char* shape :
       {"1x16384", "16384x1", "720x16384", "16384x100", "800x8193", "8193x1280"}) {
    CliOptions o;
    const auto err = parse_cli({"--offscreen", "--frames", "1", "--display", shape}, o);
    ASSERT_TRUE(err) << shape;
    EXPECT_NE(err->find("a shape the app cannot show"), std::string::npos) << *err;
    EXPECT_NE(err->find("8192"), std::string::npos) << *err;
  }
  for (const char* shape : {"800x8192", "8192x1280", "16384x16384", "1x1"}) {
    CliOptions o;
    EXPECT_EQ(parse_cli({"--offscreen", "--frames", "1", "--display", shape}, o), std::nullopt)
        << shape;
  }
}

TEST(CommandLine, HelpListsEveryOption) {
  const std::string usage = cli_usage();
  for (const char* opt : {"--offscreen", "--script", "--frames", "--display", "--storage", "--seed",
                          "--log", "--sample", "--ads", "--promo", "--help", "score"})
    EXPECT_NE(usage.find(opt), std::string::npos) << opt;
}

}  // namespace
}  // namespace heartfill::test

namespace heartfill::test {
namespace {

TEST(HostLinks, OffScreenLinksAreCheckedAndLoggedNotOpened) {
  OffscreenHost h;
  h.host->open_url("market://details?id=com.example.app");
  h.host->open_url("file:///etc/passwd");
  h.host->open_url("https://example.com/page");
  EXPECT_EQ(
      h.host->opened_urls(),
      (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.example.app",
                                "https://example.com/page"}));
  std::string log;
  for (const auto& l : h.log) log += l + "\n";
  EXPECT_NE(log.find("refused 'file:///etc/passwd'"), std::string::npos) << log;
  EXPECT_NE(log.find("not opened off-screen"), std::string::npos) << log;
}

TEST(HostLinks, TheStorageAreaIsTheGivenFolder) {
  OffscreenHost h;
  ASSERT_TRUE(h.host->storage().write_atomic("QRM_save.txt", "abc"));
  EXPECT_EQ(read_file(h.storage.path() / "QRM_save.txt"), "abc");
  EXPECT_EQ(h.host->storage().path_of("x.png"), (h.storage.path() / "x.png").string());
  EXPECT_EQ(h.host->window_size().w, 720);  // off-screen, the default display stands for the window
  EXPECT_EQ(h.host->display_size().h, 1280);
}

}  // namespace
}  // namespace heartfill::test
