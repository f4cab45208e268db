#include "app/monkey.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string_view>
#include <vector>

#include "ads/ads_gate.hpp"
#include "ads/house_app.hpp"
#include "app/app.hpp"
#include "app/stop_signals.hpp"
#include "build_settings.hpp"
#include "core/language_table.hpp"
#include "core/love_score.hpp"
#include "core/number_text.hpp"
#include "core/settings_codec.hpp"
#include "platform/debug.hpp"
#include "platform/script.hpp"
#include "platform/sprites.hpp"
#include "shell/bar_button.hpp"
#include "shell/init.hpp"
#include "shell/rate_init.hpp"
#include "state/globals.hpp"
#include "ui/center_heart.hpp"
#include "ui/dialog_window.hpp"
#include "ui/keyboard.hpp"
#include "ui/text_field_her.hpp"
#include "ui/text_field_his.hpp"

namespace heartfill {

namespace {

std::string flag_text(double v) {
  return core::number_to_text(v);
}

bool is_flag(double v) {
  return v == 0 || v == 1;
}

// Capitals and blanks only: what the on-screen keyboard can type.
bool typed_text(const std::string& s) {
  for (char c : s)
    if (c != ' ' && (c < 'A' || c > 'Z')) return false;
  return true;
}

std::optional<std::string> check_heart(Runtime& rt, const Globals& g) {
  const o_center_heart* heart = rt.first<o_center_heart>();
  if (!heart) return std::nullopt;
  const std::string flags = "(ready " + flag_text(heart->ready) + ", calculating " +
                            flag_text(heart->calculating) + ", created " +
                            flag_text(heart->created) + ")";
  if (!is_flag(heart->ready) || !is_flag(heart->calculating) || !is_flag(heart->created) ||
      (heart->ready == 1 && heart->calculating == 1)) {
    return "the heart's flags are in no allowed combination " + flags;
  }
  if (heart->calculating == 0 && heart->created == 0) return std::nullopt;
  const o_text_field_his* his = rt.first<o_text_field_his>();
  const o_text_field_her* her = rt.first<o_text_field_her>();
  if (!his || !her) return "the heart shows a result " + flags + " without both name fields";
  const double score = static_cast<double>(core::love_score(his->myTXT, her->myTXT));
  if (heart->max_val != score) {
    return "the heart's score " + core::number_to_text(heart->max_val) + " is not the love score " +
           core::number_to_text(score) + " of \"" + his->myTXT + "\" and \"" + her->myTXT + "\" " +
           flags;
  }
  if (heart->created == 1 && heart->calculating == 0) {
    if (heart->curr_val != heart->max_val) {
      return "the heart shows " + core::number_to_text(heart->curr_val) + " as the result " +
             core::number_to_text(heart->max_val);
    }
    const std::string verdict = core::scr_text(g.text, g.row(), heart->max_val);
    if (heart->text != verdict) {
      return "the heart shows the verdict \"" + heart->text + "\" for " +
             core::number_to_text(heart->max_val) + "; language " +
             core::number_to_text(g.language) + " gives \"" + verdict + "\"";
    }
  }
  return std::nullopt;
}

std::optional<std::string> check_name(const NameField* field) {
  if (!field || field->myTXT == field->placeholder() || typed_text(field->myTXT)) {
    return std::nullopt;
  }
  return std::string(field->kind_name()) + " shows \"" + field->myTXT +
         "\", which is neither its placeholder \"" + field->placeholder() +
         "\" nor text the keyboard can type";
}

std::optional<std::string> check_overlays(Runtime& rt) {
  const o_HOUSE_APP* house = rt.first<o_HOUSE_APP>();
  const bool overlay = rt.exists<VOKo_dialog_window>() || (house && house->deactivated_all == 1) ||
                       rt.host().panels().question_text().has_value() ||
                       !rt.host().ads().showing().empty();
  if (overlay) return std::nullopt;
  for (const Element* e : rt.all_elements()) {
    if (!e->active()) {
      return std::string(e->kind_name()) + " is left deactivated while no overlay is shown";
    }
  }
  return std::nullopt;
}

std::optional<std::string> check_bar(Runtime& rt, const Globals& g) {
  std::optional<std::string> breach;
  rt.each<BarButton>([&](const BarButton& b) {
    if (breach) return;
    if (b.x < g.bLeftX || b.x > g.bRightX || b.y < g.bUpY || b.y > g.bDownY) {
      breach = std::string(b.kind_name()) + " stands at (" + core::number_to_text(b.x) + ", " +
               core::number_to_text(b.y) + "), outside the visible bounds x " +
               core::number_to_text(g.bLeftX) + " to " + core::number_to_text(g.bRightX) + ", y " +
               core::number_to_text(g.bUpY) + " to " + core::number_to_text(g.bDownY);
    }
  });
  return breach;
}

std::optional<std::string> check_ads(Runtime& rt, const Globals& g) {
  if (!is_flag(g.rewarded_ready) || !is_flag(g.rewarded_displayed)) {
    return "the ads gate flags are rewarded_ready " + flag_text(g.rewarded_ready) +
           ", rewarded_displayed " + flag_text(g.rewarded_displayed);
  }
  // The cool-down ends when the start-up element's ads timer runs out.
  const VOKo_init* init = rt.first<VOKo_init>();
  if (g.rewarded_displayed == 1 && init) {
    const int left = init->timer(ads_gate::timer);
    if (left <= 0 || left > ads_gate::cool_down) {
      return "the ads cool-down is on with " + std::to_string(left) +
             " steps left on the ads timer, not 1 to " + std::to_string(ads_gate::cool_down);
    }
  }
  return std::nullopt;
}

// The seven values as the app holds them, read where they live (not through the app's own
// saving code, so that a fault there shows); nothing while no rate-prompt holder is there. The
// holder is found deactivated too (an overlay deactivates it with the rest).
std::optional<core::SettingsValues> held_settings(Runtime& rt) {
  const VOKo_rate_init* rate = nullptr;
  for (const Element* e : rt.all_elements())
    if (!rate) rate = dynamic_cast<const VOKo_rate_init*>(e);
  if (!rate) return std::nullopt;
  const Globals& g = globals(rt);
  core::SettingsValues v;
  v.playerName = g.playerName;
  v.rate_enabled = rate->rate_enabled;
  v.rate_count = rate->rate_count;
  v.music = g.music;
  v.sound = g.sound;
  v.highScore = g.highScore;
  v.language = g.language;
  return v;
}

std::string values_text(const core::SettingsValues& v) {
  return "(name \"" + escape_control(v.playerName) + "\", rate_enabled " +
         core::number_to_text(v.rate_enabled) + ", rate_count " +
         core::number_to_text(v.rate_count) + ", music " + core::number_to_text(v.music) +
         ", sound " + core::number_to_text(v.sound) + ", highScore " +
         core::number_to_text(v.highScore) + ", language " + core::number_to_text(v.language) + ")";
}

// A settings file's content as the app writes it: whole, and exactly the encoding of the values
// it holds (a value the reader would bring into range, such as language 99, is not). Its values
// go to `values`; otherwise the breach.
std::optional<std::string> read_as_written(const std::string& content,
                                           core::SettingsValues& values) {
  const core::SettingsReading reading = core::read_settings(content, {});
  if (!reading.whole)
    return "the settings file does not decode whole: \"" + escape_control(content) + "\"";
  if (core::encode_settings(reading.values) != content) {
    return "the settings file \"" + escape_control(content) +
           "\" is not as the app writes its values " + values_text(reading.values);
  }
  values = reading.values;
  return std::nullopt;
}

// The settings file once every write handed over is done (the storage's read waits for them):
// absent, or as the app writes it and holding the values the app holds. A file the app could
// not take at its start is left out until the app writes its own.
std::optional<std::string> check_settings_file(Runtime& rt, const Globals& g) {
  const StoredFile file =
      rt.host().storage().read_bounded(g.saveFileName, core::settings_max_bytes);
  switch (file.status) {
    case StoredFile::Status::absent:
      return std::nullopt;
    case StoredFile::Status::failed:
      return "the settings file cannot be read";
    case StoredFile::Status::too_large:
      return "the settings file is larger than it may be";
    case StoredFile::Status::ok:
      break;
  }
  core::SettingsValues in_file;
  if (auto breach = read_as_written(file.content, in_file)) return breach;
  if (g.settings_file != Globals::SettingsFile::readable) return std::nullopt;
  const std::optional<core::SettingsValues> held = held_settings(rt);
  if (held && *held != in_file) {
    return "once every write is done the settings file holds " + values_text(in_file) +
           ", but the app holds " + values_text(*held);
  }
  return std::nullopt;
}

// Every invariant but the settings file's.
std::optional<std::string> check_app_invariants(Runtime& rt) {
  const Globals& g = globals(rt);
  if (auto b = check_heart(rt, g)) return b;
  if (auto b = check_name(rt.first<o_text_field_his>())) return b;
  if (auto b = check_name(rt.first<o_text_field_her>())) return b;
  if (auto b = check_overlays(rt)) return b;
  if (auto b = check_bar(rt, g)) return b;
  return check_ads(rt, g);
}

}  // namespace

std::optional<std::string> check_invariants(Runtime& rt) {
  if (auto b = check_app_invariants(rt)) return b;
  return check_settings_file(rt, globals(rt));
}

namespace {

// Display shapes a run may take: the usual phone and desktop shapes, and now and then any
// size from small to large.
constexpr std::array<Size, 7> display_shapes = {Size{720, 1280}, Size{1080, 2520}, Size{1366, 768},
                                                Size{480, 800},  Size{800, 1280},  Size{1080, 1920},
                                                Size{360, 640}};

// Every control of the main screen and its overlays, by kind: `tap KIND` presses the middle of
// the first one's sprite (the house advert's, once it shows, is its close cross). A control
// added to the app is a line added here.
constexpr std::string_view tap_kinds[] = {
    "o_text_field_his",
    "o_text_field_her",
    "o_center_heart",
    "o_language_button",
    "VOKo_facebook",
    "o_twitter_button",
    "VOKo_publisher",
    "VOKo_rate",
    "o_share_button",
    "o_calldorado_settings",
    "VOKo_dialog_close",
    "o_privacy_link",
    "o_licences_link",
    "o_ok",
    "o_back",
    "o_space",
    "o_letter",
    "VOKo_menu",
    "o_HOUSE_APP",
};

// Every button of the host's panels, and the script line that presses it.
struct PanelButton {
  std::string_view name;
  std::string_view line;
};
constexpr PanelButton panel_buttons[] = {
    {"yes", "answer yes"},
    {"no", "answer no"},
    {"close", "ad close"},
};

// No server listens on port 1 of the loopback address: every request is refused.
constexpr const char* closed_promo_port = "http://127.0.0.1:1/app_promo/";

// What the on-screen keyboard types: its whole alphabet and the blank.
constexpr std::string_view typeable = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
constexpr std::string_view alphabet = typeable.substr(0, 26);

// Layout points over the layout (800 x 1280) and up to 200 units beyond each edge.
constexpr double reach_min_x = -200, reach_max_x = 1000;
constexpr double reach_min_y = -200, reach_max_y = 1480;

constexpr int restart_one_in = 400;      // events; besides every end of the app
constexpr int fresh_storage_one_in = 4;  // runs that start as a first start
constexpr int love_test_one_in = 60;     // events that begin a planned love test
constexpr int name_edit_one_in = 40;     // events that begin a planned name edit
constexpr int settle_one_in = 8;         // steps that wait for the settings writes, besides
                                         // each line's end
constexpr std::size_t held_kept = 64;    // the app's values kept since the writes last settled
constexpr std::size_t log_kept = 40;     // lines of the app's log shown with a breach

// splitmix64: a run's seed from the monkey's seed and the run's number.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// What a name edit must leave in its field.
struct NameExpectation {
  bool his = true;
  std::string text;
  std::string how;  // the edit, described
};

class Monkey {
 public:
  Monkey(const MonkeyOptions& options, const MonkeyLauncher& launch, std::ostream& out,
         std::ostream& err)
      : options_(options), launch_(launch), out_(out), err_(err), random_(options.seed) {}

