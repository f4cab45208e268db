// heartfill_frames: the real program's frames, measured against floors in the same run.
//
// Every run of the app names its promotion server with --promo: the bench's own (tools/
// promo_server over assets/promo) for the house advert's scenarios, and for the rest a loopback
// port the bench holds bound but never listening on, so that no server left running changes
// a figure.
//
// - Frames: each scenario runs through the real program off-screen with --frame-times, which
//   draws a floor frame (one opaque copy of the surface) beside every step. The steps between
//   the script's first and last `state` lines are measured: each step's cost divided by its
//   own floor frame gives a ratio; the table shows the median and 95th percentile over the
//   repeats (with the spread of the runs' medians), and the longest step counted from step 0,
//   the main screen's first frame included; step 0 and that first frame are also shown on
//   their own. Peak resident memory comes from a run of its own without --frame-times.
// - Typing: a 10,000-letter name typed on the keys; the mean step while letters 11-30 are
//   typed against the mean while letters 9,981-10,000 are, in paired runs.
// - Start-up: the program run to its first main-screen frame and its exit (--frames), against a
//   minimal SDL program (bench/floor_start.cpp): wall time and CPU time (all threads), free and
//   pinned to one core; medians with their spread. The same in a window under Xvfb, against the
//   window floor (bench/floor_window.cpp) run for no time.
// - Restarts: the app started 1,000 times in one process (bench/restart_bench.cpp), as the
//   monkey's runs restart it: its resident memory early on against the end.
// - Window: under Xvfb, the CPU the app takes on its result screen, and on its idle main screen
//   at each kind of shape (portrait, landscape and tall over 4096 px a side, tall and narrow,
//   each on an X server of that shape), with SDL's default renderer and its software one, against
//   an empty 60 Hz window loop (bench/floor_window.cpp) and zero, with the X server's own CPU and
//   the app's resident memory beside each; and the longest step and the 95th percentile of scripted
//   flows run in the window (--frame-times).
//
// The machine's load (the 1-minute load average against the cores) is printed with each table.
//
// heartfill_frames [--repeat N] [--no-window]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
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
const std::string restarts_program = HEARTFILL_RESTARTS;
const std::string scripts = HEARTFILL_BENCH_SCRIPTS;
const std::string promo_server = HEARTFILL_PROMO_SERVER;
const std::string promo_root = HEARTFILL_PROMO_ROOT;

struct Step {
  long long step = 0;
  int room = 0;
  double step_us = 0;  // the step's work: its cost less its wait for the network
  double floor_us = 0;
  double waited_us = 0;  // off-screen: its wait in place for a network result due at it
  bool presented = false;
  long long end_us = 0;
};

struct Outcome {
  int status = -1;
  long max_rss_kb = 0;
  std::string out;
  double seconds = 0;
  double cpu_seconds = 0;  // user + system, all threads
};

// Keeps the calling process on one core: the first it may run on.
void pin_to_one_core() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (!CPU_ISSET(c, &allowed)) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(c, &one);
    ::sched_setaffinity(0, sizeof one, &one);
    return;
  }
}

// Runs argv with `env` added, standard output to a file read back; waits for its end.
Outcome run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
            bool pinned = false) {
  const fs::path out_file =
      fs::temp_directory_path() / ("heartfill-frames-" + std::to_string(::getpid()) + ".out");
  Outcome o;
  std::fflush(stdout);
  const auto t0 = clock_type::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (pinned) pin_to_one_core();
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
  o.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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
    if (l >> s.step >> s.room >> s.step_us >> s.floor_us >> presented >> s.end_us >> s.waited_us) {
      s.presented = presented != 0;
      s.step_us -= s.waited_us;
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

// The machine's load as the figures were taken: the 1-minute load average and the cores.
std::string load() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  in >> one;
  return "load " + (one.empty() ? std::string("?") : one) + " on " +
         std::to_string(std::thread::hardware_concurrency()) + " cores";
}

// A figure over the repeats: its median and the least and greatest run.
struct Spread {
  double median = 0, low = 0, high = 0;
};

Spread spread(const std::vector<double>& v) {
  if (v.empty()) return {};
  return {quantile(v, 0.5), *std::min_element(v.begin(), v.end()),
          *std::max_element(v.begin(), v.end())};
}

std::string show(const Spread& s, int decimals = 2) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f (%.*f-%.*f)", decimals, s.median, decimals, s.low,
                decimals, s.high);
  return text;
}

