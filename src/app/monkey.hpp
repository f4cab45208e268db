// The monkey: the real app driven by seeded random input, with the app's invariants checked
// after every step. Its input is script lines (taps, presses, moves and releases over and beyond
// the layout, taps on every control and panel button, keys, typing and name edits with
// backspaces, answers, language switches), run through the same ScriptRunner and
// so the same input path as every script; an ended app and, now and then, a restart begin a
// new run of the app (a fresh host and runtime over the same storage, on a display size of its
// own). On the first breach it stops and reports the seed, the event, the step and the script
// of the run so far, which replays it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/ads_mode.hpp"
#include "platform/host.hpp"
#include "platform/runtime.hpp"
#include "platform/types.hpp"

namespace heartfill {

// How one run of the app is to start.
struct MonkeyLaunch {
  Size display;
  std::uint64_t seed = 0;  // the run's --seed
  AdsMode ads = AdsMode::test;
  std::string promo;  // the promotion server's base address for this run (--promo)
  // When set, the storage is emptied first, as on a fresh install, and the settings file (named
  // as Globals names it) then holds `settings` unless that is empty.
  std::optional<std::string> settings;
  std::function<void(const std::string&)> log;
};

// One run of the app, as the launcher made it. `rt` is declared after `host`, so it goes first
// (it refers to the host); `step` runs one step, with the host's frame pacing.
struct MonkeyApp {
  std::unique_ptr<Host> host;
  std::unique_ptr<Runtime> rt;
  std::function<void()> step;
};

// Makes a started run of the app, or nothing (with the reason).
using MonkeyLauncher =
    std::function<std::unique_ptr<MonkeyApp>(const MonkeyLaunch& launch, std::string& error)>;

struct MonkeyOptions {
  long long events = 0;
  std::uint64_t seed = 0;
  std::optional<Size> display;  // every run on this display size; otherwise one chosen per run
  std::optional<AdsMode> ads;   // every run with this test ad network; otherwise one per run
  // The promotion server (--promo; empty: the build's). Each run talks to it, to a closed port
  // or to a folder of it that holds nothing, so that the house advert meets refused
  // connections and missing files as well as whole replies.
  std::string promo;
  // Where a breach's replay script is written ("" writes none; it is also printed).
  std::string replay_file;
  // The signal that asks the monkey to stop (stop_signals.hpp), or 0; asked before every step.
  std::function<int()> stop_signal;
};

struct MonkeyFigures {
  long long events = 0;
  long long steps = 0;
  long long checks = 0;  // invariants evaluated: each step checks every invariant
  long long runs = 0;
  long long first_starts = 0;  // runs that began on an emptied storage, as a fresh install
  long long breaches = 0;
  // How far the input got: results that came up on the heart, questions that opened, adverts
  // and house adverts that showed.
  long long results = 0;
  long long questions = 0;
  long long adverts = 0;
  long long house_adverts = 0;
  // Steps that found the settings file changed since the writes last settled: a write under
  // way, seen before it settled.
  long long writes_under_way = 0;
};

// The invariants, checked over the app as it stands:
//   the heart's flags are 0 or 1 in one of its six combinations;
//   each name field shows its placeholder, nothing, or capitals and blanks;
//   a counted or shown result is the love score of the names shown, and a shown verdict the
//     one of that score in the current language;
//   no element is left deactivated while no overlay (dialog panel, house advert, question,
//     shown advert) is shown;
//   the bottom-bar buttons stand inside the visible bounds;
//   the ads gate flags are 0 or 1, and a cool-down ends within 1800 steps;
//   the settings file, when there is one, is whole and exactly as the app writes it, and once
//     every write handed over is done it holds the values the app holds (language, rate flag
//     and count, and the rest).
// The first breach, described, or nothing. (The monkey checks more as it runs: while a write is
// under way the file may only be its old content or values the app has held since, and each
// name edit it makes must leave exactly the text typed less what the backspaces took.)
std::optional<std::string> check_invariants(Runtime& rt);
inline constexpr int invariant_count = 7;

// Runs the monkey. Returns 0 when every invariant held for every step, 1 on a breach or when a
// run could not start (the figures and the report go to `out` and `err`), and 128 + the signal
// when a stop signal ended it at a step: it then says on `err` where it stopped and its seed,
// and gives no figures (its run did not finish).
int run_monkey(const MonkeyOptions& options, const MonkeyLauncher& launch, std::ostream& out,
               std::ostream& err, MonkeyFigures* figures = nullptr);

}  // namespace heartfill