  int run() {
    const TypeCheck type_check = script_type_check();
    while (figures_.events < options_.events) {
      if (stop_requested()) return interrupted();
      if (!app_ || app_->rt->ended() || chance(restart_one_in)) {
        if (!start_run()) return 1;
      }
      const std::string line = next_line(*app_->rt);
      const std::optional<NameExpectation> expected = std::move(expected_);
      expected_.reset();
      Script script;
      if (auto error = parse_script(line + "\n", script, type_check)) {
        err_ << "monkey: made a line the script format refuses: " << line << ": " << error->message
             << "\n";
        return 1;
      }
      ++figures_.events;
      lines_.push_back(line);
      std::ostringstream runner_out, runner_err;
      ScriptRunner runner(*app_->rt, make_script_hooks(*app_->rt), runner_out, runner_err);
      runner.step_hook = [this] { step(); };
      runner.stop_requested = [this] { return stop_requested(); };
      const int status = runner.run(script);
      if (runner.stopped()) return interrupted();
      if (status != 0 && !breach_) {
        std::string why = runner_err.str();
        while (!why.empty() && why.back() == '\n') why.pop_back();
        breach_ = "the line \"" + line + "\" failed: " + why;
        breach_step_ = app_->rt->frame();
      }
      if (expected && !plan_disturbed_ && !breach_) {
        note(check_name_edit(*app_->rt, *expected));
        if (breach_) name_at_end_ = expected;
      }
      // At each line's end the settings writes settle, and the file must hold the truth.
      if (!breach_) note(settled_check(*app_->rt));
      if (breach_) return report();
    }
    out_ << figures_line() << "\n";
    return 0;
  }

