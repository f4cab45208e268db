// The real program, run as a user runs it: its command line, exit statuses, off-screen runs and
// their pictures, the log file, and (under Xvfb) a window driven by a script.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "app/app.hpp"
#include "core/settings_codec.hpp"
#include "platform/sdl/png_header.hpp"
#include "platform/sdl/window_blit.hpp"
#include "platform/surface_fit.hpp"
#include "sdl_test_support.hpp"
#include "shell/rate_init.hpp"

namespace heartfill::test {
namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the program with `args`; `env` is put before it (e.g. "DISPLAY=:5"). No display is
// inherited unless given.
// `stdout_to` replaces the file standard output goes to (e.g. /dev/full).
Outcome run_program(const std::vector<std::string>& args, const std::string& env = "",
                    const std::string& stdout_to = "") {
  TempDir dir("run");
  std::string cmd =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + env + " " + quote(HEARTFILL_BINARY);
  for (const std::string& a : args) cmd += " " + quote(a);
  cmd += " >" + quote(stdout_to.empty() ? (dir.path() / "out").string() : stdout_to) + " 2>" +
         quote((dir.path() / "err").string());
  const int raw = std::system(cmd.c_str());
  Outcome r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = read_file(dir.path() / "out");
  r.err = read_file(dir.path() / "err");
  return r;
}

class Program : public ::testing::Test {
 protected:
  std::string script(const std::string& text) {
    const auto p = dir.path() / ("script" + std::to_string(++scripts) + ".txt");
    write_file(p, text);
    return p.string();
  }
  TempDir dir{"program"};
  int scripts = 0;
};

TEST_F(Program, HelpAndBadCommandLines) {
  const Outcome help = run_program({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--offscreen"), std::string::npos);
  EXPECT_NE(help.out.find("--script FILE"), std::string::npos);

  const Outcome bad = run_program({"--offscreen", "--colour", "red"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("unknown option --colour"), std::string::npos) << bad.err;

  const Outcome alone = run_program({"--offscreen"});
  EXPECT_EQ(alone.status, 2);
  EXPECT_NE(alone.err.find("--script"), std::string::npos) << alone.err;

  const Outcome missing = run_program({"--offscreen", "--script", (dir.path() / "nope").string()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot read the script"), std::string::npos) << missing.err;

  // The score command is still there.
  const Outcome score = run_program({"score", "ROMEO", "JULIET"});
  EXPECT_EQ(score.status, 0);
  EXPECT_NE(score.out.find('%'), std::string::npos);
}

TEST_F(Program, WithoutADisplayItSuggestsOffscreen) {
  const Outcome r = run_program({"--storage", (dir.path() / "st").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--offscreen"), std::string::npos) << r.err;
}

TEST_F(Program, ABadScriptStopsBeforeTheRunWithItsLineNumber) {
  const std::string shot = (dir.path() / "never.png").string();
  const Outcome r = run_program({"--offscreen", "--storage", (dir.path() / "st").string(),
                                 "--script", script("wait 2\nshot " + shot + "\nwait soon\n")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(shot));  // nothing ran
}

// Scripts that cannot run are refused before the app starts (status 2), among them a folder
// given as the script and text that the keyboard cannot type.
TEST_F(Program, ScriptsThatCannotRunAreRefusedBeforeTheRun) {
  struct Case {
    const char* what;
    std::string script;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"folder", dir.path().string(), "cannot read the script"},
      {"missing", (dir.path() / "nope").string(), "cannot read the script"},
      {"type", script("wait 2\ntap o_text_field_his\ntype abc\n"),
       "line 3: 'type' can only type the capitals A to Z and the blank: character 1 (\"a\")"},
      {"control byte", script("type A\x1B\n"), "character 2 (\"\\x1B\")"},
  };
  for (const Case& c : cases) {
    const auto storage = dir.path() / (std::string("st-") + c.what);
    const Outcome r =
        run_program({"--offscreen", "--storage", storage.string(), "--script", c.script});
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(storage / "QRM_save.txt")) << c.what << ": it ran";
  }
}

// Output that cannot be written fails the command (status 1, with a message).
TEST_F(Program, StandardOutputThatCannotBeWrittenFails) {
  const Outcome score =
      run_program({"score", "--language", "3", "ROMEO", "JULIET"}, "", "/dev/full");
  EXPECT_EQ(score.status, 1);
  EXPECT_NE(score.err.find("cannot write"), std::string::npos) << score.err;
  const Outcome state = run_program({"--offscreen", "--storage", (dir.path() / "st").string(),
                                     "--script", script("wait 1\nstate\n")},
                                    "", "/dev/full");
  EXPECT_EQ(state.status, 1);
  EXPECT_NE(state.err.find("line 2: cannot write the state line"), std::string::npos) << state.err;
}

// With --state-file the JSON state lines go to the file and standard output reads as text: one
// line a state, in the language shown, with both names, the score and the verdict.
TEST_F(Program, StateLinesGoToTheirFileAndPeopleGetALineEach) {
  const auto states = dir.path() / "states.jsonl";
  const Outcome r = run_program(
      {"--offscreen", "--seed", "1", "--storage", (dir.path() / "st").string(), "--state-file",
       states.string(), "--script",
       script("wait 45\ntap o_text_field_his\ntype ROMEO\ntap o_text_field_her\ntype JULIET\n"
              "tap o_ok\nwait 2\nstate\ntap o_center_heart\nwait 105\nstate\n")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "English: ROMEO + JULIET: no result\n"
            "English: ROMEO + JULIET: 56% You are well on your way to a common goal.\n");
  const std::string json = read_file(states);
  ASSERT_EQ(std::count(json.begin(), json.end(), '\n'), 2) << json;
  EXPECT_EQ(json.rfind("{\"step\":", 0), 0u) << json;
  EXPECT_NE(json.find("\"max_val\":56"), std::string::npos) << json;

  const Outcome unwritable = run_program(
      {"--offscreen", "--storage", (dir.path() / "st2").string(), "--state-file",
       (dir.path() / "no" / "such" / "x.jsonl").string(), "--script", script("wait 1\nstate\n")});
  EXPECT_EQ(unwritable.status, 2);
  EXPECT_NE(unwritable.err.find("cannot write the state file"), std::string::npos)
      << unwritable.err;
}

// --frame-times: a line a step, each with its cost and a floor frame's beside it; an unchanged
// step renders nothing.
TEST_F(Program, FrameTimesGiveEachStepBesideAFloorFrame) {
  const std::string times = (dir.path() / "times.txt").string();
  const Outcome r = run_program({"--offscreen", "--frames", "90", "--frame-times", times,
                                 "--storage", (dir.path() / "st").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream in(read_file(times));
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header, "# step room step_us floor_us presented end_us waited_us");
  long long step = -1, room = 0, presented = 0, end_us = 0, last_end = 0;
  double step_us = 0, floor_us = 0, waited_us = 0;
  int lines = 0, main_room = 0;
  while (in >> step >> room >> step_us >> floor_us >> presented >> end_us >> waited_us) {
    EXPECT_EQ(step, lines);
    EXPECT_GT(step_us, 0);
    EXPECT_GT(floor_us, 0);
    // A wait for the network is part of the step's cost.
    EXPECT_GE(waited_us, 0);
    EXPECT_LE(waited_us, step_us);
    EXPECT_GE(end_us, last_end);
    last_end = end_us;
    main_room += room == 1;
    ++lines;
  }
  EXPECT_EQ(lines, 90);
  EXPECT_GT(main_room, 60);
}

// The settings file is written off the frame loop, and the run's end waits for it: taps of the
// language switch in consecutive steps (each writes the file twice), the script's end right
// after the last, and the file holds the language the app shows at its end, whole.
TEST_F(Program, TheLastSettingsWriteBeforeTheEndIsOnDisk) {
  const auto storage = dir.path() / "st";
  std::string text = "wait 45\n";
  for (int i = 0; i < 11; ++i) text += "tap o_language_button\n";
  const Outcome r = run_program({"--offscreen", "--ads", "none", "--storage", storage.string(),
                                 "--script", script(text + "state\n")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::size_t at = r.out.find("\"language\":");
  ASSERT_NE(at, std::string::npos) << r.out;
  const double shown = std::atof(r.out.c_str() + at + 11);
  EXPECT_NE(shown, 0);  // the switch moved on from the first language
  const core::SettingsReading file =
      core::read_settings(read_file(storage / "QRM_save.txt"), core::SettingsValues{});
  EXPECT_TRUE(file.whole);
  EXPECT_EQ(file.values.language, shown);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(storage))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"QRM_save.txt"});
}

// --frames bounds a scripted run however long its waits.
TEST_F(Program, FramesBoundAScriptedRun) {
  const Outcome r =
      run_program({"--offscreen", "--frames", "30", "--storage", (dir.path() / "st").string(),
                   "--script", script("wait 5 # a comment\nwait 1000000000\nstate\n")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("line 2: the run reached its bound of 30 steps"), std::string::npos)
      << r.err;
}

TEST_F(Program, ALineThatFailsAtRunTimeEndsTheRunWithStatusOne) {
  const Outcome r = run_program({"--offscreen", "--storage", (dir.path() / "st").string(),
                                 "--script", script("wait 2\nanswer yes\nwait 2\n")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
}

TEST_F(Program, TheSampleSheetIsWrittenAsAPicture) {
  const auto shot = dir.path() / "sample.png";
  const Outcome r =
      run_program({"--offscreen", "--sample", "--storage", (dir.path() / "st").string(), "--script",
                   script("wait 2\nshot " + shot.string() + "\n")});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto size = sdl::png_size(read_file(shot));
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 1700u);
  EXPECT_EQ(size->height, 1440u);
  EXPECT_FALSE(std::filesystem::exists(shot.string() + ".tmp"));
}

TEST_F(Program, AShotIntoAMissingFolderFailsAndSaysSo) {
  const auto shot = dir.path() / "no" / "such" / "folder" / "x.png";
  const Outcome r =
      run_program({"--offscreen", "--sample", "--storage", (dir.path() / "st").string(), "--script",
                   script("wait 1\nshot " + shot.string() + "\n")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("could not write the picture"), std::string::npos) << r.err;
}

TEST_F(Program, FramesRunAndTheLogGoesToItsFile) {
  const auto log = dir.path() / "run.log";
  const Outcome r = run_program({"--offscreen", "--frames", "20", "--seed", "3", "--storage",
                                 (dir.path() / "st").string(), "--log", log.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string text = read_file(log);
  EXPECT_NE(text.find(std::string(76, '-')), std::string::npos) << text;  // start-up's line
  EXPECT_EQ(r.err.find(std::string(76, '-')), std::string::npos);
}

// --- a window under Xvfb --------------------------------------------------------------------

std::string find_xvfb() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const std::string p = std::string(dir) + "/Xvfb";
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return {};
}

// An X server of its own on a free display number, ended with the object. The server picks the
// number itself (-displayfd) and writes it to a pipe, so tests that start servers at the same
// time, in this program or in another, never share one.
class Xvfb {
 public:
  explicit Xvfb(const std::string& binary) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::execl(binary.c_str(), binary.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
              "720x1280x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // The number, then a line end, once the server is ready (a bounded wait).
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (pid_ > 0 && ::poll(&p, 1, 10000) > 0) {
      char c = 0;
      if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The environment of a program run in the server's window. Under the address sanitizer the
// window draws with SDL's software renderer: the GL driver is unloaded before the leak check,
// and what it keeps can then not be told from ours. The session bus's connection data is
// suppressed by library name.
std::string window_env(const Xvfb& server) {
  std::string env = "DISPLAY=" + server.display();
#if defined(__SANITIZE_ADDRESS__)
  env += " SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 LSAN_OPTIONS=suppressions=" +
         quote(std::string(HEARTFILL_TEST_DATA) + "/lsan.supp");
#endif
  return env;
}

TEST_F(Program, AScriptDrivesTheAppInAWindow) {
  const std::string xvfb = find_xvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
  Xvfb server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  const auto shot = dir.path() / "window.png";
  const std::string env = window_env(server);
  // A tap on the his-name field opens the keyboard, through the window's view mapping.
  const Outcome r = run_program(
      {"--storage", (dir.path() / "st").string(), "--display", "720x1280", "--seed", "1",
       "--script",
       script("wait 40\ntap o_text_field_his\nwait 5\nshot " + shot.string() + "\nstate\n")},
      env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"keyboard\":true"), std::string::npos) << r.out;
  const std::string png = read_file(shot);
  const auto size = sdl::png_size(png);
  ASSERT_TRUE(size);
  EXPECT_GT(size->width, 0u);
  EXPECT_GT(png.size(), 10000u);  // a drawn screen, not a blank one
}

// Runs `body` in a child process (the X libraries' own allocations are not ours to check for
// leaks) on a host whose window opens on `server`'s display, the app started on it; what `body`
// returns comes back through a pipe. `software`: SDL's software renderer asked for through the
// environment; otherwise SDL's renderer is left to the host and SDL to choose. Nothing when
// the window did not open.
std::optional<std::string> in_window(const Xvfb& server, bool software,
                                     const std::function<std::string(SdlHost&, Runtime&)>& body) {
  TempDir storage("window");
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::close(fds[0]);
    ::setenv("DISPLAY", server.display().c_str(), 1);
    for (const char* v : {"SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION",
                          "LIBGL_ALWAYS_SOFTWARE", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
      ::unsetenv(v);
    if (software) {
      ::setenv("SDL_RENDER_DRIVER", "software", 1);
      ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    }
    SdlHostOptions o;
    o.display = Size{720, 1280};
    o.assets_dir = HEARTFILL_ASSETS;
    o.storage_dir = storage.str();
    o.ads = test_ad_network(AdsMode::none);
    o.log = [](const std::string&) {};
    std::string error;
    std::unique_ptr<SdlHost> host = SdlHost::create(o, error);
    if (!host) ::_exit(1);
    std::string report;
    {
      Runtime rt(*host, load_sprites(HEARTFILL_ASSETS), make_rooms(), make_app_state());
      host->attach(rt);
      rt.seed(1);
      rt.start();
      report = body(*host, rt);
    }
    if (::write(fds[1], report.data(), report.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string report;
  char buffer[256];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return report;
}

// A window that SDL's software renderer would draw is drawn by the host on a surface of its own
// and sent to the display only where frames change: over the main screen's first steps (the
// pop-in, the wobbling share button), a question opened and answered and the window resized to
// another shape, what the window shows is at every step the whole surface scaled into it, while
// far fewer pixels are sent than a whole window a frame.
TEST(WindowSentWhereItChanged, ShowsTheWholeSurfaceScaledAtEveryStep) {
  const std::string xvfb = find_xvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
  Xvfb server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  const std::optional<std::string> figures =
      in_window(server, true, [](SdlHost& host, Runtime& rt) {
        long long compared = 0, differing = 0, width = 0, height = 0, resized_to = 0,
                  wide_steps = 0;
        for (int steps = 0; steps < 180; ++steps) {
          if (steps == 90) host.ask_question("Rate us?");
          if (steps == 120) host.panels().answer_question(false, host.metrics());
          // The window made wider than the surface's shape, with bars at its sides: the window
          // is written whole at its new size.
          if (steps == 150) {
            if (SDL_Window* w = SDL_GetWindowFromID(1)) SDL_SetWindowSize(w, 900, 1000);
            resized_to = 900;
          }
          rt.step();
          const std::optional<SurfacePixels> shown = host.window_pixels();
          const std::optional<SurfacePixels> drawn = host.pixels();
          if (!shown || !drawn) continue;
          width = shown->width, height = shown->height;
          wide_steps += resized_to > 0 && width == resized_to;
          // The whole surface scaled into a window of that size at once.
          SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(
              const_cast<std::uint32_t*>(drawn->argb.data()), drawn->width, drawn->height, 32,
              4 * drawn->width, SDL_PIXELFORMAT_ARGB8888);
          SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, shown->width, shown->height, 32,
                                                           SDL_PIXELFORMAT_ARGB8888);
          sdl::WindowBlit whole;
          whole.show(from, to,
                     fit_surface(Size{double(shown->width), double(shown->height)},
                                 Size{double(drawn->width), double(drawn->height)}),
                     {}, true);
          const SurfacePixels expected = [&] {
            SurfacePixels p;
            p.width = to->w;
            p.height = to->h;
            for (int y = 0; y < to->h; ++y) {
              const auto* row = reinterpret_cast<const std::uint32_t*>(
                  static_cast<const std::uint8_t*>(to->pixels) + y * to->pitch);
              p.argb.insert(p.argb.end(), row, row + to->w);
            }
            return p;
          }();
          SDL_FreeSurface(to);
          SDL_FreeSurface(from);
          differing += expected.argb != shown->argb;
          ++compared;
        }
        const RenderStats st = host.render_stats();
        return std::to_string(compared) + " " + std::to_string(differing) + " " +
               std::to_string(wide_steps) + " " + std::to_string(st.window_pixels_sent) + " " +
               std::to_string(static_cast<long long>(st.presents) * width * height) + "\n";
      });
  ASSERT_TRUE(figures) << "the window did not open";
  std::istringstream in(*figures);
  long long compared = 0, differing = 0, wide_steps = 0, sent = 0, whole_windows = 0;
  ASSERT_TRUE(in >> compared >> differing >> wide_steps >> sent >> whole_windows) << *figures;
  EXPECT_GT(compared, 150);
  EXPECT_GT(wide_steps, 10);
  EXPECT_EQ(differing, 0) << "of " << compared << " steps";
  EXPECT_GT(sent, 0);
  EXPECT_LT(sent * 3, whole_windows);
}

// On a virtual display, whose GL can only rasterise on the CPU, the host draws the window
// itself from the start with SDL's renderer left to choose: no GL renderer is made to be
// dropped, so no GL driver is loaded, which would stay mapped with its threads for the rest of
// the run.
TEST(WindowOnAVirtualDisplay, IsDrawnByTheHostWithoutLoadingAGlDriver) {
  const std::string xvfb = find_xvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
  Xvfb server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  const std::optional<std::string> report =
      in_window(server, false, [](SdlHost& host, Runtime& rt) {
        for (int i = 0; i < 30; ++i) rt.step();
        std::string r = std::to_string(host.render_stats().window_pixels_sent) + "\n";
        // The GL drivers' files the process has mapped, each once.
        std::ifstream maps("/proc/self/maps");
        for (std::string line; std::getline(maps, line);) {
          const std::string file = line.substr(std::min(line.size(), line.rfind(' ') + 1));
          for (const char* driver : {"_dri.so", "libLLVM", "libGLX_mesa", "libnvidia-glcore"})
            if (file.find(driver) != std::string::npos && r.find(file) == std::string::npos)
              r += file + "\n";
        }
        return r;
      });
  ASSERT_TRUE(report) << "the window did not open";
  std::istringstream in(*report);
  long long sent = 0;
  ASSERT_TRUE(in >> sent) << *report;
  EXPECT_GT(sent, 0) << "the host did not draw the window itself";
  std::string mapped, file;
  while (in >> file) mapped += " " + file;
  EXPECT_EQ(mapped, "") << "GL driver files mapped";
}

// --frame-times in a window: a line a step of the script, each step's cost with its present
// beside the same floor frame as off-screen, steps ending in order at the window's pace (60 a
// second, not as fast as they can); the keyboard's opening is among them, presented.
TEST_F(Program, FrameTimesInAWindowGiveEachStepWithItsPresent) {
  const std::string xvfb = find_xvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
  Xvfb server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  const std::string env = window_env(server);
  const std::string times = (dir.path() / "window-times.txt").string();
  const Outcome r = run_program({"--storage", (dir.path() / "st").string(), "--display", "720x1280",
                                 "--seed", "1", "--ads", "none", "--frame-times", times, "--script",
                                 script("wait 40\ntap o_text_field_his\nwait 19\nstate\n")},
                                env);
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream in(read_file(times));
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header, "# step room step_us floor_us presented end_us waited_us");
  long long step = -1, room = 0, presented = 0, end_us = 0, first_end = 0, last_end = 0;
  double step_us = 0, floor_us = 0;
  int lines = 0, presents = 0;
  double waited_us = -1;
  while (in >> step >> room >> step_us >> floor_us >> presented >> end_us >> waited_us) {
    EXPECT_EQ(step, lines);
    EXPECT_GT(step_us, 0);
    EXPECT_EQ(waited_us, 0) << "step " << step << ": a window's frame waited for the network";
    if (lines > 0) {
      EXPECT_GT(floor_us, 0) << "step " << step;
    }
    EXPECT_GE(end_us, last_end);
    if (lines == 0) first_end = end_us;
    last_end = end_us;
    presents += presented == 1;
    ++lines;
  }
  // wait 40, the tap's press and release, wait 19 (the state line takes no step).
  EXPECT_EQ(lines, 40 + 2 + 19);
  EXPECT_GT(presents, 5);
  EXPECT_GE(last_end - first_end, (lines - 1) * 1000000LL / 60 / 2);
}

// The number after `label` on its debug line ("dw  532  "), or -1.
double logged(const std::string& log, const std::string& label) {
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first;
    double value = -1;
    if (words >> first && first == label && words >> value) return value;
  }
  return -1;
}

// With no --display the window is a phone standing up: on the 720 x 1280 screen of the X server
// (no task bar) 90 % of its height, 1152, and 9 / 19.5 of that, 532 (531.7 rounded), which the
// screen fit measures as the display.
TEST_F(Program, TheDefaultWindowIsPhoneShaped) {
  const std::string xvfb = find_xvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
  Xvfb server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  const std::string env = window_env(server);
  const auto log = dir.path() / "window.log";
  const Outcome r = run_program({"--storage", (dir.path() / "st").string(), "--frames", "20",
                                 "--ads", "none", "--log", log.string()},
                                env);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = read_file(log);
  EXPECT_EQ(logged(text, "dw"), 532) << text;
  EXPECT_EQ(logged(text, "dh"), 1152) << text;
}

// Where the program's own host will draw the rate question's Yes button on the default
// off-screen display, in layout units: the same app, host and fonts, run in this process.
LayoutPoint rate_question_yes() {
  OffscreenHost host;
  Runtime rt(*host.host, load_sprites(HEARTFILL_ASSETS), make_rooms(), make_app_state());
  host.host->attach(rt);
  rt.start();
  for (int i = 0; i < 45; ++i) rt.step();
  host.host->ask_question(rate_question_text);
  return host.host->panels().button(rt, "yes").value();
}

std::string::size_type count_of(const std::string& text, const std::string& what) {
  std::string::size_type n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// With the rate question open (the third start), the real program's taps and back key go to the
// question: a bottom-bar button and a name field do nothing, the back key answers "no" and the
// app runs on; a tap on Yes answers "yes" and opens the rating page.
TEST_F(Program, WhileTheRateQuestionIsOpenOnlyItsButtonsAndTheBackKeyAct) {
  const std::string storage = (dir.path() / "st").string();
  const std::string quit = script("wait 45\nquit\n");
  for (int start = 1; start <= 2; ++start)
    ASSERT_EQ(run_program({"--offscreen", "--script", quit, "--storage", storage}).status, 0);
  const std::string storage_copy = (dir.path() / "st-copy").string();
  std::filesystem::copy(storage, storage_copy);

  const auto log = dir.path() / "no.log";
  const Outcome no =
      run_program({"--offscreen", "--storage", storage, "--log", log.string(), "--script",
                   script("wait 45\nstate\ntap VOKo_facebook\ntap o_text_field_his\nwait 2\nstate\n"
                          "key back\nwait 2\nstate\nwait 10\nstate\n")});
  ASSERT_EQ(no.status, 0) << no.err;
  std::vector<std::string> lines;  // the state lines
  std::istringstream in(no.out);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("{")) lines.push_back(line);
  ASSERT_GE(lines.size(), 4u) << no.out;
  const std::string asked = std::string("\"question\":") + "\"" + rate_question_text + "\"";
  EXPECT_NE(lines[0].find(asked), std::string::npos) << lines[0];
  // The taps on the facebook button and the his-name field did nothing.
  EXPECT_NE(lines[1].find(asked), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("\"keyboard\":false"), std::string::npos) << lines[1];
  EXPECT_EQ(count_of(read_file(log), "open_url"), 0u) << read_file(log);
  // The back key answered "no": the question is gone, the count starts again, the app went on.
  EXPECT_NE(lines[2].find("\"question\":null"), std::string::npos) << lines[2];
  EXPECT_NE(lines[2].find("\"rate_enabled\":1,\"rate_count\":0"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("\"room\":\"main\""), std::string::npos) << lines[3];
  EXPECT_NE(no.out.find("summary: "), std::string::npos) << no.out;

  const LayoutPoint yes = rate_question_yes();
  const auto yes_log = dir.path() / "yes.log";
  const Outcome answered =
      run_program({"--offscreen", "--storage", storage_copy, "--log", yes_log.string(), "--script",
                   script("wait 45\ntap " + std::to_string(yes.x) + " " + std::to_string(yes.y) +
                          "\nwait 2\nstate\n")});
  ASSERT_EQ(answered.status, 0) << answered.err;
  EXPECT_NE(answered.out.find("\"question\":null"), std::string::npos) << answered.out;
  EXPECT_NE(answered.out.find("\"rate_enabled\":0"), std::string::npos) << answered.out;
  EXPECT_EQ(count_of(read_file(yes_log), "open_url"), 1u) << read_file(yes_log);
}

}  // namespace
}  // namespace heartfill::test
