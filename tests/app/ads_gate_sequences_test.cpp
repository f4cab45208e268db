// The ads gate under seeded random sequences: ads events in random order, repeated, with
// foreign ids and unknown types, interleaved with taps on the heart and the name fields and
// with adverts coming and going, over a fake extension. After every step three invariants hold:
// no advert starts two calculations (nor one that no advert stood before), the heart never
// shows its advert face while no advert is ready, and the cool-down lasts exactly 1800 steps
// from the last completed advert.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ads_world.hpp"
#include "recording_ads.hpp"

namespace heartfill::testing {
namespace {

// Thousands of runs in the plain build; the sanitizer build (unoptimised, many times slower a
// step) runs the first hundred of the same seeds.
#if defined(__SANITIZE_ADDRESS__)
constexpr int runs = 100;
#else
constexpr int runs = 2000;
#endif
constexpr int actions_per_run = 40;

const std::vector<const char*> event_types = {ads::banner_load,          ads::interstitial_loaded,
                                              ads::interstitial_closed,  ads::rewarded_loaded,
                                              ads::rewarded_load_failed, ads::rewarded_opened,
                                              ads::rewarded_started,     ads::rewarded_watched,
                                              ads::rewarded_closed,      "rewardedvideo_clicked"};

class Sequence {
 public:
  explicit Sequence(unsigned seed)
      : rng_(seed), w_("ads-seq", AdsMode::none, {800, 1280}, &fake_) {}

  // Runs the sequence; the first broken invariant, with the run's history, or nothing.
  std::optional<std::string> run() {
    if (!w_.reach_main()) return "the main room never began";
    for (int i = 0; i < actions_per_run && !failure_; ++i) act();
    return failure_;
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  void act() {
    switch (pick(7)) {
      case 0:
      case 1:
        tap_heart();
        break;
      case 2:
        enter_names();
        break;
      case 3:
        fake_.interstitial = pick(2) ? "Ready" : "Loading";
        fake_.rewarded = pick(2) ? "Ready" : "Not loaded";
        note("statuses " + fake_.interstitial + "/" + fake_.rewarded);
        step();
        break;
      default:
        post_events();
        break;
    }
  }

  void post_events() {
    const int n = 1 + pick(3);
    for (int i = 0; i < n; ++i) {
      AsyncRecord r;
      const char* type = event_types[static_cast<std::size_t>(pick(event_types.size()))];
      const double id = pick(8) == 0 ? 9816 : ads::event_id;
      r.set("id", id).set("type", type);
      if (std::string(type) == ads::banner_load)
        r.set("loaded", static_cast<double>(pick(2))).set("width", 320.0).set("height", 50.0);
      const int copies = pick(4) == 0 ? 2 : 1;  // the same event twice
      for (int c = 0; c < copies; ++c) {
        if (id == ads::event_id && (std::string(type) == ads::interstitial_closed ||
                                    std::string(type) == ads::rewarded_watched))
          last_completion_ = w_.rt->frame();
        w_.post(r);
      }
      note(std::string("post ") + type + (id == ads::event_id ? "" : " (foreign)") +
           (copies == 2 ? " twice" : ""));
    }
    // Mostly short waits; now and then long enough to see a cool-down end.
    const int wait = pick(80) == 0 ? 1700 + pick(200) : 1 + pick(30);
    for (int i = 0; i < wait && !failure_; ++i) step();
  }

  void tap_heart() {
    o_center_heart* h = w_.heart();
    note(std::string("tap heart, face ") + face());
    w_.host.press(h->x + 20, h->y);
    step();
    // The face the release finds (the press's step may have ended a cool-down).
    const bool plain_ready = h->ready == 1 && h->created == 0 && h->face_is("s_start_empty");
    const bool advert_face = h->face_is("s_start_movie");
    const std::size_t calls = fake_.calls.size();
    const int shows_before = shows_;
    w_.host.release(h->x + 20, h->y);
    step(/*heart_released=*/true);
    for (std::size_t i = calls; i < fake_.calls.size(); ++i)
      if (fake_.calls[i].rfind("show_", 0) == 0) ++shows_;
    // Neither start face leaves the tap without an answer while its advert is still there.
    if (plain_ready && w_.heart()->calculating != 1)
      fail("a tap on the plain start face did not calculate");
    if (advert_face && (fake_.interstitial == "Ready" || fake_.rewarded == "Ready") &&
        shows_ != shows_before + 1)
      fail("a tap on the advert face with an advert ready showed " +
           std::to_string(shows_ - shows_before) + " adverts");
  }

  void enter_names() {
    static const char* names[] = {"A", "ROMEO", "AB"};
    note("names");
    w_.tap(his_field);
    type(names[pick(3)]);
    w_.tap_ok();
    w_.tap(her_field);
    type(names[pick(3)]);
    w_.tap_ok();
    check(false);
  }
  void type(const std::string& text) {
    std::string why;
    auto points = make_script_hooks(*w_.rt).type_points(text, why);
    for (auto [x, y] : *points) w_.tap(x, y);
  }

  const char* face() {
    o_center_heart* h = w_.heart();
    for (const char* f : {"sprite7", "s_start_empty", "s_start_movie", "sprite6"})
      if (h->face_is(f)) return f;
    return "?";
  }

  void step(bool heart_released = false) {
    const double before = w_.heart()->calculating;
    w_.steps(1);
    if (before == 0 && w_.heart()->calculating == 1 && !heart_released) ++gate_starts_;
    check(heart_released);
  }

  void check(bool /*heart_released*/) {
    if (failure_) return;
    const Globals& g = w_.g();
    const std::uint64_t now = w_.rt->frame() - 1;  // the step that just ran
    if (gate_starts_ > shows_)
      return fail(std::to_string(gate_starts_) + " calculations started by the gate after " +
                  std::to_string(shows_) + " adverts shown");
    if (w_.heart()->face_is("s_start_movie") &&
        !(fake_.interstitial == "Ready" || fake_.rewarded == "Ready"))
      return fail("the advert face while no advert is ready");
    const bool cooling = last_completion_ && now - *last_completion_ < 1800;
    if ((g.rewarded_displayed == 1) != cooling)
      return fail("rewarded_displayed is " + std::to_string(g.rewarded_displayed) + " at step " +
                  std::to_string(now) + ", last completion " +
                  (last_completion_ ? std::to_string(*last_completion_) : "none"));
    if (cooling && w_.ads_timer() != static_cast<int>(1800 - (now - *last_completion_)))
      return fail("the ads timer reads " + std::to_string(w_.ads_timer()) + " in the cool-down");
  }

  void note(const std::string& s) { history_ << s << "\n"; }
  void fail(const std::string& why) { failure_ = why + "\nafter:\n" + history_.str(); }

  std::mt19937 rng_;
  RecordingAds fake_;
  AdsWorld w_;
  int shows_ = 0;
  int gate_starts_ = 0;
  std::optional<std::uint64_t> last_completion_;
  std::ostringstream history_;
  std::optional<std::string> failure_;
};

TEST(AdsGateSequences, InvariantsHoldOverSeededRandomRuns) {
  for (unsigned seed = 1; seed <= runs; ++seed) {
    Sequence s(seed);
    const auto failure = s.run();
    ASSERT_FALSE(failure) << "seed " << seed << ": " << *failure;
  }
}

}  // namespace
}  // namespace heartfill::testing