  const MonkeyFigures& figures() const { return figures_; }

 private:
  bool start_run() {
    app_.reset();
    lines_.clear();
    planned_.clear();
    expected_.reset();
    ++figures_.runs;
    launch_now_.display = options_.display ? *options_.display : pick_display();
    launch_now_.seed = mix(options_.seed + static_cast<std::uint64_t>(figures_.runs));
    static constexpr std::array<AdsMode, 3> ads_modes = {AdsMode::test, AdsMode::none,
                                                         AdsMode::fail};
    launch_now_.ads =
        options_.ads ? *options_.ads : ads_modes[static_cast<std::size_t>(between(0, 2))];
    launch_now_.promo = pick_promo();
    launch_now_.settings.reset();
    if (chance(fresh_storage_one_in)) {
      ++figures_.first_starts;
      // A fresh install, or one with a history: some starts counted, any language.
      core::SettingsValues v;
      v.rate_count = between(0, 3);
      v.language = between(0, core::language_count - 1);
      launch_now_.settings = chance(3) ? std::string() : core::encode_settings(v);
    }
    launch_now_.log = [this](const std::string& line) {
      log_.push_back(line);
      if (log_.size() > log_kept) log_.pop_front();
    };
    std::string error;
    app_ = launch_(launch_now_, error);
    if (!app_) {
      err_ << "monkey: cannot start a run of the app: " << error << "\n";
      return false;
    }
    const StoredFile file = app_->host->storage().read_bounded(globals(*app_->rt).saveFileName,
                                                               core::settings_max_bytes);
    settings_at_start_ =
        file.status == StoredFile::Status::ok ? escape_control(file.content) : "(none)";
    note(settled_check(*app_->rt));
    return true;
  }

