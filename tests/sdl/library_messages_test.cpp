// The libraries' own messages go through the host's log, escaped like every other line, and
// never straight to standard error: SDL's log, and the PNG reader's warnings and errors.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <thread>

#include "platform/sdl/library_log.hpp"
#include "platform/sdl/picture_decoder.hpp"
#include "sdl_test_support.hpp"

namespace heartfill::test {
namespace {

// What the process wrote to its standard error (file descriptor 2) while `run` ran.
std::string standard_error_of(const std::function<void()>& run) {
  TempDir dir("stderr");
  const auto path = dir.path() / "err";
  std::fflush(stderr);
  const int saved = ::dup(2);
  FILE* file = std::fopen(path.c_str(), "w");
  ::dup2(::fileno(file), 2);
  run();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::fclose(file);
  return read_file(path);
}

// SDL's messages reach the host's log, escaped, and not standard error.
TEST(LibraryMessages, SdlsLogGoesToTheHostsLog) {
  OffscreenHost h;
  ASSERT_TRUE(h.host);
  const std::string err = standard_error_of([&] { SDL_Log("loop \x1B[2Jline"); });
  EXPECT_EQ(err, "");
  ASSERT_FALSE(h.log.empty());
  EXPECT_EQ(h.log.back(), "SDL: loop \\x1B[2Jline");
}

// The log of its own, alone: lines from another thread wait for report() on the owner's.
TEST(LibraryMessages, LinesFromAnotherThreadWaitForTheLoop) {
  std::vector<std::string> lines;
  {
    sdl::LibraryLog log([&lines](const std::string& line) { lines.push_back(line); });
    std::thread([] { SDL_Log("from a worker"); }).join();
    EXPECT_TRUE(lines.empty());
    log.report();
    EXPECT_EQ(lines, std::vector<std::string>{"SDL: from a worker"});
    SDL_Log("on the loop");
    EXPECT_EQ(lines.back(), "SDL: on the loop");
  }
  // Its end puts SDL's own output back: nothing more arrives.
  const std::size_t kept = lines.size();
  const std::string err = standard_error_of([] { SDL_Log("after the end"); });
  EXPECT_EQ(lines.size(), kept);
  EXPECT_NE(err.find("after the end"), std::string::npos) << err;
}

// A picture whose text chunk fails its check decodes, and the reader's warning comes back for
// the log (with the chunk's name) instead of going to standard error; a cut picture's error
// does the same.
TEST(LibraryMessages, ThePngReadersMessagesComeBackForTheLog) {
  const std::string png =
      read_file(std::string(HEARTFILL_TEST_DATA) + "/png_messages/text_chunk_bad_crc.png");
  ASSERT_FALSE(png.empty());
  sdl::PictureDecoder::Done warned, cut;
  const std::string err = standard_error_of([&] {
    warned = sdl::decode_png(1, png);
    cut = sdl::decode_png(2, png.substr(0, 60));
  });
  EXPECT_EQ(err, "");
  ASSERT_NE(warned.surface, nullptr) << warned.error;
  EXPECT_EQ(warned.width, 4);
  EXPECT_NE(warned.warning.find("tEXt"), std::string::npos) << warned.warning;
  EXPECT_EQ(cut.surface, nullptr);
  EXPECT_NE(cut.error.find("the PNG cannot be decoded: "), std::string::npos) << cut.error;
  if (warned.surface) SDL_FreeSurface(warned.surface);
}

}  // namespace
}  // namespace heartfill::test
