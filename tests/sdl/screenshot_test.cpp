// Screenshots: encoded and written off the frame loop, each file replaced whole or not at all,
// never through what stands at a temporary name, every failure reported; and the real program's
// pictures, with a planted link beside them and with kills while it writes them.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/sdl/picture_decoder.hpp"
#include "platform/sdl/picture_writer.hpp"
#include "platform/sdl/surface_memory.hpp"
#include "sdl_test_support.hpp"

extern char** environ;

namespace heartfill::test {
namespace {

namespace fs = std::filesystem;

// A surface of one colour (0xRRGGBB), as the host hands over: ARGB8888.
SDL_Surface* filled(int w, int h, std::uint32_t rgb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (s) SDL_FillRect(s, nullptr, 0xFF000000u | rgb);
  return s;
}

// The picture a file holds when it is a whole PNG: its own size and its top-left pixel.
struct Picture {
  int width = 0, height = 0;
  std::uint32_t first = 0;
};
std::optional<Picture> whole_png(const fs::path& path) {
  const sdl::PictureDecoder::Done d = sdl::decode_png(no_sprite, read_file(path));
  if (!d.surface) return std::nullopt;
  Picture p{d.width, d.height, static_cast<const std::uint32_t*>(d.surface->pixels)[0]};
  SDL_FreeSurface(d.surface);
  return p;
}

// Holds every write of a temporary file until the test lets it go, and notes the threads the
// writes ran on.
struct GatedWrites : FileOps {
  std::mutex mutex;
  std::condition_variable changed;
  bool open_gate = false;
  int waiting = 0;
  std::set<std::thread::id> threads;
  ssize_t write(int fd, const void* data, size_t size) override {
    {
      std::unique_lock<std::mutex> lock(mutex);
      threads.insert(std::this_thread::get_id());
      ++waiting;
      changed.notify_all();
      changed.wait(lock, [this] { return open_gate; });
    }
    return FileOps::write(fd, data, size);
  }
  void wait_until_a_write_waits() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return waiting > 0; });
  }
  void open() {
    std::lock_guard<std::mutex> lock(mutex);
    open_gate = true;
    changed.notify_all();
  }
};

// The caller hands a picture over and goes on while the writer's own thread encodes and
// writes it; pictures for one file are written in the order taken, so the later one stays.
TEST(PictureWriter, WritesOffTheCallersThreadInTheOrderTaken) {
  TempDir dir("pictures");
  const fs::path path = dir.path() / "shot.png";
  auto ops = std::make_shared<GatedWrites>();
  sdl::PictureWriter writer(ops);
  writer.write(filled(40, 30, 0xFF0000), path.string());
  writer.write(filled(20, 10, 0x0000FF), path.string());
  ops->wait_until_a_write_waits();
  EXPECT_FALSE(fs::exists(path));  // handed over; the first is still being written
  ops->open();
  EXPECT_TRUE(writer.finish().empty());
  const auto picture = whole_png(path);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 20);
  EXPECT_EQ(picture->height, 10);
  EXPECT_TRUE(near_rgb(picture->first, 0, 0, 255));
  EXPECT_EQ(ops->threads.size(), 1u);
  EXPECT_EQ(ops->threads.count(std::this_thread::get_id()), 0u);
  EXPECT_TRUE(writer.lines().empty());
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(dir.path()), {}),
            std::vector<fs::path>{path});
}

// Every write of a temporary file fails, as on a full device.
struct DeviceFull : FileOps {
  ssize_t write(int, const void*, size_t) override {
    errno = ENOSPC;
    return -1;
  }
};

// A picture that cannot be written leaves the old file as it was, and says so twice: in the
// log, and once to whoever finishes the writer, so that a run that ends reports it.
TEST(PictureWriter, AWriteErrorIsReportedAndTheOldFileStays) {
  TempDir dir("pictures-full");
  const fs::path path = dir.path() / "shot.png";
  write_file(path, "the picture before");
  sdl::PictureWriter writer(std::make_shared<DeviceFull>());
  writer.write(filled(8, 8, 0x00FF00), path.string());
  writer.write(filled(8, 8, 0x00FF00), (dir.path() / "no" / "folder.png").string());
  const std::vector<PictureFailure> failed = writer.finish();
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_EQ(failed[0].path, path.string());
  EXPECT_EQ(failed[0].reason,
            "cannot write the temporary file: " + std::generic_category().message(ENOSPC));
  EXPECT_EQ(failed[1].reason,
            "cannot create a temporary file: " + std::generic_category().message(ENOENT));
  const std::vector<std::string> lines = writer.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "screenshot: cannot write " + path.string() + ": " + failed[0].reason);
  EXPECT_EQ(read_file(path), "the picture before");
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(dir.path()), {}),
            std::vector<fs::path>{path});
  EXPECT_TRUE(writer.finish().empty());
}

