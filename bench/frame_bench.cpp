// heartfill_frames: the real program's frames, measured against floors in the same run.
//
// - Frames: each scenario of bench/scripts runs through the real program off-screen with
//   --frame-times, which draws a floor frame (one opaque copy of the surface) beside every step.
//   The steps between the script's two `state` lines are measured: each step's cost divided by
//   its own floor frame gives a ratio; the table shows their median and 95th percentile, the
//   longest step of the run after the first main-screen frame, the share of measured steps that
//   were rendered at all, and the peak resident memory of the same run without --frame-times.
// - Start-up: the program run to its first main-screen frame and its exit (--frames), against a
//   minimal SDL program (bench/floor_start.cpp) started and run to its exit; medians.
// - Window: under Xvfb, the CPU the app takes on its result screen with SDL's default renderer
//   and its software one, against a window that shows one opaque copy a frame
//   (bench/floor_window.cpp), with the X server's own CPU beside each; and the longest step
//   and the 95th percentile of scripted flows run in the window (--frame-times), with either
//   renderer.
//
// heartfill_frames [--repeat N] [--no-window]
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

const std::string program = HEARTFILL_PROGRAM;
const std::string floor_start = HEARTFILL_FLOOR_START;
const std::string floor_window = HEARTFILL_FLOOR_WINDOW;
const std::string scripts = HEARTFILL_BENCH_SCRIPTS;

struct Step {
  long long step = 0;
  int room = 0;
  double step_us = 0;
  double floor_us = 0;
  bool presented = false;
  long long end_us = 0;
};

struct Outcome {
  int status = -1;
  long max_rss_kb = 0;
  std::string out;
  double seconds = 0;
};

// Runs argv with `env` added, standard output to a file read back; waits for its end.
Outcome run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
  const fs::path out_file =
      fs::temp_directory_path() / ("heartfill-frames-" + std::to_string(::getpid()) + ".out");
  Outcome o;
  std::fflush(stdout);
  const auto t0 = clock_type::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::FILE* f = std::freopen(out_file.c_str(), "w", stdout);
    if (!f) _exit(127);
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  o.seconds = std::chrono::duration<double>(clock_type::now() - t0).count();
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.max_rss_kb = usage.ru_maxrss;
  std::ifstream in(out_file);
  o.out.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove(out_file);
  return o;
}

std::vector<Step> read_steps(const fs::path& file) {
  std::vector<Step> steps;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream l(line);
    Step s;
    int presented = 0;
    if (l >> s.step >> s.room >> s.step_us >> s.floor_us >> presented >> s.end_us) {
      s.presented = presented != 0;
      steps.push_back(s);
    }
  }
  return steps;
}

// The "step" of every state line, in order.
std::vector<long long> state_steps(const std::string& out) {
  std::vector<long long> marks;
  for (std::size_t at = out.find("\"step\":"); at != std::string::npos;
       at = out.find("\"step\":", at + 1))
    marks.push_back(std::atoll(out.c_str() + at + 7));
  return marks;
}

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