  // The first breach found stays the one reported.
  void note(std::optional<std::string> breach) {
    if (!breach || breach_) return;
    breach_ = std::move(breach);
    breach_step_ = app_->rt->frame();
  }

  void step() {
    app_->step();
    ++figures_.steps;
    Runtime& rt = *app_->rt;
    const o_center_heart* heart = rt.first<o_center_heart>();
    const bool result = heart && heart->created == 1 && heart->calculating == 0;
    const bool question = rt.host().panels().question_text().has_value();
    figures_.results += result && !result_shown_;
    const bool advert = !rt.host().ads().showing().empty();
    const o_HOUSE_APP* house_app = rt.first<o_HOUSE_APP>();
    const bool house = house_app && house_app->deactivated_all == 1;
    figures_.house_adverts += house && !house_shown_;
    house_shown_ = house;
    figures_.questions += question && !question_open_;
    figures_.adverts += advert && !advert_shown_;
    result_shown_ = result;
    question_open_ = question;
    advert_shown_ = advert;
    plan_disturbed_ = plan_disturbed_ || overlay_shown(rt);
    if (breach_) return;
    figures_.checks += invariant_count;
    std::optional<std::string> b = check_app_invariants(rt);
    // Mostly the settings file as it stands, a write perhaps under way; now and then once the
    // writes have settled.
    if (!b) b = chance(settle_one_in) ? settled_check(rt) : in_flight_check(rt);
    note(std::move(b));
  }