// Fills a surface the caller has with one colour (0xRRGGBB), as filled() makes a new one.
SDL_Surface* paint(SDL_Surface* s, std::uint32_t rgb) {
  if (s) SDL_FillRect(s, nullptr, 0xFF000000u | rgb);
  return s;
}

// A writer that keeps its surfaces gives a written picture's surface to the next picture of
// that size; what it wrote stays as written, and a picture of another size gets a new surface
// (the kept one, now of no use, goes).
TEST(PictureWriter, AKeptSurfaceServesTheNextPictureOfItsSize) {
  TempDir dir("pictures-kept");
  sdl::PictureWriter writer(std::make_shared<FileOps>(), sdl::PictureWriter::Surfaces::kept);
  SDL_Surface* first = writer.blank(40, 30);
  ASSERT_TRUE(first);
  writer.write(paint(first, 0xFF0000), (dir.path() / "red.png").string());
  EXPECT_TRUE(writer.finish().empty());
  EXPECT_EQ(writer.kept(), 1u);
  SDL_Surface* second = writer.blank(40, 30);
  EXPECT_EQ(second, first);
  EXPECT_EQ(writer.kept(), 0u);
  writer.write(paint(second, 0x0000FF), (dir.path() / "blue.png").string());
  EXPECT_TRUE(writer.finish().empty());
  const auto red = whole_png(dir.path() / "red.png");
  const auto blue = whole_png(dir.path() / "blue.png");
  ASSERT_TRUE(red && blue);
  EXPECT_TRUE(near_rgb(red->first, 255, 0, 0));
  EXPECT_TRUE(near_rgb(blue->first, 0, 0, 255));
  SDL_Surface* other = writer.blank(20, 10);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->w, 20);
  EXPECT_EQ(other->h, 10);
  EXPECT_EQ(other->format->format, SDL_PIXELFORMAT_ARGB8888);
  EXPECT_EQ(writer.kept(), 0u);
  SDL_FreeSurface(other);
}

// Surfaces reserved ahead serve that many pictures taken at once, and come back once they are
// written; a writer that frees its surfaces reserves and keeps none.
TEST(PictureWriter, ReservedSurfacesServePicturesTakenAtOnce) {
  struct Case {
    sdl::PictureWriter::Surfaces surfaces;
    std::size_t reserved, after_writing;
  };
  for (const Case c : {Case{sdl::PictureWriter::Surfaces::kept, 3, 3},
                       Case{sdl::PictureWriter::Surfaces::freed, 0, 0}}) {
    TempDir dir("pictures-reserved");
    sdl::PictureWriter writer(std::make_shared<FileOps>(), c.surfaces);
    writer.reserve(40, 30, 3);
    EXPECT_EQ(writer.kept(), c.reserved);
    std::set<SDL_Surface*> taken;
    for (int i = 0; i < 3; ++i) {
      SDL_Surface* s = writer.blank(40, 30);
      ASSERT_TRUE(s);
      taken.insert(s);
      writer.write(paint(s, 0x00FF00),
                   (dir.path() / ("shot" + std::to_string(i) + ".png")).string());
    }
    EXPECT_EQ(taken.size(), 3u);  // three pictures waiting at once, each in its own surface
    EXPECT_TRUE(writer.finish().empty());
    EXPECT_EQ(writer.kept(), c.after_writing);
    for (int i = 0; i < 3; ++i) {
      const auto p = whole_png(dir.path() / ("shot" + std::to_string(i) + ".png"));
      ASSERT_TRUE(p);
      EXPECT_TRUE(near_rgb(p->first, 0, 255, 0));
    }
  }
}

