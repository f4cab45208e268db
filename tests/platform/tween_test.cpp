// Tween curves and the stacking rules of tweens.
#include <gtest/gtest.h>

#include "runtime_fixture.hpp"

namespace heartfill::testing {
namespace {

TEST(Curves, ElasticAndExponentialHitTheirKnownValues) {
  struct Case {
    Curve curve;
    double p, value, tolerance;
  };
  const std::vector<Case> cases = {
      {Curve::elastic, 0, 0, 1e-12},          {Curve::elastic, 0.1, 0.94573, 1e-5},
      {Curve::elastic, 0.207, 1.16963, 1e-4}, {Curve::elastic, 0.523, 0.90414, 1e-4},
      {Curve::elastic, 0.840, 1.03213, 1e-4}, {Curve::elastic, 1, 1, 1e-12},
      {Curve::expo_out, 0.1, 0.5, 1e-12},     {Curve::expo_out, 0.2, 0.75, 1e-12},
      {Curve::expo_out, 0.5, 0.96875, 1e-12}, {Curve::expo_out, 1, 1 - 1.0 / 1024, 1e-12},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(curve_value(c.curve, c.p), c.value, c.tolerance) << "p " << c.p;
  // The elastic curve's peak and trough really are where they are said to be.
  EXPECT_GT(curve_value(Curve::elastic, 0.207), curve_value(Curve::elastic, 0.19));
  EXPECT_GT(curve_value(Curve::elastic, 0.207), curve_value(Curve::elastic, 0.22));
  EXPECT_LT(curve_value(Curve::elastic, 0.523), curve_value(Curve::elastic, 0.50));
  EXPECT_LT(curve_value(Curve::elastic, 0.523), curve_value(Curve::elastic, 0.55));
}

TEST(Tweens, ReadTheirStartAtTheFirstUpdateAndEndExactly) {
  World w("tween");
  w.host.step_seconds = 0.05;
  Recorder& e = w.add("e");
  e.image_xscale = e.image_yscale = 0;
  w.rt.tween(e, TweenProperty::scale, 1, 0.2, Curve::linear);
  e.image_xscale = 0.5;  // changed before the first update: that is the start value
  w.rt.step();
  EXPECT_DOUBLE_EQ(e.image_xscale, 0.5 + 0.25 * 0.5);
  EXPECT_DOUBLE_EQ(e.image_yscale, e.image_xscale);  // uniform
  for (int i = 0; i < 3; ++i) w.rt.step();
  EXPECT_DOUBLE_EQ(e.image_xscale, 1);
  EXPECT_EQ(w.rt.tween_count(), 0u);
}

TEST(Tweens, ANewerTweenShowsUntilItEndsThenTheOlderOneShowsAgain) {
  World w("stack");
  w.host.step_seconds = 0.1;
  Recorder& e = w.add("e");
  e.image_angle = 0;
  w.rt.tween(e, TweenProperty::angle, 100, 1.0, Curve::linear);  // older, long
  w.rt.step();                                                   // t = 0.1: 10
  EXPECT_NEAR(e.image_angle, 10, 1e-9);
  w.rt.tween(e, TweenProperty::angle, -50, 0.2, Curve::linear);  // newer, short
  // The older one applies first (20); the newer one reads its start value after it, in the
  // same update, and shows: 20 + 0.5 * (-50 - 20) = -15.
  w.rt.step();
  EXPECT_NEAR(e.image_angle, -15, 1e-9);
  w.rt.step();  // older 30, newer ends at -50
  EXPECT_NEAR(e.image_angle, -50, 1e-9);
  w.rt.step();  // only the older one is left: 40
  EXPECT_NEAR(e.image_angle, 40, 1e-9);
  EXPECT_EQ(w.rt.tween_count(), 1u);
}

TEST(Tweens, ATweenOfARemovedElementIsDropped) {
  World w("dropped");
  Recorder& e = w.add("e");
  w.rt.tween(e, TweenProperty::scale, 2, 1, Curve::elastic);
  w.rt.destroy(e);
  w.rt.step();
  EXPECT_EQ(w.rt.tween_count(), 0u);
}

TEST(Tweens, RunOnRealTimeWhateverTheFrameRate) {
  for (double step : {1.0 / 30, 1.0 / 60, 1.0 / 120}) {
    World w("realtime");
    w.host.step_seconds = step;
    Recorder& e = w.add("e");
    w.rt.tween(e, TweenProperty::angle, 90, 0.5, Curve::linear);
    int frames = 0;
    while (w.rt.tween_count() > 0 && frames < 1000) {
      w.rt.step();
      ++frames;
    }
    EXPECT_NEAR(frames * step, 0.5, step + 1e-9);
    EXPECT_DOUBLE_EQ(e.image_angle, 90);
  }
}

}  // namespace
}  // namespace heartfill::testing

namespace heartfill::testing {
namespace {

TEST(Tweens, AFifthOfASecondLastsTwelveSixtiethSteps) {
  World w("twelve");
  Recorder& e = w.add("e");
  e.image_xscale = e.image_yscale = 0;
  w.rt.tween(e, TweenProperty::scale, 1, 0.2, Curve::linear);
  int frames = 0;
  while (w.rt.tween_count() > 0 && frames < 100) {
    w.rt.step();
    ++frames;
  }
  EXPECT_EQ(frames, 12);
  EXPECT_DOUBLE_EQ(e.image_xscale, 1);
}

}  // namespace
}  // namespace heartfill::testing