  // Whether an overlay may take taps meant for the main screen: the dialog panel, a host panel,
  // or the house advert from its grow-in on (the press that ends the grow-in is the advert's).
  static bool overlay_shown(Runtime& rt) {
    const o_HOUSE_APP* house = rt.first<o_HOUSE_APP>();
    return rt.exists<VOKo_dialog_window>() || (house && house->displayed == 1) ||
           rt.host().panels().is_open();
  }

  // The app's values now, among those the file may hold while a write is under way.
  void remember_held(Runtime& rt) {
    const std::optional<core::SettingsValues> held = held_settings(rt);
    if (!held || std::find(held_since_.begin(), held_since_.end(), *held) != held_since_.end())
      return;
    if (held_since_.size() == held_kept) held_since_.erase(held_since_.begin());
    held_since_.push_back(*held);
  }

  // The settings file once the writes are done (check_settings_file); what it then holds is the
  // old state of the writes that follow.
  std::optional<std::string> settled_check(Runtime& rt) {
    if (auto breach = check_settings_file(rt, globals(rt))) return breach;
    const StoredFile file =
        rt.host().storage().read_bounded(globals(rt).saveFileName, core::settings_max_bytes);
    settled_file_.reset();
    if (file.status == StoredFile::Status::ok) settled_file_ = file.content;
    held_since_.clear();
    remember_held(rt);
    return std::nullopt;
  }

  // The settings file read as it stands, without waiting for the writer: while a write is under
  // way it may be the old file or a new one, each whole, and a new one holds values the app
  // has held since the writes last settled.
  std::optional<std::string> in_flight_check(Runtime& rt) {
    remember_held(rt);
    const Globals& g = globals(rt);
    std::ifstream in(rt.host().storage().path_of(g.saveFileName), std::ios::binary);
    if (!in) {
      if (!settled_file_) return std::nullopt;
      return "the settings file is gone while its writes were under way";
    }
    std::string content;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (settled_file_ && content == *settled_file_) return std::nullopt;
    ++figures_.writes_under_way;
    core::SettingsValues in_file;
    if (auto breach = read_as_written(content, in_file))
      return "while a write was under way, " + *breach;
    if (g.settings_file != Globals::SettingsFile::readable) return std::nullopt;
    if (std::find(held_since_.begin(), held_since_.end(), in_file) == held_since_.end()) {
      return "while a write was under way the settings file held " + values_text(in_file) +
             ", neither its old content nor values the app has held since";
    }
    return std::nullopt;
  }

