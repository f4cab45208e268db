/*
 * Turns the program's arguments into a CliOptions, or into one sentence that says what is wrong
 * with them. parse_cli walks the arguments once and checks values as it meets them; the rules
 * between options wait until the walk is over, since options may come in any order. It fills a
 * local copy and hands that over at the end, so a bad command line leaves the caller's options as
 * they were. cli_usage is the matching help text.
 */
#include "app/cli.hpp"

#include <cmath>
#include <limits>
#include <set>

#include "core/number_text.hpp"
#include "platform/runtime.hpp"
#include "shell/shell_layout.hpp"
#include "shell/up_scale2_land.hpp"

namespace heartfill {

namespace {

constexpr long long max_display_side = 16384;

// A count of at most `max`: decimal digits only.
bool parse_whole(const std::string& s, std::uint64_t max, std::uint64_t& out) {
  // `out` is written only on success, so a caller's start value survives a failure.
  const std::optional<std::uint64_t> n = core::text_to_count(s);
  if (!n || *n > max) return false;
  out = *n;
  return true;
}

// --frames and --monkey end up in a long long, so their text is held to this bound and the casts
// in parse_cli cannot overflow.
constexpr std::uint64_t max_long = std::numeric_limits<long long>::max();

// Splits at the first 'x': 720x1280 gives 720 and 1280. A second 'x' stays in the right half,
// which then is no plain number and fails.
bool parse_display(const std::string& s, Size& out) {
  const auto x = s.find('x');
  if (x == std::string::npos) return false;
  std::uint64_t w = 0, h = 0;
  if (!parse_whole(s.substr(0, x), max_long, w) || !parse_whole(s.substr(x + 1), max_long, h))
    return false;
  if (w < 1 || h < 1 || w > max_display_side || h > max_display_side) return false;
  out = Size{static_cast<double>(w), static_cast<double>(h)};
  return true;
}

}  // namespace

// Each turn of the loop takes one option, and its value if it has one. The first fault found is
// the one returned.
std::optional<std::string> parse_cli(const std::vector<std::string>& args, CliOptions& out) {
  CliOptions o;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0) return "unexpected argument '" + a + "'";
    // Only options enter the set, not their values, so --log a --script a is no repeat.
    if (!seen.insert(a).second) return a + " is given twice";
    if (a == "--help") {
      o.help = true;
      continue;
    }
    if (a == "--offscreen") {
      o.offscreen = true;
      continue;
    }
    if (a == "--sample") {
      o.sample = true;
      continue;
    }
    // An option named here also needs a branch below: without one its value would be accepted and
    // dropped.
    static const std::set<std::string> with_value = {
        "--display", "--storage", "--seed",       "--frames", "--log",        "--script",
        "--ads",     "--promo",   "--state-file", "--monkey", "--frame-times"};
    if (!with_value.count(a)) return "unknown option " + a;
    if (i + 1 >= args.size()) return a + " needs a value";
    // Steps over the value, so the loop does not read it as an option. It is taken as it stands,
    // even when it starts with two dashes: --log --help names a log file.
    const std::string& v = args[++i];
    if (a == "--display") {
      Size s;
      if (!parse_display(v, s))
        return "--display takes WIDTHxHEIGHT in pixels, each from 1 to " +
               std::to_string(max_display_side) + ", e.g. 720x1280 (got '" + v + "')";
      // The layout is fitted to the screen's shape; a shape so long or so wide that the fit
      // needs a surface larger than a host makes would show only a part of the screen.
      const Fit f = compute_fit(shell_layout::layout_width, shell_layout::layout_height, s.w, s.h);
      // Rounded first, so an excess of less than half a pixel still passes. The two ratios at the
      // end of the message are fixed text and do not follow a change of the layout or of the
      // limit.
      if (std::round(f.width) > max_surface_side || std::round(f.height) > max_surface_side)
        return "--display " + v + " is a shape the app cannot show: fitting the layout to it " +
               "needs a " + std::to_string(static_cast<long long>(std::round(f.width))) + " x " +
               std::to_string(static_cast<long long>(std::round(f.height))) +
               " rendering surface, more than " +
               std::to_string(static_cast<int>(max_surface_side)) +
               " pixels a side (a screen may be at most 10.24 times as tall as it is wide, "
               "or 6.4 times as wide as it is tall)";
      o.display = s;
    } else if (a == "--storage") {
      if (v.empty()) return "--storage needs a folder";
      o.storage = v;
    } else if (a == "--seed") {
      std::uint64_t s = 0;
      if (!parse_whole(v, std::numeric_limits<std::uint64_t>::max(), s))
        return "--seed takes a whole number, 0 or more (got '" + v + "')";
      o.seed = s;
    } else if (a == "--frames") {
      std::uint64_t n = 0;
      if (!parse_whole(v, max_long, n) || n < 1)
        return "--frames takes a whole number of steps, 1 or more (got '" + v + "')";
      o.frames = static_cast<long long>(n);
    } else if (a == "--monkey") {
      std::uint64_t n = 0;
      if (!parse_whole(v, max_long, n) || n < 1)
        return "--monkey takes a whole number of events, 1 or more (got '" + v + "')";
      o.monkey = static_cast<long long>(n);
    } else if (a == "--log") {
      if (v.empty()) return "--log needs a file";
      o.log_file = v;
    } else if (a == "--script") {
      if (v.empty()) return "--script needs a file";
      o.script = v;
    } else if (a == "--ads") {
      o.ads = parse_ads_mode(v);
      if (!o.ads) return "--ads takes test, none or fail (got '" + v + "')";
    } else if (a == "--state-file") {
      if (v.empty()) return "--state-file needs a file";
      o.state_file = v;
    } else if (a == "--promo") {
      if (v.empty()) return "--promo needs an address";
      o.promo = v;
    } else if (a == "--frame-times") {
      if (v.empty()) return "--frame-times needs a file";
      o.frame_times = v;
    }
  }
  // Help skips the rules between options, so --help --offscreen is accepted, but not the checks
  // above: --help --frames 0 still fails.
  if (o.help) {
    out = o;
    return std::nullopt;
  }
  // Standing before the monkey's rules, this also keeps --state-file out of a monkey run: without
  // a script it fails here, with one it fails below.
  if (!o.state_file.empty() && o.script.empty()) return "--state-file needs --script FILE";
  if (o.monkey) {
    if (!o.offscreen) return "--monkey runs off-screen only: give --offscreen";
    if (!o.script.empty() || o.frames || o.sample)
      return "--monkey makes its own input: it takes no --script, --frames or --sample";
  }
  // --sample does not lift this: an off-screen sample sheet needs a bound as well. The monkey is
  // excused because its event count is one.
  if (o.offscreen && o.script.empty() && !o.frames && !o.monkey)
    return "--offscreen needs --script FILE or --frames N, or the run would never end";
  out = o;
  return std::nullopt;
}