fs::path fresh_dir(const std::string& tag) {
  const fs::path d =
      fs::temp_directory_path() / ("heartfill-frames-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

struct Row {
  std::string name;
  std::size_t measured = 0;
  double median = 0, p95 = 0, mean_us = 0, floor_us = 0, max_ms = 0, rendered = 0;
  double first_main_ms = 0;
  long rss_mb = 0;
  bool ok = false;
};

// The scenarios measure the app's own screens, so every run is made with no adverts: with the
// test ad network the heart's tap would meet an advert face from step 91 on and the measured
// "counting" and "result" steps would be a shown advert over the unchanged main screen.
Row scenario(const std::string& name, int prior_starts = 0) {
  Row r;
  r.name = name;
  const fs::path dir = fresh_dir(name);
  const fs::path times = dir / "times.txt";
  const std::string storage = (dir / "storage").string();
  // Earlier starts of the app on the same storage, each to its main screen (the rate question
  // asks on the third).
  for (int i = 0; i < prior_starts; ++i)
    run({program, "--offscreen", "--frames", "10", "--seed", "1", "--ads", "none", "--storage",
         storage});
  const Outcome o =
      run({program, "--offscreen", "--seed", "1", "--ads", "none", "--storage", storage, "--script",
           scripts + "/" + name + ".script", "--frame-times", times.string()});
  const std::vector<Step> steps = read_steps(times);
  const std::vector<long long> marks = state_steps(o.out);
  // Peak memory from a run of its own: the floor frames' surface is not the app's.
  const std::string storage2 = (dir / "storage2").string();
  for (int i = 0; i < prior_starts; ++i)
    run({program, "--offscreen", "--frames", "10", "--seed", "1", "--ads", "none", "--storage",
         storage2});
  const Outcome plain = run({program, "--offscreen", "--seed", "1", "--ads", "none", "--storage",
                             storage2, "--script", scripts + "/" + name + ".script"});
  fs::remove_all(dir);
  if (o.status != 0 || marks.size() < 2 || steps.empty()) {
    std::cerr << "heartfill_frames: " << name << ": the run failed (status " << o.status << ")\n";
    return r;
  }
  std::vector<double> ratios;
  double sum = 0, floor_sum = 0;
  int rendered = 0;
  bool main_seen = false;
  for (const Step& s : steps) {
    if (s.room == 1 && !main_seen) {
      main_seen = true;
      r.first_main_ms = s.step_us / 1000;
      continue;  // the first main-screen frame is start-up's, reported there
    }
    if (main_seen) r.max_ms = std::max(r.max_ms, s.step_us / 1000);
    if (s.step < marks.front() || s.step >= marks.back()) continue;
    ratios.push_back(s.floor_us > 0 ? s.step_us / s.floor_us : 0);
    sum += s.step_us;
    floor_sum += s.floor_us;
    rendered += s.presented ? 1 : 0;
  }
  r.measured = ratios.size();
  r.median = quantile(ratios, 0.5);
  r.p95 = quantile(ratios, 0.95);
  r.mean_us = r.measured ? sum / static_cast<double>(r.measured) : 0;
  r.floor_us = r.measured ? floor_sum / static_cast<double>(r.measured) : 0;
  r.rendered = r.measured ? 100.0 * rendered / static_cast<double>(r.measured) : 0;
  r.rss_mb = plain.max_rss_kb / 1024;
  r.ok = r.measured > 0;
  return r;
}

void startup(int repeat) {
  // The first main-screen step, from one run's frame times.
  const fs::path dir = fresh_dir("start");
  const fs::path times = dir / "times.txt";
  run({program, "--offscreen", "--frames", "30", "--storage", (dir / "s0").string(),
       "--frame-times", times.string()});
  long long first_main = -1;
  for (const Step& s : read_steps(times))
    if (s.room == 1) {
      first_main = s.step;
      break;
    }
  if (first_main < 0) {
    std::cerr << "heartfill_frames: start-up: no main-screen frame\n";
    return;
  }
  std::vector<double> app_ms, floor_ms;
  for (int i = 0; i < repeat; ++i) {
    const fs::path storage = dir / ("s" + std::to_string(i + 1));
    // Run to its exit like the floor program, without --frame-times (whose floor frames would
    // be counted too).
    const Outcome o = run({program, "--offscreen", "--frames", std::to_string(first_main + 1),
                           "--storage", storage.string()});
    if (o.status == 0) app_ms.push_back(o.seconds * 1000);
    const Outcome f = run({floor_start});
    if (f.status == 0) floor_ms.push_back(f.seconds * 1000);
  }
  fs::remove_all(dir);
  const double a = quantile(app_ms, 0.5), fl = quantile(floor_ms, 0.5);
  std::printf(
      "\nstart-up (off-screen, a first start, median of %d): run to the first main-screen frame "
      "(step %lld) and exit %.1f ms; minimal SDL program %.1f ms; ratio %.2f (goal at most 4)\n",
      repeat, first_main, a, fl, fl > 0 ? a / fl : 0);
}

// CPU ticks (user + system) of a process so far.
long long cpu_ticks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  return utime + stime;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

void stop(pid_t pid) {
  ::kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 50 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
}

// Percent of one core that pid and the X server took between `from` and `to` seconds.
std::pair<double, double> cpu_between(pid_t pid, pid_t xserver, double from, double to) {
  const double hz = static_cast<double>(::sysconf(_SC_CLK_TCK));
  std::this_thread::sleep_for(std::chrono::duration<double>(from));
  const long long a0 = cpu_ticks(pid), x0 = cpu_ticks(xserver);
  std::this_thread::sleep_for(std::chrono::duration<double>(to - from));
  const long long a1 = cpu_ticks(pid), x1 = cpu_ticks(xserver);
  if (a0 < 0 || a1 < 0) return {-1, -1};
  return {100.0 * static_cast<double>(a1 - a0) / hz / (to - from),
          100.0 * static_cast<double>(x1 - x0) / hz / (to - from)};
}

// The longest step and the 95th percentile of the steps of scripted flows run in a window
// (the app's own clock, with --frame-times, which times each step with its present), after
// the first main-screen frame to the script's end, with either renderer.
void window_flows(const std::string& env_display) {
  struct Flow {
    const char* name;
    int prior_starts;
  };
  const Flow flows[] = {{"keyboard", 0}, {"reopen", 0},   {"typing", 0},   {"counting", 0},
                        {"result", 0},   {"question", 2}, {"languages", 0}};
  std::printf(
      "\nsteps of scripted flows in a window under Xvfb (720 x 1280), each with its present, "
      "ms\n(Xvfb's GL rasterises on the CPU, so with either renderer the host draws the window "
      "itself)\n");
  std::printf("%-10s %6s %11s %8s %12s %8s\n", "flow", "steps", "default max", "p95",
              "software max", "p95");
  for (const Flow& f : flows) {
    std::size_t steps = 0;
    double figures[2][2] = {{0, 0}, {0, 0}};
    bool ok = true;
    for (int driver = 0; driver < 2; ++driver) {
      const fs::path dir = fresh_dir(std::string("wflow-") + f.name);
      const fs::path times = dir / "times.txt";
      const std::string storage = (dir / "storage").string();
      for (int i = 0; i < f.prior_starts; ++i)
        run({program, "--offscreen", "--frames", "10", "--seed", "1", "--ads", "none", "--storage",
             storage});
      std::vector<std::string> env = {env_display};
      if (driver == 1) env.push_back("SDL_RENDER_DRIVER=software");
      const Outcome o = run(
          {program, "--display", "720x1280", "--seed", "1", "--ads", "none", "--storage", storage,
           "--script", scripts + "/" + f.name + ".script", "--frame-times", times.string()},
          env);
      std::vector<double> ms;
      bool main_seen = false;
      for (const Step& s : read_steps(times)) {
        if (s.room == 1 && !main_seen) {
          main_seen = true;  // the first main-screen frame is start-up's
          continue;
        }
        if (main_seen) ms.push_back(s.step_us / 1000);
      }
      fs::remove_all(dir);
      if (o.status != 0 || ms.empty()) {
        std::cerr << "heartfill_frames: window " << f.name << ": the run failed (status "
                  << o.status << ")\n";
        ok = false;
        continue;
      }
      steps = ms.size();
      figures[driver][0] = *std::max_element(ms.begin(), ms.end());
      figures[driver][1] = quantile(ms, 0.95);
    }
    if (!ok) continue;
    std::printf("%-10s %6zu %11.2f %8.2f %12.2f %8.2f\n", f.name, steps, figures[0][0],
                figures[0][1], figures[1][0], figures[1][1]);
  }
}

void window() {
  if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) {
    std::printf("\nwindow: Xvfb is not installed; skipped\n");
    return;
  }
  std::string display;
  pid_t xvfb = -1;
  for (int n = 90 + ::getpid() % 50; n < 200 && xvfb < 0; ++n) {
    if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) continue;
    display = ":" + std::to_string(n);
    xvfb = spawn({"Xvfb", display, "-screen", "0", "720x1280x24", "-nolisten", "tcp"}, {});
    for (int i = 0; i < 100 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(n)); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
      stop(xvfb);
      xvfb = -1;
    }
  }
  if (xvfb < 0) {
    std::printf("\nwindow: Xvfb did not start; skipped\n");
    return;
  }
  const std::string env_display = "DISPLAY=" + display;
  const auto idle = cpu_between(xvfb, xvfb, 0.5, 3.5);
  std::printf(
      "\nwindow under Xvfb (720 x 1280), %% of one core over 5 s: the X server alone %.1f\n",
      idle.first);
  std::printf("  %-34s %10s %10s\n", "", "process", "X server");
  const fs::path dir = fresh_dir("window");
  for (const char* driver : {"", "software"}) {
    std::vector<std::string> env = {env_display};
    if (*driver) env.push_back(std::string("SDL_RENDER_DRIVER=") + driver);
    const std::string label = *driver ? "software renderer" : "default renderer";
    // The app: the result screen is up about 5 s after the start; measured from 8 s to 13 s.
    const pid_t app = spawn({program, "--display", "720x1280", "--seed", "1", "--ads", "none",
                             "--storage", (dir / (std::string("s") + driver)).string(), "--script",
                             scripts + "/window_result.script"},
                            env);
    const auto a = cpu_between(app, xvfb, 8, 13);
    stop(app);
    const pid_t fl = spawn({floor_window, "20"}, env);
    const auto f = cpu_between(fl, xvfb, 3, 8);
    stop(fl);
    std::printf("  %-34s %9.1f%% %9.1f%%\n", ("result screen, " + label).c_str(), a.first,
                a.second);
    std::printf("  %-34s %9.1f%% %9.1f%%\n", ("floor window, " + label).c_str(), f.first, f.second);
  }
  fs::remove_all(dir);
  window_flows(env_display);
  stop(xvfb);
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 15;
  bool with_window = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--no-window") {
      with_window = false;
    } else {
      std::cerr << "usage: heartfill_frames [--repeat N] [--no-window]\n";
      return 2;
    }
  }
  struct Scenario {
    const char* name;
    int prior_starts;
  };
  const Scenario scenarios[] = {{"idle", 0},   {"keyboard", 0}, {"typing", 0}, {"counting", 0},
                                {"result", 0}, {"question", 2}, {"name10", 0}, {"name1000", 0},
                                {"reopen", 0}, {"languages", 0}};
  std::printf(
      "frames of the real program off-screen (720 x 1280 display, 800 x 1422 surface);\n"
      "ratio = a step's cost / the floor frame drawn beside it (one opaque copy)\n\n");
  std::printf("%-10s %6s %8s %8s %9s %9s %9s %9s %8s\n", "scenario", "steps", "median", "p95",
              "step us", "floor us", "max ms", "rendered", "peak MB");
  std::map<std::string, Row> rows;
  bool all_ok = true;
  for (const Scenario& s : scenarios) {
    const Row r = scenario(s.name, s.prior_starts);
    rows[s.name] = r;
    all_ok = all_ok && r.ok;
    std::printf("%-10s %6zu %8.2f %8.2f %9.1f %9.1f %9.2f %8.0f%% %8ld\n", r.name.c_str(),
                r.measured, r.median, r.p95, r.mean_us, r.floor_us, r.max_ms, r.rendered, r.rss_mb);
  }
  // Both names' steps cost a fraction of a floor frame, where one run's mean moves with the
  // machine's load by more than the difference sought: the two scenarios are run in turns, and
  // the medians of their means are compared.
  {
    std::vector<double> short_us{rows["name10"].mean_us}, long_us{rows["name1000"].mean_us};
    const int pairs = std::min(repeat, 5);
    for (int i = 1; i < pairs; ++i) {
      short_us.push_back(scenario("name10").mean_us);
      long_us.push_back(scenario("name1000").mean_us);
    }
    const double a = quantile(short_us, 0.5), b = quantile(long_us, 0.5);
    if (a > 0)
      std::printf(
          "\n1000-letter name against a 10-letter one: %.2f x the step cost (medians of %zu runs "
          "each, in turns; goal at most 1.2), peak %ld MB (goal at most 80)\n",
          b / a, short_us.size(), rows["name1000"].rss_mb);
  }
  double first_main = 0;
  for (const auto& [name, r] : rows) first_main = std::max(first_main, r.first_main_ms);
  std::printf("longest first main-screen frame of the runs: %.1f ms\n", first_main);
  startup(repeat);
  if (with_window) window();
  return all_ok ? 0 : 1;
}