  bool stop_requested() const { return options_.stop_signal && options_.stop_signal() != 0; }

  // Where a stop signal stopped the monkey, and its seed; the figures of a run that did not
  // finish are not given.
  int interrupted() {
    const int signal = options_.stop_signal();
    err_ << "monkey: interrupted by " << signal_name(signal) << " at event " << figures_.events
         << ", step " << (app_ ? app_->rt->frame() : 0) << " of run " << figures_.runs << " (seed "
         << options_.seed << "); the run did not finish\n";
    return interrupted_status(signal);
  }

  bool chance(int one_in) { return std::uniform_int_distribution<int>(1, one_in)(random_) == 1; }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  double real(double low, double high) {
    // Whole units and halves, so that the script line reads back as the same point.
    return std::round(std::uniform_real_distribution<double>(low, high)(random_) * 2) / 2;
  }

  Size pick_display() {
    if (chance(4))
      return Size{static_cast<double>(between(200, 2000)), static_cast<double>(between(200, 2000))};
    return display_shapes[static_cast<std::size_t>(between(0, display_shapes.size() - 1))];
  }

  std::string pick_promo() {
    const std::string base = options_.promo.empty() ? build::promo_url : options_.promo;
    switch (between(1, 4)) {
      case 1:
        return closed_promo_port;
      case 2:
        return base + "missing/";
      default:
        return base;
    }
  }

  std::string point() {
    return core::number_to_text(real(reach_min_x, reach_max_x)) + " " +
           core::number_to_text(real(reach_min_y, reach_max_y));
  }

  // A tap at the middle of an element of a random kind that is there to be tapped.
  std::optional<std::string> tap_kind(Runtime& rt) {
    std::vector<std::string_view> present;
    for (std::string_view kind : tap_kinds) {
      const Element* e = rt.first_of_kind(kind);
      if (e && rt.sprites().get(e->sprite_index)) present.push_back(kind);
    }
    if (present.empty()) return std::nullopt;
    return "tap " + std::string(present[static_cast<std::size_t>(between(0, present.size() - 1))]);
  }

  std::string random_text(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
      text += typeable[static_cast<std::size_t>(between(0, typeable.size() - 1))];
    return text;
  }

  std::string typed() { return "type " + random_text(between(1, 4)); }

  // Whether a line can run on the app as it shows now (planned lines may no longer fit).
  bool fits(Runtime& rt, const std::string& line) {
    if (line.starts_with("type ")) return rt.exists<o_keyboard>();
    for (const PanelButton& button : panel_buttons) {
      if (line != button.line) continue;
      if (line.starts_with("answer ") && !rt.host().panels().question_text()) return false;
      return rt.host().panels().button(rt, button.name).has_value();
    }
    if (line.starts_with("tap o_") || line.starts_with("tap VOKo_")) {
      const Element* e = rt.first_of_kind(std::string_view(line).substr(4));
      return e && rt.sprites().get(e->sprite_index);
    }
    return true;
  }

  // A love test as a user would take it: both names typed, the keyboard closed, the heart
  // tapped and the count-up let run. Random input alone seldom gets that far.
  void plan_love_test() {
    for (const char* line : {"tap o_text_field_his", "", "tap o_text_field_her", "", "tap o_ok",
                             "wait 2", "tap o_center_heart"}) {
      planned_.push_back({*line ? std::string(line) : typed(), {}, false});
    }
    // The count-up closes 5% of the gap a step: about 80 steps to a result.
    planned_.push_back({"wait " + std::to_string(between(60, 120)), {}, false});
  }

