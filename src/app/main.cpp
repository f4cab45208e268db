// The program: the app in a window, off-screen runs of input scripts, the sample sheet, and
// `heartfill score HIS HER [--language N]`. Exit status: 0 when the run ended normally, 1 when
// it could not start, a script line failed at run time, the --frames bound or the app's end
// ended a script before its last line, or an output (standard output, the log file, the state
// file) could not be written, 2 for a bad command line or a script that cannot be read or is
// bad (before anything runs), 128 + the signal when SIGINT or SIGTERM stopped the run.
#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/cli.hpp"
#include "app/cli_score.hpp"
#include "app/demo_summary.hpp"
#include "app/frame_times.hpp"
#include "app/monkey.hpp"
#include "app/program_log.hpp"
#include "app/sample_sheet.hpp"
#include "app/stop_signals.hpp"
#include "build_settings.hpp"
#include "platform/debug.hpp"
#include "platform/runtime.hpp"
#include "platform/script.hpp"
#include "platform/sdl/floor_frame.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/test_ads/test_ad_network.hpp"
#include "state/globals.hpp"

namespace {

using namespace heartfill;

// The monkey over off-screen runs of the real program: each run a fresh SDL host and runtime
// over one storage folder of the monkey's own, made new (mkdtemp: a name no one else has, open
// to this user only) inside --storage DIR or the system's temporary folder. All that folder
// ever holds was written by the app's runs, so a fresh start may empty it and the end removes
// it; nothing else in DIR is touched.
int run_monkey_program(const CliOptions& o,
                       const std::function<void(const std::string&)>& log_to_file) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path parent = o.storage.empty() ? fs::temp_directory_path(error) : fs::path(o.storage);
  if (!o.storage.empty()) fs::create_directories(parent, error);
  std::string pattern = (parent / "heartfill-monkey-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::cerr << "heartfill: cannot make a storage folder for the monkey in " << parent.string()
              << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  const fs::path own = pattern;
  const std::string storage = own.string();
  MonkeyOptions mo;
  mo.events = *o.monkey;
  mo.seed = o.seed.value_or(1);
  mo.display = o.display;
  mo.promo = o.promo;
  mo.ads = o.ads;
  mo.replay_file = "monkey-" + std::to_string(mo.seed) + ".script";
  mo.stop_signal = stop_signal;
  const MonkeyLauncher launch = [&](const MonkeyLaunch& l,
                                    std::string& error) -> std::unique_ptr<MonkeyApp> {
    if (l.settings) {
      std::error_code ignored;
      for (const auto& entry : fs::directory_iterator(own, ignored))
        fs::remove_all(entry.path(), ignored);
      if (!l.settings->empty()) {
        std::ofstream(std::filesystem::path(storage) / Globals().saveFileName, std::ios::binary)
            << *l.settings;
      }
    }
    SdlHostOptions ho;
    ho.offscreen = true;
    ho.display = l.display;
    ho.ads = test_ad_network(l.ads);
    ho.storage_dir = storage;
    ho.assets_dir = build::assets_dir;
    ho.font_places = build::font_places;
    ho.store_root = build::play_store_root;
    ho.shipped_files = {build::licences_file};
    ho.log = [&log_to_file, monkey_log = l.log](const std::string& line) {
      monkey_log(line);
      if (log_to_file) log_to_file(line);
    };
    std::unique_ptr<SdlHost> host = SdlHost::create(ho, error);
    if (!host) return nullptr;
    auto app = std::make_unique<MonkeyApp>();
    SdlHost& h = *host;
    app->rt = std::make_unique<Runtime>(h, load_sprites(build::assets_dir), make_rooms(),
                                        make_app_state());
    Runtime& rt = *app->rt;
    h.attach(rt);
    globals(rt).promo_adress_override = l.promo;
    rt.seed(l.seed);
    globals(rt).seed = l.seed;
    rt.start();
    app->host = std::move(host);
    app->step = [&h, &rt] {
      rt.step();
      h.wait_for_frame();
    };
    return app;
  };
  const int status = run_monkey(mo, launch, std::cout, std::cerr);
  std::cout.flush();
  fs::remove_all(own, error);
  if (error) {
    std::cerr << "heartfill: cannot remove the monkey's storage folder " << storage << ": "
              << error.message() << "\n";
  }
  if (!std::cout) {
    std::cerr << "heartfill: cannot write the monkey's figures to standard output\n";
    return 1;
  }
  return status;
}

// The end of a run that reached its steps: the frame times closed and what the host was given to
// keep made lasting (the settings writes). Then, but in a sanitizer build, the process ends at
// once, without taking down the host and the runtime piece by piece (textures, fonts, the HTTP
// library, threads), which the system reclaims as a whole: that took several milliseconds of
// every exit. A sanitizer build tears everything down, so its checks see the teardown too.
int finish_run(SdlHost& host, FrameTimes& times, const std::string& times_path,
               const ProgramLog& log, int status) {
  if (!times.close()) {
    std::cerr << "heartfill: cannot write the frame times to " << times_path << "\n";
    if (status == 0) status = 1;
  }
  for (const PictureFailure& f : host.finish()) {
    std::cerr << "heartfill: could not write the picture " << f.path << ": " << f.reason << "\n";
    if (status == 0) status = 1;
  }
  status = log.status(status);
#if !defined(__SANITIZE_ADDRESS__)
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(status);
#endif
  return status;
}

// A run that a stop signal ended: said on standard error, with where it stopped, and no summary
// (it did not finish). Returns the exit status.
int say_interrupted(const Runtime& rt, const std::string& where) {
  const int signal = stop_signal();
  std::cerr << "heartfill: interrupted by " << signal_name(signal) << " at step " << rt.frame()
            << (where.empty() ? "" : " (" + where + ")") << "; the run did not finish\n";
  return interrupted_status(signal);
}

// A script is read and checked whole before anything starts: 0, or the exit status of one that
// cannot be read or is bad.
int read_checked_script(const std::string& path, Script& script) {
  std::string text, why;
  if (!read_script_file(path, text, why)) {
    std::cerr << "heartfill: cannot read the script " << path << ": " << why << "\n";
    return 2;
  }
  if (auto err = parse_script(text, script, script_type_check())) {
    std::cerr << "heartfill: " << path << ": " << err->message << "\n";
    return 2;
  }
  return 0;
}

SdlHostOptions host_options(const CliOptions& o,
                            const std::function<void(const std::string&)>& log_to_file) {
  SdlHostOptions ho;
  ho.offscreen = o.offscreen;
  ho.display = o.display;
  ho.storage_dir = o.storage;
  ho.assets_dir = build::assets_dir;
  ho.font_places = build::font_places;
  ho.store_root = build::play_store_root;
  ho.shipped_files = {build::licences_file};
  // The desktop's adverts come from the test ad network (--ads, test by default).
  ho.ads = test_ad_network(o.ads.value_or(AdsMode::test));
  if (log_to_file) ho.log = log_to_file;
  return ho;
}

int run(const CliOptions& o) {
  // The log goes to standard error, or to --log FILE.
  ProgramLog log;
  if (!o.log_file.empty()) {
    std::string why;
    if (!log.open(o.log_file, why)) {
      std::cerr << "heartfill: cannot write the log file " << o.log_file << ": " << why << "\n";
      return 2;
    }
  }
  const std::function<void(const std::string&)> log_to_file = log.sink();
  if (o.monkey) return log.status(run_monkey_program(o, log_to_file));

  Script script;
  if (!o.script.empty())
    if (const int status = read_checked_script(o.script, script)) return status;

  std::vector<RoomDef> rooms = o.sample ? make_sample_rooms() : make_rooms();
  SdlHostOptions ho = host_options(o, log_to_file);
  // The runtime's surface starts at the first room's size.
  if (!rooms.empty()) ho.first_surface = Size{rooms.front().width, rooms.front().height};
  std::string error;
  std::unique_ptr<SdlHost> host = SdlHost::create(ho, error);
  if (!host) {
    std::cerr << "heartfill: " << error << "\n";
    return 1;
  }

  Runtime rt(*host, load_sprites(build::assets_dir), std::move(rooms), make_app_state());
  host->attach(rt);
  globals(rt).promo_adress_override = o.promo;
  if (o.seed) {
    rt.seed(*o.seed);
    globals(rt).seed = *o.seed;
  }
  FrameTimes times;
  if (!o.frame_times.empty() && !times.open(o.frame_times)) {
    std::cerr << "heartfill: cannot write the frame times to " << o.frame_times << "\n";
    return 2;
  }
  sdl::FloorFrame floor;
  const FrameTimes::Probe probe{[&] {
                                  const Size surface = host->surface_size();
                                  return floor.run(static_cast<int>(surface.w),
                                                   static_cast<int>(surface.h));
                                },
                                [&] { return host->render_stats().presents; },
                                [&] { return host->network_waited_seconds(); }};
  const auto step = [&] {
    times.step(rt, probe);
    host->wait_for_frame();
  };
  rt.start();

  if (!o.script.empty()) {
    // With --state-file the state lines (JSON, for programs) go to that file, and standard
    // output gets a line for people in their place.
    std::ofstream state_file;
    ScriptHooks hooks = make_script_hooks(rt);
    if (!o.state_file.empty()) {
      state_file.open(o.state_file, std::ios::trunc);
      if (!state_file) {
        std::cerr << "heartfill: cannot write the state file " << o.state_file << "\n";
        return 2;
      }
      hooks.state = [&rt, json = hooks.state] {
        std::cout << demo_language_line(rt) << std::endl;
        return json();
      };
    }
    ScriptRunner runner(rt, std::move(hooks), o.state_file.empty() ? std::cout : state_file,
                        std::cerr);
    runner.step_hook = step;
    runner.max_steps = o.frames;
    runner.stop_requested = [] { return stop_signal() != 0; };
    const int status = runner.run(script);
    if (state_file.is_open()) {
      state_file.close();
      if (!state_file) {
        std::cerr << "heartfill: cannot write the state file " << o.state_file << "\n";
        return 1;
      }
      if (!std::cout) {
        std::cerr << "heartfill: cannot write to standard output\n";
        return 1;
      }
    }
    if (runner.stopped()) {
      return finish_run(*host, times, o.frame_times, log,
                        say_interrupted(rt, "at line " + std::to_string(runner.line_reached()) +
                                                " of the script " + o.script));
    }
    // One line on what the run came to: the names, the score and the verdict on the screen.
    // A run with --state-file has said it after each state line already.
    if (status == 0 && !o.sample && o.state_file.empty()) {
      std::cout << "summary: " << demo_summary(rt) << std::endl;
      if (!std::cout) {
        std::cerr << "heartfill: cannot write the summary to standard output\n";
        return 1;
      }
    }
    return finish_run(*host, times, o.frame_times, log, status);
  }
  for (long long n = 0; !rt.ended() && !stop_signal() && (!o.frames || n < *o.frames); ++n) step();
  if (stop_signal()) return finish_run(*host, times, o.frame_times, log, say_interrupted(rt, ""));
  return finish_run(*host, times, o.frame_times, log, 0);
}

}  // namespace

int main(int argc, char** argv) {
  // Every message leaves escaped. A stop signal ends a run at its next step (caught below, not
  // in the score command, which has no steps: a signal ends it the system's way).
  heartfill::EscapedLines escaped_errors(std::cerr);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "score") {
    return heartfill::run_score_command(args, std::cout, std::cerr);
  }
  heartfill::CliOptions options;
  if (auto err = heartfill::parse_cli(args, options)) {
    std::cerr << "heartfill: " << *err << "\n" << heartfill::cli_usage();
    return 2;
  }
  if (options.help) {
    std::cout << heartfill::cli_usage() << std::flush;
    if (!std::cout) {
      std::cerr << "heartfill: cannot write the help text to standard output\n";
      return 1;
    }
    return 0;
  }
  heartfill::catch_stop_signals();
  try {
    return run(options);
  } catch (const std::exception& e) {
    std::cerr << "heartfill: " << e.what() << "\n";
    return 1;
  }
}