// The promotion addresses every run names: the bench's own server over assets/promo, and a
// loopback port held bound but never listening (a request to it is refused at once).
struct Promotion {
  pid_t server = -1;
  std::string url;
  int dead_socket = -1;
  std::string dead_url;

  bool start() {
    dead_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (dead_socket < 0 || ::bind(dead_socket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(dead_socket, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return false;
    dead_url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
    int out[2];
    if (::pipe(out) != 0) return false;
    std::fflush(stdout);
    server = ::fork();
    if (server == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      std::freopen("/dev/null", "w", stderr);
      ::execl(promo_server.c_str(), promo_server.c_str(), "--root", promo_root.c_str(), "--port",
              "0", static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(out[1]);
    std::FILE* f = ::fdopen(out[0], "r");
    char line[256] = {};
    const bool got = f && std::fgets(line, sizeof line, f);
    if (f) std::fclose(f);
    url = got ? std::string(line) : std::string();
    while (!url.empty() && (url.back() == '\n' || url.back() == '\r')) url.pop_back();
    return !url.empty();
  }

  ~Promotion() {
    if (server > 0) {
      ::kill(server, SIGTERM);
      ::waitpid(server, nullptr, 0);
    }
    if (dead_socket >= 0) ::close(dead_socket);
  }
};

struct Scenario {
  std::string name;
  std::string script;  // under bench/scripts, without ".script"
  std::string display = "720x1280";
  std::string ads = "none";
  bool house = false;  // against the bench's promotion server
  int prior_starts = 0;
};

struct Row {
  std::size_t measured = 0;
  Spread median;  // of each run's median ratio
  double p95 = 0, mean_us = 0, floor_us = 0, rendered = 0;
  double step0_ms = 0, first_main_ms = 0, max_ms = 0;  // max_ms: from step 0, over the runs
  double waited_ms = 0;  // the longest wait of a step for the network, over the runs
  long rss_mb = 0;
  bool ok = false;
};

std::vector<std::string> app_args(const Scenario& s, const Promotion& p, const std::string& storage,
                                  const std::string& script) {
  return {program,     "--offscreen", "--seed",    "1",
          "--ads",     s.ads,         "--promo",   s.house ? p.url : p.dead_url,
          "--display", s.display,     "--storage", storage,
          "--script",  script};
}

// Earlier starts of the app on the same storage, each to its main screen (the rate question
// asks on the third).
void prior_starts(const Scenario& s, const Promotion& p, const std::string& storage) {
  for (int i = 0; i < s.prior_starts; ++i)
    run({program, "--offscreen", "--frames", "10", "--seed", "1", "--ads", "none", "--promo",
         p.dead_url, "--display", s.display, "--storage", storage});
}

Row scenario(const Scenario& s, const Promotion& p, int runs) {
  Row r;
  std::vector<double> all_ratios, run_medians, step0;
  double sum = 0, floor_sum = 0;
  int rendered = 0;
  const std::string script = scripts + "/" + s.script + ".script";
  for (int run_no = 0; run_no < runs; ++run_no) {
    const fs::path dir = fresh_dir(s.name);
    const fs::path times = dir / "times.txt";
    const std::string storage = (dir / "storage").string();
    prior_starts(s, p, storage);
    std::vector<std::string> args = app_args(s, p, storage, script);
    args.insert(args.end(), {"--frame-times", times.string()});
    const Outcome o = run(args);
    const std::vector<Step> steps = read_steps(times);
    const std::vector<long long> marks = state_steps(o.out);
    if (run_no == 0) {
      // Peak memory from a run of its own: the floor frames' surface is not the app's.
      const std::string storage2 = (dir / "storage2").string();
      prior_starts(s, p, storage2);
      r.rss_mb = run(app_args(s, p, storage2, script)).max_rss_kb / 1024;
    }
    fs::remove_all(dir);
    if (o.status != 0 || marks.size() < 2 || steps.empty()) {
      std::cerr << "heartfill_frames: " << s.name << " " << s.display << ": the run failed (status "
                << o.status << ")\n";
      return r;
    }
    std::vector<double> ratios;
    bool main_seen = false;
    for (const Step& st : steps) {
      if (st.step == 0) step0.push_back(st.step_us / 1000);
      if (st.room == 1 && !main_seen) {
        main_seen = true;
        r.first_main_ms = std::max(r.first_main_ms, st.step_us / 1000);
      }
      r.max_ms = std::max(r.max_ms, st.step_us / 1000);
      r.waited_ms = std::max(r.waited_ms, st.waited_us / 1000);
      if (st.step < marks.front() || st.step >= marks.back()) continue;
      ratios.push_back(st.floor_us > 0 ? st.step_us / st.floor_us : 0);
      sum += st.step_us;
      floor_sum += st.floor_us;
      rendered += st.presented ? 1 : 0;
    }
    run_medians.push_back(quantile(ratios, 0.5));
    all_ratios.insert(all_ratios.end(), ratios.begin(), ratios.end());
  }
  const double n = static_cast<double>(all_ratios.size());
  r.measured = all_ratios.size() / static_cast<std::size_t>(runs);
  r.median = spread(run_medians);
  r.p95 = quantile(all_ratios, 0.95);
  r.mean_us = n > 0 ? sum / n : 0;
  r.floor_us = n > 0 ? floor_sum / n : 0;
  r.rendered = n > 0 ? 100.0 * rendered / n : 0;
  r.step0_ms = quantile(step0, 0.5);
  r.ok = n > 0;
  return r;
}

// A 10,000-letter name typed on the keys: the mean step while letters 11-30 are typed against
// the mean while letters 9,981-10,000 are, each run a pair; and the peak memory of a run.
void typing(const Promotion& p, int runs) {
  const fs::path dir = fresh_dir("longname");
  const fs::path script = dir / "longname.script";
  {
    auto letters = [](std::size_t from, std::size_t to) {
      std::string t;
      for (std::size_t i = from; i < to; ++i) t += static_cast<char>('A' + (i * 7) % 26);
      return t;
    };
    std::ofstream f(script);
    f << "wait 60\ntap o_text_field_his\nwait 60\ntype " << letters(0, 10) << "\nstate\ntype "
      << letters(10, 30) << "\nstate\ntype " << letters(30, 9980) << "\nstate\ntype "
      << letters(9980, 10000) << "\nstate\n";
  }
  Scenario s{"longname", "", "720x1280"};
  std::vector<double> ratios, early_us, late_us;
  long rss_mb = 0;
  for (int i = 0; i < runs; ++i) {
    const fs::path times = dir / "times.txt";
    std::vector<std::string> args = app_args(s, p, (dir / "s").string(), script.string());
    args.insert(args.end(), {"--frame-times", times.string()});
    const Outcome o = run(args);
    const std::vector<long long> marks = state_steps(o.out);
    const std::vector<Step> steps = read_steps(times);
    fs::remove_all(dir / "s");
    if (o.status != 0 || marks.size() != 4) {
      std::cerr << "heartfill_frames: typing a long name: the run failed (status " << o.status
                << ")\n";
      return;
    }
    double early = 0, late = 0;
    int ne = 0, nl = 0;
    for (const Step& st : steps) {
      if (st.step >= marks[0] && st.step < marks[1]) early += st.step_us, ++ne;
      if (st.step >= marks[2] && st.step < marks[3]) late += st.step_us, ++nl;
    }
    if (ne == 0 || nl == 0) return;
    early_us.push_back(early / ne);
    late_us.push_back(late / nl);
    ratios.push_back((late / nl) / (early / ne));
    if (i == 0)
      rss_mb = run(app_args(s, p, (dir / "s").string(), script.string())).max_rss_kb / 1024;
    fs::remove_all(dir / "s");
  }
  fs::remove_all(dir);
  std::printf(
      "\ntyping a 10,000-letter name (%d runs; %s): a step at letters 11-30 %s us, at letters "
      "9,981-10,000 %s us;\n  ratio %s (goal at most 1.2); peak %ld MB (goal at most 50)\n",
      runs, load().c_str(), show(spread(early_us), 0).c_str(), show(spread(late_us), 0).c_str(),
      show(spread(ratios)).c_str(), rss_mb);
}

// Start-up: a first start run to its first main-screen frame and its exit, against a floor
// program, free and pinned to one core. Off-screen (no `env_display`) the floor is
// floor_start; in a window (under the X server `env_display` names) it is floor_window run for
// no time (a window, its renderer and one frame shown), and the app runs with its default
// renderer.
void startup(const Promotion& p, int repeat, const std::string& env_display = {}) {
  const bool in_window = !env_display.empty();
  const std::vector<std::string> env =
      in_window ? std::vector<std::string>{env_display} : std::vector<std::string>{};
  const std::vector<std::string> floor_argv = in_window
                                                  ? std::vector<std::string>{floor_window, "0"}
                                                  : std::vector<std::string>{floor_start};
  auto app_argv = [&](const std::string& frames, const fs::path& storage) {
    std::vector<std::string> a = {program,    "--frames",  frames,          "--promo",
                                  p.dead_url, "--storage", storage.string()};
    if (!in_window) a.insert(a.begin() + 1, "--offscreen");
    return a;
  };
  // The first main-screen step, from one run's frame times.
  const fs::path dir = fresh_dir(in_window ? "wstart" : "start");
  const fs::path times = dir / "times.txt";
  std::vector<std::string> probe = app_argv("30", dir / "s0");
  probe.insert(probe.end(), {"--frame-times", times.string()});
  run(probe, env);
  long long first_main = -1;
  for (const Step& s : read_steps(times))
    if (s.room == 1) {
      first_main = s.step;
      break;
    }
  if (first_main < 0) {
    std::cerr << "heartfill_frames: start-up" << (in_window ? " in a window" : "")
              << ": no main-screen frame\n";
    return;
  }
  std::printf(
      "\nstart-up %s, a first start run to its first main-screen frame (step %lld) and "
      "exit,\nagainst %s; medians of %d with the least and greatest (%s)\n",
      in_window ? "in a window under Xvfb" : "off-screen", first_main,
      in_window ? "a minimal SDL window program (a window, its renderer, one frame shown)"
                : "a minimal SDL program",
      repeat, load().c_str());
  std::printf("  %-26s %-24s %-24s %-20s %s\n", "", "app ms", "floor ms", "ratio", "goal");
  for (const bool pinned : {false, true}) {
    std::vector<double> app_wall, app_cpu, floor_wall, floor_cpu, wall_ratio, cpu_ratio;
    for (int i = 0; i < repeat; ++i) {
      const fs::path storage = dir / ("s" + std::to_string(i + 1));
      // Run to its exit like the floor program, without --frame-times (whose floor frames would
      // be counted too).
      const Outcome o = run(app_argv(std::to_string(first_main + 1), storage), env, pinned);
      fs::remove_all(storage);
      const Outcome f = run(floor_argv, env, pinned);
      if (o.status != 0 || f.status != 0) continue;
      app_wall.push_back(o.seconds * 1000);
      app_cpu.push_back(o.cpu_seconds * 1000);
      floor_wall.push_back(f.seconds * 1000);
      floor_cpu.push_back(f.cpu_seconds * 1000);
      wall_ratio.push_back(o.seconds / f.seconds);
      if (f.cpu_seconds > 0) cpu_ratio.push_back(o.cpu_seconds / f.cpu_seconds);
    }
    const std::string how = pinned ? "pinned to one core" : "free";
    std::printf("  %-26s %-24s %-24s %-20s %s\n", ("wall, " + how).c_str(),
                show(spread(app_wall), 1).c_str(), show(spread(floor_wall), 1).c_str(),
                show(spread(wall_ratio)).c_str(), "");
    std::printf("  %-26s %-24s %-24s %-20s %s\n", ("CPU, " + how).c_str(),
                show(spread(app_cpu), 1).c_str(), show(spread(floor_cpu), 1).c_str(),
                show(spread(cpu_ratio)).c_str(), pinned ? "at most 3" : "at most 4");
  }
  fs::remove_all(dir);
}

// The app started 1,000 times in one process: the median resident memory over the first 50
// starts after a warm-up against the median over the last 50.
void restarts(const Promotion& p) {
  const int starts = 1000;
  const Outcome o = run({restarts_program, std::to_string(starts), p.dead_url});
  std::size_t measured = 0;
  double first = 0, last = 0;
  if (o.status != 0 || std::sscanf(o.out.c_str(), "%zu %lf %lf", &measured, &first, &last) != 3) {
    std::cerr << "heartfill_frames: restarts: the run failed (status " << o.status << ")\n";
    return;
  }
  std::printf(
      "\n%d starts of the app in one process (%s): resident %.1f MB early (median of the first\n"
      "50 after a warm-up), %.1f MB at the end (the last 50): grew %.1f MB over %zu starts (goal "
      "at "
      "most 2)\n",
      starts, load().c_str(), first, last, last - first, measured);
}

// Resident memory of a process now, in MB (VmRSS), or -1.
double resident_mb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
  return -1;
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
// (the app's own clock, with --frame-times, which times each step with its present), from
// step 0 to the script's end, with either renderer; step 0 and the first main-screen frame
// are counted.
bool window_flows(const std::string& env_display, const Promotion& p) {
  bool all_ok = true;
  struct Flow {
    const char* name;
    int prior_starts;
  };
  const Flow flows[] = {{"opening", 0},  {"keyboard", 0},  {"reopen", 0},
                        {"typing", 0},   {"counting", 0},  {"result", 0},
                        {"question", 2}, {"languages", 0}, {"screenshot", 0}};
  std::printf(
      "\nsteps of scripted flows in a window under Xvfb (720 x 1280) from step 0, each with its "
      "present, ms (%s)\n",
      load().c_str());
  std::printf("%-10s %6s %11s %8s %8s %12s %8s %8s\n", "flow", "steps", "default max", "p95",
              "step 0", "software max", "p95", "step 0");
  for (const Flow& f : flows) {
    std::size_t steps = 0;
    double figures[2][3] = {{0, 0, 0}, {0, 0, 0}};
    bool ok = true;
    for (int driver = 0; driver < 2; ++driver) {
      const fs::path dir = fresh_dir(std::string("wflow-") + f.name);
      const fs::path times = dir / "times.txt";
      const std::string storage = (dir / "storage").string();
      const Scenario s{f.name, f.name, "720x1280", "none", false, f.prior_starts};
      prior_starts(s, p, storage);
      std::vector<std::string> env = {env_display};
      if (driver == 1) env.push_back("SDL_RENDER_DRIVER=software");
      std::vector<std::string> args = app_args(s, p, storage, scripts + "/" + f.name + ".script");
      args.erase(args.begin() + 1);  // in a window: no --offscreen
      args.insert(args.end(), {"--frame-times", times.string()});
      const Outcome o = run(args, env);
      std::vector<double> ms;
      double step0 = 0;
      for (const Step& st : read_steps(times)) {
        if (st.step == 0) step0 = st.step_us / 1000;
        ms.push_back(st.step_us / 1000);
      }
      fs::remove_all(dir);
      if (o.status != 0 || ms.empty()) {
        std::cerr << "heartfill_frames: window " << f.name << ": the run failed (status "
                  << o.status << ")\n";
        ok = false;
        all_ok = false;
        continue;
      }
      steps = ms.size();
      figures[driver][0] = *std::max_element(ms.begin(), ms.end());
      figures[driver][1] = quantile(ms, 0.95);
      figures[driver][2] = step0;
    }
    if (!ok) continue;
    std::printf("%-10s %6zu %11.2f %8.2f %8.2f %12.2f %8.2f %8.2f\n", f.name, steps, figures[0][0],
                figures[0][1], figures[0][2], figures[1][0], figures[1][1], figures[1][2]);
  }
  return all_ok;
}

// An X server of its own with one screen of `shape` ("720x1280"): its pid and its DISPLAY=
// entry, or pid -1 when it did not start.
std::pair<pid_t, std::string> start_xvfb(const std::string& shape) {
  for (int n = 90 + ::getpid() % 50; n < 200; ++n) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    if (fs::exists(socket)) continue;
    const std::string display = ":" + std::to_string(n);
    const pid_t xvfb =
        spawn({"Xvfb", display, "-screen", "0", shape + "x24", "-nolisten", "tcp"}, {});
    for (int i = 0; i < 100 && !fs::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (fs::exists(socket)) return {xvfb, "DISPLAY=" + display};
    stop(xvfb);
  }
  return {-1, ""};
}

// The app's window resting on `script`'s screen, its CPU measured from 8 s to 13 s after its
// start (the screen is up by then), with each renderer, at `shape` on an X server of that
// shape (`xvfb`, `env_display`).
void window_cpu(const Promotion& p, const fs::path& dir, const std::string& screen,
                const std::string& script, const std::string& shape, pid_t xvfb,
                const std::string& env_display) {
  for (const char* driver : {"", "software"}) {
    std::vector<std::string> env = {env_display};
    if (*driver) env.push_back(std::string("SDL_RENDER_DRIVER=") + driver);
    const std::string label = screen + ", " + shape + (*driver ? ", software" : ", default");
    const pid_t app =
        spawn({program, "--display", shape, "--seed", "1", "--ads", "none", "--promo", p.dead_url,
               "--storage", (dir / (shape + driver)).string(), "--script", scripts + "/" + script},
              env);
    const auto a = cpu_between(app, xvfb, 8, 13);
    const double resident = resident_mb(app);
    stop(app);
    std::printf("  %-40s %9.1f%% %9.1f%% %12.1f\n", label.c_str(), a.first, a.second, resident);
  }
}

// False when a run in the window failed.
bool window(const Promotion& p, int repeat) {
  if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) {
    std::printf("\nwindow: Xvfb is not installed; skipped\n");
    return true;
  }
  const auto [xvfb, env_display] = start_xvfb("720x1280");
  if (xvfb < 0) {
    std::printf("\nwindow: Xvfb did not start; skipped\n");
    return true;
  }
  const auto idle = cpu_between(xvfb, xvfb, 0.5, 3.5);
  std::printf(
      "\nwindow under Xvfb, %% of one core over 5 s (%s): the X server alone %.1f; each shape on "
      "an\n"
      "X server of its shape (goal: the app at most 3 %% on every shape and 50 MB resident at\n"
      "720 x 1280; an empty 60 Hz loop is the least a window that keeps stepping takes, and a\n"
      "program waiting for events takes 0)\n",
      load().c_str(), idle.first);
  std::printf("  %-40s %10s %10s %12s\n", "", "process", "X server", "resident MB");
  const fs::path dir = fresh_dir("window");
  window_cpu(p, dir, "result screen", "window_result.script", "720x1280", xvfb, env_display);
  window_cpu(p, dir, "idle main screen", "window_idle.script", "720x1280", xvfb, env_display);
  // The other shapes each on an X server of that shape, as a monitor of it would be.
  for (const char* shape : {"3840x1080", "1080x3840", "400x2200"}) {
    const auto [other, other_display] = start_xvfb(shape);
    if (other < 0) {
      std::printf("  %-40s X server did not start\n", shape);
      continue;
    }
    window_cpu(p, dir, "idle main screen", "window_idle.script", shape, other, other_display);
    stop(other);
  }
  const pid_t fl = spawn({floor_window, "20"}, {env_display});
  const auto f = cpu_between(fl, xvfb, 3, 8);
  stop(fl);
  std::printf("  %-40s %9.1f%% %9.1f%%\n", "empty 60 Hz window loop", f.first, f.second);
  fs::remove_all(dir);
  startup(p, repeat, env_display);
  const bool ok = window_flows(env_display, p);
  stop(xvfb);
  return ok;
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
  Promotion promotion;
  if (!promotion.start()) {
    std::cerr << "heartfill_frames: the promotion server did not start\n";
    return 1;
  }
  const std::string portrait = "720x1280", tall = "1080x2520", landscape = "1280x720";
  const std::vector<Scenario> scenarios = {
      {"opening", "opening"},
      {"idle", "idle"},
      {"idle", "idle", tall},
      {"idle", "idle", landscape},
      {"idle", "idle", "3840x1080"},
      {"idle", "idle", "1080x3840"},
      {"idle", "idle", "400x2200"},
      {"keyboard", "keyboard"},
      {"typing", "typing"},
      {"typing", "typing", landscape},
      {"counting", "counting"},
      {"counting", "counting", tall},
      {"result", "result"},
      {"question", "question", portrait, "none", false, 2},
      {"name1000", "name1000"},
      {"reopen", "reopen"},
      {"languages", "languages"},
      {"house", "house", portrait, "none", true},
      {"house", "house", landscape, "none", true},
      {"adface", "advert_face", portrait, "test"},
      {"video", "video", portrait, "test"},
      {"screenshot", "screenshot"},
  };
  const int runs = std::max(1, std::min(repeat, 3));
  std::printf(
      "frames of the real program off-screen, %d runs each (%s);\n"
      "ratio = a step's cost / the floor frame drawn beside it (one opaque copy of the surface);\n"
      "median: of each run's median, with the least and greatest run; step 0, main 1 (the main\n"
      "screen's first frame) and max (the longest step from step 0) in ms; a step's cost is its\n"
      "work: an off-screen step's wait for a network result due at it (which a window's frame\n"
      "never waits for) is left out, the longest such wait shown as net wait, in ms\n\n",
      runs, load().c_str());
  std::printf("%-10s %-9s %6s %-18s %7s %9s %9s %7s %7s %7s %8s %7s %8s\n", "scenario", "display",
              "steps", "median", "p95", "step us", "floor us", "step 0", "main 1", "max",
              "rendered", "peak MB", "net wait");
  bool all_ok = true;
  for (const Scenario& s : scenarios) {
    const Row r = scenario(s, promotion, runs);
    all_ok = all_ok && r.ok;
    std::printf("%-10s %-9s %6zu %-18s %7.2f %9.1f %9.1f %7.2f %7.2f %7.2f %7.0f%% %7ld %8.2f\n",
                s.name.c_str(), s.display.c_str(), r.measured, show(r.median).c_str(), r.p95,
                r.mean_us, r.floor_us, r.step0_ms, r.first_main_ms, r.max_ms, r.rendered, r.rss_mb,
                r.waited_ms);
  }
  std::printf(
      "(goals: an idle main-screen step at most 2.5 x the floor at the median on every "
      "shape; no step over 16.7 ms;\n the house advert's grow-in at most 3 x, no step "
      "over 8 ms)\n");
  typing(promotion, runs);
  startup(promotion, repeat);
  restarts(promotion);
  if (with_window && !window(promotion, repeat)) all_ok = false;
  std::printf("\n%s at the end\n", load().c_str());
  return all_ok ? 0 : 1;
}