  // A name edited as a user edits one: its field tapped (which empties it), text typed from
  // the keyboard's whole alphabet (now and then all of it), backspaces from none to one more
  // than the text has, perhaps more text; the field must then show exactly what is left.
  void plan_name_edit(Runtime& rt) {
    const bool his = chance(2);
    std::string first;
    if (chance(4)) {
      first = alphabet;
      std::shuffle(first.begin(), first.end(), random_);
    } else {
      first = random_text(between(1, 12));
    }
    const int backspaces = between(0, static_cast<int>(first.size()) + 1);
    const std::string more = chance(2) ? std::string() : random_text(between(1, 3));
    NameExpectation expect;
    expect.his = his;
    expect.text =
        first.substr(0, first.size() - std::min<std::size_t>(first.size(), backspaces)) + more;
    expect.how = "typing \"" + first + "\", " + std::to_string(backspaces) + " backspaces" +
                 (more.empty() ? std::string() : " and \"" + more + "\"");
    planned_.push_back({his ? "tap o_text_field_his" : "tap o_text_field_her", {}, true});
    planned_.push_back({"type " + first, {}, true});
    for (int i = 0; i < backspaces; ++i) planned_.push_back({"tap o_back", {}, true});
    if (!more.empty()) planned_.push_back({"type " + more, {}, true});
    planned_.back().expect = std::move(expect);
    plan_disturbed_ = overlay_shown(rt);
  }

  std::optional<std::string> check_name_edit(Runtime& rt, const NameExpectation& e) {
    const NameField* field = e.his ? static_cast<const NameField*>(rt.first<o_text_field_his>())
                                   : rt.first<o_text_field_her>();
    if (!field || field->myTXT == e.text) return std::nullopt;
    return std::string(field->kind_name()) + " shows \"" + field->myTXT + "\" after " + e.how +
           ", not \"" + e.text + "\"";
  }

  // The next line, from what the app shows now: a line that cannot fail at run time.
  std::string next_line(Runtime& rt) {
    while (!planned_.empty()) {
      Planned planned = std::move(planned_.front());
      planned_.pop_front();
      if (fits(rt, planned.line)) {
        expected_ = std::move(planned.expect);
        return planned.line;
      }
      // A name edit is whole or nothing: what it expects holds only for all of its lines.
      if (planned.edit)
        while (!planned_.empty() && planned_.front().edit) planned_.pop_front();
    }
    if (chance(love_test_one_in)) plan_love_test();
    if (planned_.empty() && chance(name_edit_one_in)) plan_name_edit(rt);
    if (!planned_.empty()) return next_line(rt);
    if (chance(2)) {
      // What a panel in front of the app asks for: one of its buttons.
      const PanelButton& button = panel_buttons[static_cast<std::size_t>(
          between(0, static_cast<int>(std::size(panel_buttons)) - 1))];
      if (fits(rt, std::string(button.line))) return std::string(button.line);
    }
    const int roll = between(1, 100);
    if (roll <= 35) {
      if (auto line = tap_kind(rt)) return *line;
    }
    if (roll <= 55 && rt.exists<o_keyboard>()) return typed();
    if (roll <= 70) return "tap " + point();
    if (roll <= 76) return "press " + point();
    if (roll <= 82) return "move " + point();
    if (roll <= 88) return "release " + point();
    // Mostly short waits; now and then one long enough for the count-up and the timers.
    if (roll <= 99) return "wait " + std::to_string(chance(50) ? between(60, 300) : between(1, 8));
    // The back key ends the app on the main screen, which starts a new run: rarer than the rest.
    const int key = between(1, 100);
    if (key <= 10) return "key back";
    if (key <= 99) return "key R";
    return "key S";
  }