// The text is written by hand, so a new option in parse_cli needs its line here as well. It ends
// with a line end, so callers print it as it is.
std::string cli_usage() {
  return "usage:\n"
         "  heartfill [options]                    the app in a window\n"
         "  heartfill --offscreen --script FILE    runs a script with no window\n"
         "  heartfill --offscreen --monkey EVENTS  seeded random input, invariants checked\n"
         "  heartfill score HIS HER [--language N] prints the love score and the verdict\n"
         "options:\n"
         "  --offscreen       draw on an off-screen surface; needs no display\n"
         "  --script FILE     run the input script FILE; the run ends with it\n"
         "  --frames N        run N steps and end; with --script, at most N steps\n"
         "  --monkey EVENTS   drive the app with EVENTS seeded random inputs (--seed, default\n"
         "                    1), checking its invariants after every step; exit 1 on a breach\n"
         "  --display WxH     the display size in pixels to report (default: a phone-shaped\n"
         "                    window, 9:19.5, 90 % of the desktop's height; 720x1280 off-screen)\n"
         "  --storage DIR     the storage area (default: the system's place for app data);\n"
         "                    the monkey works in a folder of its own that it makes in DIR\n"
         "                    (default: the system's temporary folder) and removes at its\n"
         "                    end, leaving everything else in DIR as it was\n"
         "  --seed N          seed the random numbers with N, so a run repeats\n"
         "  --log FILE        write the debug log to FILE instead of standard error\n"
         "  --state-file FILE write the script's state lines to FILE; standard output gets\n"
         "                    one readable line for each (language, names, score, verdict)\n"
         "  --sample          show the sample sheet of fonts and art instead of the app\n"
         "  --ads MODE        the test ad network: test, none or fail\n"
         "  --promo URL       the promotion server's address\n"
         "  --frame-times FILE  write each step's cost (in a window with its present) beside\n"
         "                    a floor frame's (one opaque copy of the surface) to FILE, for\n"
         "                    ./dev bench\n"
         "  --help            this text\n";
}

}  // namespace heartfill
