// The shared button behaviour and the controls beside it: pop-in, press and settle, the share
// button's wobble, the dialog panel and its close button, the settings icon.
#include <gtest/gtest.h>

#include <cmath>

#include "app_world.hpp"
#include "platform/tween.hpp"
#include "ui/calldorado_settings.hpp"
#include "ui/center_heart.hpp"
#include "ui/dialog_close.hpp"
#include "ui/dialog_window.hpp"
#include "ui/keyboard.hpp"
#include "ui/share_button.hpp"
#include "ui/text_field_her.hpp"
#include "ui/text_field_his.hpp"

namespace heartfill::testing {
namespace {

// Drives the buttons of a headless main screen with taps and single steps, and compares their
// scale, angle, tint and tween count with values worked out from the tween curves. A pop-in has a
// random length, so pop_in_seconds recovers it from the first scale and tween_value then predicts
// the later ones. Kinds absent from the main screen are created by the tests in a BareWorld, whose
// frames are checked through their draw commands. Step counts matter throughout: press, move and
// release each run one step, so an extra step shifts the expected values after it.
constexpr double dt = 1.0 / 60.0;

// The value a tween shows after `updates` updates of one step each.
double tween_value(Curve curve, double from, double to, double seconds, int updates) {
  // Five updates of a 0.2 s tween reach 5 / 60 / 0.2, about 0.417 of the curve. The pop-in test
  // also goes past the end: 40 updates of a 0.5 s tween give 1.33, where curve_value has to hold
  // its end value.
  return from + curve_value(curve, updates * dt / seconds) * (to - from);
}

// The length of a pop-in, from the scale after its first update: the elastic curve rises
// steeply at its start, so the first value tells the length apart.
double pop_in_seconds(double first) {
  // Bisection over the range of lengths a pop-in may have. It relies on a longer tween showing a
  // smaller first value: if the middle length gives more than was seen, the real one is longer and
  // the lower bound moves up. A length outside 0.2 to 0.5 would come out as one of the ends, and
  // the step-by-step comparison in the caller would then miss.
  double lo = 0.2, hi = 0.5;
  for (int i = 0; i < 100; ++i) {
    const double mid = (lo + hi) / 2;
    (curve_value(Curve::elastic, dt / mid) > first ? lo : hi) = mid;
  }
  return lo;
}

TEST(SharedButtons, PopInAlongTheElasticCurveOverSlightlyDifferentTimes) {
  AppWorld w{"popin"};
  o_text_field_his& his = w.the<o_text_field_his>();
  o_text_field_her& her = w.the<o_text_field_her>();
  // No step has run since the room was entered, so the field still stands at the start of its
  // pop-in.
  EXPECT_EQ(his.image_xscale, 0);
  std::vector<double> his_scales, her_scales;
  for (int i = 0; i < 40; ++i) {
    w.rt.step();
    his_scales.push_back(his.image_xscale);
    her_scales.push_back(her.image_xscale);
    EXPECT_EQ(his.image_xscale, his.image_yscale);
  }
  for (const auto* scales : {&his_scales, &her_scales}) {
    const double seconds = pop_in_seconds((*scales)[0]);
    EXPECT_GE(seconds, 0.2);
    EXPECT_LE(seconds, 0.5);
    double peak = 0;
    // Forty steps last 0.667 s, longer than the longest pop-in of 0.5 s, so the last samples lie
    // after its end.
    for (int i = 0; i < 40; ++i) {
      EXPECT_NEAR((*scales)[i], tween_value(Curve::elastic, 0, 1, seconds, i + 1), 1e-6) << i;
      peak = std::max(peak, (*scales)[i]);
    }
    EXPECT_GT(peak, 1.1) << "the elastic curve overshoots";
    EXPECT_EQ(scales->back(), 1) << "and ends exactly at 1";
  }
  // Both fields are created in the same room start, so different lengths show that each one draws
  // its own.
  EXPECT_NE(pop_in_seconds(his_scales[0]), pop_in_seconds(her_scales[0]));
}

// The growth, being the newer animation, shows while it runs; when it ends before the pop-in,
// the pop-in shows again until it ends at exactly 1.
TEST(SharedButtons, APressDuringThePopInShowsTheGrowthThenThePopInAgain) {
  // The pop-in length depends on the seed, so seeds are tried until one gives a long enough
  // pop-in. The first that does is tested and ends the test; running out of seeds is a failure.
  for (std::uint64_t seed = 1; seed < 20; ++seed) {
    AppWorld w{"popin-press"};
    w.rt.seed(seed);
    // The AppWorld constructor has already entered the room and drawn its lengths, so the seed
    // counts only after a restart. The field must be looked up after the step that follows, as the
    // restart replaces the elements.
    w.rt.restart_room();  // the room again, its pop-ins drawn from this seed
    w.rt.step();
    o_text_field_her& her = w.the<o_text_field_her>();
    w.rt.step();
    const double seconds = pop_in_seconds(her.image_xscale);
    // At 0.4 s the pop-in lasts about 24 updates, while the growth and its spare step are over by
    // the 16th.
    if (seconds < 0.4) continue;  // the growth must end well before the pop-in
    w.rt.step();
    w.press(her_field);  // the pop-in's third update
    // The growth reads its start at its first update, after the older pop-in has moved on.
    const double from = tween_value(Curve::elastic, 0, 1, seconds, 4);
    // Twelve updates of 1/60 s make up the growth's 0.2 s.
    for (int i = 1; i <= 12; ++i) {
      w.rt.step();
      EXPECT_NEAR(her.image_xscale, tween_value(Curve::elastic, from, 1.2, 0.2, i), 1e-6) << i;
    }
    // Twelve steps of 1/60 s add up to the growth's 0.2 s only within rounding, so the growth may
    // still show its end value in one more update; from the one after, the pop-in shows.
    w.rt.step();
    // Three updates up to the press, twelve under the growth and one spare step make 16, so the
    // first step in this loop is the pop-in's 17th update. The loop stops short of the end, and
    // the three steps after it carry the pop-in over it whatever the rounding.
    for (int i = 3 + 12 + 2; i * dt < seconds; ++i) {
      w.rt.step();
      EXPECT_NEAR(her.image_xscale, tween_value(Curve::elastic, 0, 1, seconds, i), 1e-6) << i;
    }
    w.steps(3);
    EXPECT_EQ(her.image_xscale, 1);
    EXPECT_EQ(her.clicked, 1) << "still held";
    return;
  }
  FAIL() << "no seed gave a pop-in long enough";
}

TEST(SharedButtons, APressGrowsAndReddensTheButtonAndAnyReleaseSettlesIt) {
  AppWorld w{"press"};
  w.settle();
  o_text_field_her& her = w.the<o_text_field_her>();
  w.press(her_field);
  EXPECT_EQ(her.clicked, 1);
  EXPECT_EQ(her.image_blend, c_red);
  EXPECT_EQ(w.the<o_text_field_his>().clicked, 0);
  EXPECT_EQ(her.image_xscale, 1) << "the growth starts with the next update";
  for (int i = 1; i <= 8; ++i) {
    w.rt.step();
    EXPECT_NEAR(her.image_xscale, tween_value(Curve::elastic, 1, 1.2, 0.2, i), 1e-6) << i;
  }
  // With the eight steps above this makes 18, past the 12 that the growth needs, so its tween is
  // gone before the release and does not add to the count below.
  w.steps(10);
  ASSERT_NEAR(her.image_xscale, 1.2, 1e-9);
  her.image_angle = 8;  // the settle also brings the angle back to 0
  w.release(nowhere);
  EXPECT_EQ(her.clicked, 0);
  // One tween for the scale and one for the angle. A settle of the other buttons would raise the
  // count.
  EXPECT_EQ(w.rt.tween_count(), 2u) << "only the pressed button settles";
  for (int i = 1; i <= 12; ++i) {
    w.rt.step();
    EXPECT_NEAR(her.image_xscale, tween_value(Curve::expo_out, 1.2, 1, 0.2, i), 1e-6) << i;
    EXPECT_NEAR(her.image_angle, tween_value(Curve::expo_out, 8, 0, 0.2, i), 1e-6) << i;
  }
  EXPECT_EQ(her.image_blend, c_white);
  EXPECT_NEAR(her.image_xscale, 1, 1e-3);
  EXPECT_FALSE(w.rt.exists<o_keyboard>()) << "released off the field: no action";
}

// The first tap opens the keyboard through his field; the press then goes to her field, which must
// ignore it.
TEST(SharedButtons, APressWhileTheKeyboardIsOpenChangesNothing) {
  AppWorld w{"nokeys"};
  w.settle();
  w.tap(his_field);
  w.settle();
  o_text_field_her& her = w.the<o_text_field_her>();
  // Read after the settle, because a tween of the opening tap that ended during the six steps
  // below would change the count.
  const std::size_t tweens = w.rt.tween_count();
  w.press(her_field);
  w.steps(5);
  EXPECT_EQ(her.clicked, 0);
  EXPECT_EQ(her.image_blend, c_white);
  EXPECT_EQ(her.image_xscale, 1);
  EXPECT_EQ(w.rt.tween_count(), tweens);
}

TEST(SharedButtons, PressingOneButtonClearsTheOthersFlag) {
  AppWorld w{"flags"};
  w.settle();
  w.press(his_field);
  w.press(heart_middle);  // a second press with no release between
  EXPECT_EQ(w.the<o_text_field_his>().clicked, 0);
  EXPECT_EQ(w.the<o_center_heart>().clicked, 1);
  w.release(nowhere);
  EXPECT_EQ(w.the<o_center_heart>().clicked, 0);
}

// The angle moves by a step that starts at 0.5 and grows by half each time: 0.5, 0.75, 1.125 and
// so on. Past 20 degrees on either side the step falls back to 0.5 towards the middle and stays
// there until the angle is within 20 again.
TEST(ShareButton, WobblesWithAGrowingSwingThatTurnsBackPast20Degrees) {
  AppWorld w{"share"};
  o_share_button& share = w.the<o_share_button>();
  EXPECT_EQ(share.image_xscale, 1) << "no pop-in";
  std::vector<double> angles;
  for (int i = 0; i < 400; ++i) {
    w.rt.step();
    angles.push_back(share.image_angle);
  }
  const std::vector<double> first = {0.5,       1.25,       2.375,       4.0625,      6.59375,
                                     10.390625, 16.0859375, 24.62890625, 24.12890625, 23.62890625};
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_DOUBLE_EQ(angles[i], first[i]) << i;
  // The first peak, 24.62890625, is at index 7. Nine steps of 0.5 lead to 20.12890625, still past
  // 20, and the tenth to 19.62890625, from where the steps grow again.
  EXPECT_DOUBLE_EQ(angles[16], 20.12890625);
  EXPECT_DOUBLE_EQ(angles[17], 19.62890625);
  const double low = *std::min_element(angles.begin(), angles.end());
  // The first swing starts from rest and peaks lower, at about 24.6, so the search for the steady
  // peak begins after it.
  const double high = *std::max_element(angles.begin() + 20, angles.end());
  EXPECT_DOUBLE_EQ(low, -36.5361328125);
  EXPECT_DOUBLE_EQ(high, 36.62890625);
  // From the first low on, the swing repeats every 86 steps.
  const auto first_low = std::find(angles.begin(), angles.end(), low) - angles.begin();
  // The last two steps down are 12.814453125 and 19.2216796875: from -4.5 to -17.314453125 and
  // then to the low of -36.5361328125.
  EXPECT_DOUBLE_EQ(angles[first_low - 2], -4.5);
  // One half swing is 34 steps of 0.5 to come back within 20 degrees and 9 growing steps to the
  // far side, 43 in all; two halves make 86.
  for (std::size_t i = first_low; i + 86 < angles.size(); ++i)
    ASSERT_DOUBLE_EQ(angles[i + 86], angles[i]) << i;
  EXPECT_EQ(share.image_blend, c_white) << "never tinted";
}

TEST(ShareButton, APressTakesTheFlagAndTheWobbleRunsOnUntouched) {
  // The two worlds run in lockstep: each step of one must be matched by a step of the other, or
  // the angles compared at the end are out of phase. Their tags must differ too, since
  // app_temp_dir empties a folder of the same name.
  AppWorld tapped{"share-press"};
  AppWorld steady{"share-steady"};
  tapped.settle();
  steady.settle();
  o_share_button& share = tapped.the<o_share_button>();
  const Point on_share{690, 430};
  std::vector<double> got, want;
  tapped.press(on_share);
  steady.steps(1);
  EXPECT_EQ(share.clicked, 1);
  EXPECT_EQ(share.image_xscale, 1) << "no growth";
  EXPECT_EQ(share.image_blend, c_white) << "no red tint";
  tapped.release(on_share);
  steady.steps(1);
  EXPECT_EQ(share.clicked, 0);
  EXPECT_EQ(tapped.rt.tween_count(), 0u) << "nothing settles the share button";
  // Two wobbles after the tap, step by step, equal those of a button nobody touched.
  for (int i = 0; i < 2 * 86; ++i) {
    got.push_back(share.image_angle);
    want.push_back(steady.the<o_share_button>().image_angle);
    tapped.steps(1);
    steady.steps(1);
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(share.image_xscale, 1);
}

TEST(ShareButton, APressOnAnotherButtonStillSettlesThatOne) {
  AppWorld w{"share-other"};
  w.settle();
  w.press(his_field);
  w.release(nowhere);
  // The release comes one step after the press, so the growth of 0.2 s is still running beside the
  // two settle tweens.
  EXPECT_EQ(w.rt.tween_count(), 3u) << "the field's growth, then its settle of scale and angle";
}

// A bare room for the kinds that the main screen does not place.
struct BareWorld : AppWorld {
  // The base constructor starts the room, so it is already running, and empty, when a test creates
  // its elements. These are therefore created between steps.
  explicit BareWorld(const std::string& tag)
      : AppWorld(tag, {}, {RoomDef{"bare", 800, 1280, {}, {}}}) {}
};

TEST(DialogWindow, GrowsOverItsFirstTenStepsThenShowsItsCloseButton) {
  BareWorld w{"dialog"};
  VOKo_dialog_window& panel = w.rt.create<VOKo_dialog_window>(0, 0, 0);
  VOKo_dialog_close* close = panel.close.get();
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(close->active());
  // The close button exists from the start but is inactive, and exists() does not count inactive
  // elements. The Ref held by the panel is the way to reach it.
  EXPECT_FALSE(w.rt.exists<VOKo_dialog_close>());
  for (int k = 1; k <= 10; ++k) {
    w.rt.step();
    const double drawn = 2.5 + 0.25 * k;
    // The position lags one step behind the size while the panel grows. At k = 1 it is drawn at
    // scale 2.75 but centred for 2.5, so x is (800 - 250) / 2 = 275. At k = 10 both use 5, which
    // gives x = 150 and y = 390.
    const double placed = k < 10 ? drawn - 0.25 : 5;
    std::vector<DrawCmd> blocks = w.sprites_named("VOKs_white_block");
    // The commands come in drawing order, back to front: shadow, rim, body.
    ASSERT_EQ(blocks.size(), 3u) << k;
    const DrawCmd& shadow = blocks[0];
    const DrawCmd& rim = blocks[1];
    const DrawCmd& body = blocks[2];
    const double x = (800 - 100 * placed) / 2;
    const double y = (1280 - 100 * placed) / 2;
    EXPECT_DOUBLE_EQ(body.xs, drawn) << k;
    EXPECT_DOUBLE_EQ(body.ys, drawn) << k;
    EXPECT_DOUBLE_EQ(body.x, x) << k;
    EXPECT_DOUBLE_EQ(body.y, y) << k;
    EXPECT_EQ(body.colour, make_colour(20, 20, 20));
    EXPECT_DOUBLE_EQ(body.alpha, 0.9);
    EXPECT_DOUBLE_EQ(shadow.x, x + 15);
    EXPECT_DOUBLE_EQ(shadow.y, y + 15);
    EXPECT_EQ(shadow.colour, c_black);
    EXPECT_DOUBLE_EQ(shadow.alpha, 0.5);
    EXPECT_DOUBLE_EQ(rim.x, x - 5);
    // A scale of 0.1 is 10 units here, so with the offset of -5 the rim shows 5 units on each side
    // of the body.
    EXPECT_DOUBLE_EQ(rim.xs, drawn + 0.1);
    EXPECT_EQ(rim.colour, c_white);
    EXPECT_DOUBLE_EQ(rim.alpha, 0.1);
    EXPECT_EQ(close->active(), k == 10) << k;
  }
  // The close button sits on the panel's top right corner: 150 plus the full width of 500, at the
  // panel's own y.
  EXPECT_DOUBLE_EQ(close->x, 150 + 500);
  EXPECT_DOUBLE_EQ(close->y, 390);
  w.steps(5);
  EXPECT_DOUBLE_EQ(panel.x, 150);
  EXPECT_DOUBLE_EQ(panel.xs, 5);
  std::vector<DrawCmd> closes = w.sprites_named("VOKs_close");
  ASSERT_EQ(closes.size(), 2u) << "shadow and button";
  EXPECT_EQ(closes[1].colour, c_red);
}

TEST(DialogWindow, TheBackKeyRemovesItAndItsCloseButtonEvenWhileGrowing) {
  BareWorld w{"dialog-back"};
  VOKo_dialog_window& panel = w.rt.create<VOKo_dialog_window>(0, 0, 0);
  // The close button is still inactive after three steps, so exists() would be false whether or
  // not it was removed. The Ref, which turns empty when its element goes, tells the two apart.
  const Ref<VOKo_dialog_close> close = panel.close;
  w.steps(3);
  w.host.key(key_back);
  w.rt.step();
  EXPECT_FALSE(w.rt.exists<VOKo_dialog_window>());
  EXPECT_FALSE(close);
  EXPECT_TRUE(w.sprites_named("VOKs_white_block").empty());
}

// One finger path over the dialog. The description also becomes part of the test's name, so it may
// hold only letters, digits and underscores.
struct CloseCase {
  const char* description;
  std::vector<Point> path;  // press at the first point, move through the rest, release at last
  bool closes;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// CloseCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const CloseCase& c, std::ostream* os) {
  *os << c.description;
}

class DialogClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(DialogClose, ActsOnlyWhenPressedAndReleasedOnIt) {
  BareWorld w{"dialog-close"};
  VOKo_dialog_window& panel = w.rt.create<VOKo_dialog_window>(0, 0, 0);
  const Ref<VOKo_dialog_window> panel_ref = w.rt.ref(panel);
  const Ref<VOKo_dialog_close> close = panel.close;
  // The close button becomes active in the tenth step, so twelve leave it ready for the press.
  w.steps(12);
  ASSERT_TRUE(close->active());
  const std::vector<Point>& path = GetParam().path;
  w.press(path.front());
  // A path of one point skips this loop and is a plain tap.
  for (std::size_t i = 1; i < path.size(); ++i) w.move(path[i]);
  w.release(path.back());
  EXPECT_EQ(!panel_ref, GetParam().closes);
  EXPECT_EQ(!close, GetParam().closes);
  // A surviving button must have dropped its selection on release, or a later release could act on
  // it.
  if (close) {
    EXPECT_EQ(close->selected, 0);
  }
}

constexpr Point on_close{650, 390};
// The middle of the screen, which is on the panel but away from its close button.
constexpr Point off_close{400, 640};

INSTANTIATE_TEST_SUITE_P(
    Paths, DialogClose,
    ::testing::Values(CloseCase{"tap_on_it", {on_close}, true},
                      CloseCase{"slide_onto_it", {off_close, on_close}, false},
                      CloseCase{"leave_and_come_back", {on_close, off_close, on_close}, false},
                      CloseCase{"slide_off_it", {on_close, off_close}, false}),
    [](const auto& info) { return std::string(info.param.description); });

// The instantiated suite above is named Paths/DialogClose, so this plain test does not clash with
// its fixture class.
TEST(DialogClose, AlsoRemovesItsOwner) {
  BareWorld w{"dialog-owner"};
  VOKo_dialog_window& panel = w.rt.create<VOKo_dialog_window>(0, 0, 0);
  // The share button is just a convenient element to stand as owner; it has no part in the dialog
  // otherwise.
  o_share_button& owner = w.rt.create<o_share_button>(100, 100, 0);
  const Ref<o_share_button> owner_ref = w.rt.ref(owner);
  panel.close->myParrent = Ref<Element>(w.rt, owner.id());
  w.steps(12);
  w.tap(on_close);
  EXPECT_FALSE(owner_ref);
  EXPECT_FALSE(w.rt.exists<VOKo_dialog_window>());
}

// Shadow and art share one sprite: the shadow comes first, 10 units right and down, black and
// faint. The art is gray until a press selects the button.
TEST(SelectableButton, DrawsItsShadowArtAndLabel) {
  BareWorld w{"zop"};
  VOKo_common_button_zop& b = w.rt.create<VOKo_common_button_zop>(200, 300, 0);
  b.sprite_index = w.rt.sprite("VOKs_close");
  b.myText = "CLOSE";
  w.rt.step();
  std::vector<DrawCmd> art = w.sprites_named("VOKs_close");
  ASSERT_EQ(art.size(), 2u);
  EXPECT_DOUBLE_EQ(art[0].x, 210);
  EXPECT_DOUBLE_EQ(art[0].y, 310);
  EXPECT_EQ(art[0].colour, c_black);
  EXPECT_DOUBLE_EQ(art[0].alpha, 0.1);
  EXPECT_EQ(art[1].colour, c_gray);
  EXPECT_DOUBLE_EQ(art[1].alpha, 1);
  const DrawCmd* label = w.text_command("CLOSE");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->font, font_button);
  EXPECT_EQ(label->halign, HAlign::center);
  EXPECT_DOUBLE_EQ(label->y, 340);
  EXPECT_DOUBLE_EQ(label->alpha, 0.35);
  w.press({200, 300});
  EXPECT_EQ(b.selected, 1);
  EXPECT_EQ(w.sprites_named("VOKs_close")[1].colour, c_white) << "white while selected";
}

TEST(SettingsIcon, BlinksItsBadgeEvery15Steps) {
  BareWorld w{"settings"};
  w.rt.create<o_calldorado_settings>(400, 400, 0);
  std::vector<int> frames;
  for (int i = 0; i < 75; ++i) {
    w.rt.step();
    std::vector<DrawCmd> badge = w.sprites_named("sprite16");
    ASSERT_EQ(badge.size(), 1u);
    EXPECT_DOUBLE_EQ(badge[0].y, 320);
    EXPECT_EQ(badge[0].colour, c_white);
    frames.push_back(badge[0].frame);
  }
  // Created between steps, it shows frame 0 in the 14 steps before its countdown's 15th step.
  std::vector<int> runs;
  // Turns the frame numbers into lengths of equal runs: 0 0 0 1 1 becomes 3, 2. The loop over the
  // steps may cut the last run short, but the four checked ones need 14 + 3 x 15 = 59 of the 75
  // steps.
  for (std::size_t i = 0; i < frames.size();) {
    std::size_t j = i;
    while (j < frames.size() && frames[j] == frames[i]) ++j;
    runs.push_back(static_cast<int>(j - i));
    i = j;
  }
  ASSERT_GE(runs.size(), 4u);
  EXPECT_EQ(frames[0], 0);
  EXPECT_EQ(runs[0], 14);
  EXPECT_EQ(runs[1], 15);
  EXPECT_EQ(runs[2], 15);
  EXPECT_EQ(runs[3], 15);
}

}  // namespace
}  // namespace heartfill::testing