  std::string figures_line() const {
    return "monkey: seed " + std::to_string(options_.seed) + ": " +
           std::to_string(figures_.events) + " events, " + std::to_string(figures_.steps) +
           " steps, " + std::to_string(figures_.checks) + " invariant checks, " +
           std::to_string(figures_.runs) + " runs, " + std::to_string(figures_.first_starts) +
           " first starts, " + std::to_string(figures_.results) + " results, " +
           std::to_string(figures_.questions) + " questions, " + std::to_string(figures_.adverts) +
           " adverts, " + std::to_string(figures_.house_adverts) + " house adverts, " +
           std::to_string(figures_.writes_under_way) + " writes seen under way, " +
           std::to_string(figures_.breaches) + " breaches";
  }

  int report() {
    ++figures_.breaches;
    std::ostringstream script;
    script << "# monkey seed " << options_.seed << ", run " << figures_.runs << ": heartfill "
           << "--offscreen --display " << core::number_to_text(launch_now_.display.w) << "x"
           << core::number_to_text(launch_now_.display.h) << " --ads "
           << ads_mode_name(launch_now_.ads) << " --promo " << launch_now_.promo << " --seed "
           << launch_now_.seed << " --script FILE\n"
           << "# the settings file at the start of the run: " << settings_at_start_ << "\n"
           << "# breach: " << escape_control(*breach_) << "\n";
    // A name edit's breach shows only at the end of its lines: the replay says what the field
    // must then show, for the kept replays' test to check.
    if (name_at_end_)
      script << "# at the end: " << (name_at_end_->his ? "o_text_field_his" : "o_text_field_her")
             << " shows \"" << name_at_end_->text << "\"\n";
    for (const std::string& line : lines_) script << line << "\n";
    err_ << "monkey: breach at event " << figures_.events << ", step " << breach_step_ << " of run "
         << figures_.runs << " (seed " << options_.seed << "): " << *breach_ << "\n";
    err_ << "monkey: the app's last log lines:\n";
    for (const std::string& line : log_) err_ << "  " << line << "\n";
    if (!options_.replay_file.empty()) {
      std::ofstream file(options_.replay_file);
      file << script.str();
      err_ << "monkey: replay script written to " << options_.replay_file << "\n";
    }
    err_ << "monkey: replay script:\n" << script.str();
    out_ << figures_line() << "\n";
    return 1;
  }

  const MonkeyOptions& options_;
  const MonkeyLauncher& launch_;
  std::ostream& out_;
  std::ostream& err_;
  std::mt19937_64 random_;
  std::unique_ptr<MonkeyApp> app_;
  MonkeyLaunch launch_now_;
  std::vector<std::string> lines_;  // the script of the current run
  // A planned line; the last line of a name edit carries what the field must then show.
  struct Planned {
    std::string line;
    std::optional<NameExpectation> expect;
    bool edit = false;  // a line of a name edit
  };
  std::deque<Planned> planned_;
  std::optional<NameExpectation> expected_;     // what the line being run must leave
  std::optional<NameExpectation> name_at_end_;  // the name edit the breach is in, if it is
  bool plan_disturbed_ = false;                 // an overlay took the taps during the name edit
  // The settings file when the writes last settled (nothing: absent), and the app's values
  // since then: what the file may hold while a write is under way.
  std::optional<std::string> settled_file_;
  std::vector<core::SettingsValues> held_since_;
  std::deque<std::string> log_;
  std::string settings_at_start_;
  bool result_shown_ = false;
  bool question_open_ = false;
  bool advert_shown_ = false;
  bool house_shown_ = false;
  std::optional<std::string> breach_;
  std::uint64_t breach_step_ = 0;
  MonkeyFigures figures_;
};

}  // namespace

int run_monkey(const MonkeyOptions& options, const MonkeyLauncher& launch, std::ostream& out,
               std::ostream& err, MonkeyFigures* figures) {
  Monkey monkey(options, launch, out, err);
  const int status = monkey.run();
  if (figures) *figures = monkey.figures();
  return status;
}

}  // namespace heartfill