// A picture read from a software renderer's surface into a surface of its size is its exact
// copy; one of another size is not written over but replaced by a new copy.
TEST(ReadDrawn, CopiesIntoTheSurfaceGivenWhenItIsOfTheDrawnSize) {
  SDL_Surface* drawn = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(drawn);
  auto* px = static_cast<std::uint32_t*>(drawn->pixels);
  for (int i = 0; i < 7 * 5; ++i) px[i] = 0x01020304u * static_cast<std::uint32_t>(i + 1);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(drawn);
  ASSERT_TRUE(renderer);
  auto same_pixels = [&](SDL_Surface* s) {
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x)
        if (static_cast<const std::uint32_t*>(s->pixels)[y * s->pitch / 4 + x] != px[y * 7 + x])
          return false;
    return true;
  };
  SDL_Surface* into = filled(7, 5, 0xFFFFFF);
  SDL_Surface* copy = sdl::read_drawn(renderer, drawn, nullptr, 7, 5, {}, into);
  EXPECT_EQ(copy, into);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(same_pixels(copy));
  SDL_Surface* small = filled(3, 3, 0xFFFFFF);
  SDL_Surface* fresh = sdl::read_drawn(renderer, drawn, nullptr, 7, 5, {}, small);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->w, 7);
  EXPECT_EQ(fresh->h, 5);
  EXPECT_TRUE(same_pixels(fresh));
  SDL_FreeSurface(fresh);
  SDL_FreeSurface(copy);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(drawn);
}

// --- the program --------------------------------------------------------------------------

// Starts the program off-screen with `args`, standard output and error to /dev/null.
pid_t start_program(std::vector<std::string> args) {
  args.insert(args.begin(), HEARTFILL_BINARY);
  std::vector<char*> raw;
  for (std::string& a : args) raw.push_back(a.data());
  raw.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int exit_status(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The fault as found: with "<path>.tmp" a link to another file, a `shot <path>` wrote the
// picture through it into that file. The picture now goes to a temporary name of the app's own
// and the link, and the file it points at, stay as they were.
TEST(ProgramScreenshots, APlantedLinkBesideThePictureIsNotFollowed) {
  TempDir dir("planted");
  const fs::path victim = dir.path() / "thesis.txt";
  fs::copy_file(fs::path(HEARTFILL_TEST_DATA) / "others_files" / "thesis.txt", victim);
  const fs::path shot = dir.path() / "shot.png";
  fs::create_symlink(victim, shot.string() + ".tmp");
  write_file(dir.path() / "s.script", "wait 2\nshot " + shot.string() + "\n");
  const pid_t pid =
      start_program({"--offscreen", "--sample", "--storage", (dir.path() / "st").string(),
                     "--script", (dir.path() / "s.script").string()});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(exit_status(pid), 0);
  EXPECT_EQ(read_file(victim),
            read_file(fs::path(HEARTFILL_TEST_DATA) / "others_files" / "thesis.txt"));
  EXPECT_TRUE(fs::is_symlink(shot.string() + ".tmp"));
  EXPECT_TRUE(whole_png(shot));
}

// The program takes a picture every other step and, once its first one is there, is killed at
// a random moment: every time, the file is one whole picture, never a part of one (the next
// picture's replacement of it killed on its way).
TEST(ProgramScreenshots, AKillLeavesEachPictureWhole) {
  TempDir dir("killed");
  const fs::path picture = dir.path() / "p.png";
  std::string script = "wait 2\n";
  for (int i = 0; i < 2000; ++i) script += "shot " + picture.string() + "\nwait 1\n";
  write_file(dir.path() / "s.script", script);
  std::mt19937 random(2468);
  for (int round = 0; round < 12; ++round) {
    fs::remove(picture);
    const pid_t pid =
        start_program({"--offscreen", "--sample", "--storage", (dir.path() / "st").string(),
                       "--script", (dir.path() / "s.script").string()});
    ASSERT_GT(pid, 0);
    // Waits for the first picture (a bound far above any start, so that a slow build passes).
    for (int i = 0; i < 6000 && !fs::exists(picture) && ::waitpid(pid, nullptr, WNOHANG) == 0; ++i)
      ::usleep(10000);
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 300000)(random));
    ::kill(pid, SIGKILL);
    exit_status(pid);
    ASSERT_TRUE(fs::exists(picture)) << "round " << round << ": no picture was written";
    const auto whole = whole_png(picture);
    ASSERT_TRUE(whole) << "round " << round << ": p.png is not a whole picture ("
                       << fs::file_size(picture) << " bytes)";
    EXPECT_EQ(whole->width, 1700);
  }
}

}  // namespace
}  // namespace heartfill::test
