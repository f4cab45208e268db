// The frame: phase order, timers, creation and removal during phases, input dispatch.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime_fixture.hpp"

namespace heartfill::testing {
namespace {

using ::testing::ElementsAre;

TEST(Frame, PhasesRunInTheirOrderWithinOneStep) {
  World w("order");
  Recorder& a = w.add("a", 100, 100, 5, "square");
  Recorder& b = w.add("b", 0, 0, 1);
  a.set_timer(3, 1);
  w.host.key(key_s);
  w.host.press(150, 150);
  w.host.post(AsyncKind::http, AsyncRecord().set("id", 7.0));
  (void)b;
  // Within one frame: timers, keys, touch (pressed only reaches the element under the point),
  // steps in creation order, async to everyone, then draw by depth (b has the lower depth, so
  // it is drawn last) and draw-end in the same order.
  EXPECT_THAT(w.step(true),
              ElementsAre("a:timer3", "a:key83", "b:key83", "a:pressed", "a:step", "b:step",
                          "a:async7", "b:async7", "a:draw", "b:draw", "a:draw_end", "b:draw_end"));
  w.host.release(150, 150);
  EXPECT_THAT(w.step(), ElementsAre("a:released", "a:global_released", "b:global_released",
                                    "a:step", "b:step"));
}

TEST(Frame, StepCounterStartsAtZero) {
  World w("counter");
  EXPECT_EQ(w.rt.frame(), 0u);
  w.step();
  w.step();
  EXPECT_EQ(w.rt.frame(), 2u);
}

class TimerKeeper : public Element {
 public:
  HF_KIND(timer_keeper, Element)
  std::vector<std::uint64_t> fired;
  int restart_with = 0;
  void on_timer(int) override {
    fired.push_back(rt().frame());
    if (restart_with > 0) set_timer(0, restart_with);
  }
};

TEST(Timers, FireAfterTheirCountAndCanRestartThemselves) {
  struct Case {
    int steps;
    int restart;
    std::vector<std::uint64_t> expected;  // frames in which the handler ran, over 10 frames
  };
  const std::vector<Case> cases = {
      {1, 0, {0}},       {4, 0, {3}}, {1, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {3, 3, {2, 5, 8}}, {0, 0, {}},
  };
  for (const Case& c : cases) {
    World w("timers");
    auto& t = w.rt.create<TimerKeeper>(0, 0, 0);
    t.restart_with = c.restart;
    t.set_timer(0, c.steps);
    for (int i = 0; i < 10; ++i) w.rt.step();
    EXPECT_EQ(t.fired, c.expected) << "steps " << c.steps << " restart " << c.restart;
  }
}

class Spawner : public Recorder {
 public:
  HF_KIND(spawner, Recorder)
  using Recorder::Recorder;
  Journal* j = nullptr;
  bool spawned = false;
  void on_step() override {
    Recorder::on_step();
    if (!spawned) {
      spawned = true;
      auto& child = rt().create<Recorder>(0, 0, 0, j, "child");
      // Queries see the new element at once.
      note(rt().exists<Recorder>() && rt().count<Recorder>() == 2 ? "sees-child" : "blind");
      (void)child;
    }
  }
};

TEST(Frame, ElementCreatedDuringAPhaseJoinsFromTheNextPhase) {
  World w("create");
  auto& s = w.rt.create<Spawner>(0, 0, 0, &w.journal, "spawner");
  s.j = &w.journal;
  // The child's creation runs at once; it does not step in the phase that made it, but it
  // draws in the same frame.
  EXPECT_THAT(w.step(true),
              ElementsAre("spawner:step", "child:create", "spawner:sees-child", "spawner:draw",
                          "child:draw", "spawner:draw_end", "child:draw_end"));
  EXPECT_THAT(w.step(), ElementsAre("spawner:step", "child:step"));
}

class Remover : public Recorder {
 public:
  HF_KIND(remover, Recorder)
  using Recorder::Recorder;
  Ref<Recorder> victim;
  void on_tap_pressed() override {
    Recorder::on_tap_pressed();
    if (auto* v = victim.get()) rt().destroy(*v);
  }
};

TEST(Frame, RemovalDuringDispatchRunsTheHandlerAtOnceAndSkipsTheRest) {
  World w("remove");
  // Two overlapping elements: the remover lies on top and removes the other one when pressed.
  auto& top = w.rt.create<Remover>(0, 0, -1, &w.journal, "top");
  top.sprite_index = w.rt.sprite("square");
  Recorder& below = w.add("below", 0, 0, 5, "square");
  top.victim = w.rt.ref(below);
  w.host.press(50, 50);
  EXPECT_THAT(w.step(), ElementsAre("top:pressed", "below:destroy", "top:step"));
  EXPECT_FALSE(top.victim);
  EXPECT_EQ(w.rt.count<Recorder>(), 1);
}

TEST(Frame, RemovedElementIsGoneFromQueriesAndRefs) {
  World w("refs");
  Recorder& a = w.add("a");
  auto ref = w.rt.ref(a);
  EXPECT_EQ(ref.get(), &a);
  w.rt.destroy(a);
  EXPECT_THAT(w.journal, ElementsAre("a:create", "a:destroy"));
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_FALSE(w.rt.exists<Recorder>());
  w.rt.destroy(a);  // a second removal does nothing
  EXPECT_EQ(w.journal.size(), 2u);
  w.step();
}

TEST(Queries, IncludeDerivedKindsInCreationOrder) {
  World w("queries");
  w.add("plain");
  w.rt.create<DerivedRecorder>(0, 0, 0, &w.journal, "derived");
  std::vector<std::string> names;
  w.rt.each<Recorder>([&](Recorder& r) { names.push_back(r.name_); });
  EXPECT_THAT(names, ElementsAre("plain", "derived"));
  EXPECT_EQ(w.rt.count<DerivedRecorder>(), 1);
  EXPECT_EQ(w.rt.first<DerivedRecorder>()->name_, "derived");
  ASSERT_NE(w.rt.first_of_kind("recorder"), nullptr);
  EXPECT_EQ(static_cast<Recorder*>(w.rt.first_of_kind("derived_recorder"))->name_, "derived");
  w.rt.destroy_all<DerivedRecorder>();
  EXPECT_EQ(w.rt.count<Recorder>(), 1);
}

TEST(Deactivation, PausesTimersAndStepsAndHidesFromQueries) {
  World w("deactivate");
  Recorder& keep = w.add("keep");
  Recorder& other = w.add("other");
  other.set_timer(0, 2);
  w.rt.deactivate_all_except(keep);
  EXPECT_FALSE(w.rt.exists<DerivedRecorder>());
  EXPECT_EQ(w.rt.count<Recorder>(), 1);
  EXPECT_THAT(w.step(true), ElementsAre("keep:step", "keep:draw", "keep:draw_end"));
  w.step();
  w.step();
  EXPECT_EQ(other.timer(0), 2);  // paused, not counted down
  w.rt.activate_all();
  EXPECT_EQ(w.rt.count<Recorder>(), 2);
  EXPECT_THAT(w.step(), ElementsAre("keep:step", "other:step"));
  EXPECT_THAT(w.step(), ElementsAre("other:timer0", "keep:step", "other:step"));
}

TEST(Input, OverlappingElementsGetPressReleaseAndLeaveTopmostFirst) {
  World w("overlap");
  Recorder& low = w.add("low", 0, 0, 10, "square");    // drawn first, below
  Recorder& high = w.add("high", 50, 0, 1, "square");  // overlaps x 50..100
  (void)low;
  (void)high;
  w.host.press(75, 50);
  EXPECT_THAT(w.step(), ElementsAre("high:pressed", "low:pressed", "low:step", "high:step"));
  // Sliding off the upper one onto the lower one alone: only the upper one is left.
  w.host.move(25, 50);
  EXPECT_THAT(w.step(), ElementsAre("high:left", "low:step", "high:step"));
  // Released over the lower one only; release-anywhere reaches both.
  w.host.release(25, 50);
  EXPECT_THAT(w.step(), ElementsAre("low:released", "low:global_released", "high:global_released",
                                    "low:step", "high:step"));
  // Released over nothing at all: only release-anywhere.
  w.host.press(500, 500);
  EXPECT_THAT(w.step(), ElementsAre("low:left", "low:step", "high:step"));
  w.host.release(500, 500);
  EXPECT_THAT(w.step(),
              ElementsAre("low:global_released", "high:global_released", "low:step", "high:step"));
}

// A touch taken by take_touch() while it is down ends unseen: its release reaches no element.
// The next touch is everyone's again, and taking a touch that is already up takes nothing.
TEST(Input, ATakenTouchReleasesUnseen) {
  World w("take-touch");
  w.add("a", 100, 100, 0, "square");
  w.host.press(150, 150);
  EXPECT_THAT(w.step(), ElementsAre("a:pressed", "a:step"));
  w.rt.take_touch();
  w.host.release(150, 150);
  EXPECT_THAT(w.step(), ElementsAre("a:step"));
  w.host.press(150, 150);
  w.host.release(150, 150);
  EXPECT_THAT(w.step(), ElementsAre("a:pressed", "a:released", "a:global_released", "a:step"));
  w.rt.take_touch();  // that touch is up already
  w.host.press(150, 150);
  w.step();
  w.host.release(150, 150);
  EXPECT_THAT(w.step(), ElementsAre("a:released", "a:global_released", "a:step"));
}

// An element that catches taps (a modal panel's shield) is the last one served under the
// point: what lies beneath gets neither the press nor the release over it, what lies above
// gets both, and the release anywhere still reaches everyone. Beside it, taps are as ever.
TEST(Input, AnElementThatCatchesTapsHidesWhatLiesBeneath) {
  World w("catcher");
  w.add("below", 0, 0, 10, "square");
  w.add("shield", 0, 0, 5, "square").catches_taps = true;
  w.add("above", 0, 0, 1, "square");
  w.add("beside", 300, 0, 10, "square");
  w.host.press(50, 50);
  EXPECT_THAT(w.step(), ElementsAre("above:pressed", "shield:pressed", "below:step", "shield:step",
                                    "above:step", "beside:step"));
  w.host.release(50, 50);
  EXPECT_THAT(w.step(), ElementsAre("above:released", "shield:released", "below:global_released",
                                    "shield:global_released", "above:global_released",
                                    "beside:global_released", "below:step", "shield:step",
                                    "above:step", "beside:step"));
  w.host.press(350, 50);
  EXPECT_THAT(w.step(), ElementsAre("beside:pressed", "above:left", "shield:left", "below:step",
                                    "shield:step", "above:step", "beside:step"));
}

// A press that claims its tap for a kind (the keyboard's keys) keeps the press from the
// elements below of other kinds, and its release reaches only elements of that kind: sliding
// onto another of them acts there, sliding off onto another kind acts nowhere. Released
// anywhere still reaches all. The next press is everyone's again.
class Claimer : public Recorder {
 public:
  HF_KIND(claimer, Recorder)
  using Recorder::Recorder;
  void on_tap_pressed() override {
    Recorder::on_tap_pressed();
    rt().claim_tap<Claimer>();
  }
};

TEST(Input, APressClaimsItsTapForAKind) {
  World w("claim-tap");
  w.add("under", 0, 0, 10, "square").image_xscale = 3;  // x 0 to 300, beneath both keys
  w.add("beside", 0, 200, 10, "square");                // alone, below them
  auto& key = w.rt.create<Claimer>(0, 0, 1, &w.journal, "key");
  key.sprite_index = w.rt.sprite("square");
  auto& other = w.rt.create<Claimer>(200, 0, 1, &w.journal, "other");
  other.sprite_index = w.rt.sprite("square");
  const Journal everyone_released = {"under:global_released", "beside:global_released",
                                     "key:global_released", "other:global_released"};
  auto tap = [&](double px, double py, double rx, double ry) {
    w.host.press(px, py);
    Journal got = w.step();
    w.host.release(rx, ry);
    for (const auto& e : w.step()) got.push_back(e);
    Journal out;
    for (const auto& e : got)
      if (e.find(":step") == std::string::npos && e.find(":left") == std::string::npos)
        out.push_back(e);
    return out;
  };
  auto then = [&](Journal first) {
    first.insert(first.end(), everyone_released.begin(), everyone_released.end());
    return first;
  };
  // Slid from one key onto the other: the other acts; what lies beneath never hears of it.
  EXPECT_EQ(tap(50, 50, 250, 50), then({"key:pressed", "other:released"}));
  // Slid off the keys onto another kind: no one acts on the release.
  EXPECT_EQ(tap(50, 50, 150, 50), then({"key:pressed"}));
  // A press on another kind claims nothing: its tap is its own as ever.
  EXPECT_EQ(tap(50, 250, 50, 250), then({"beside:pressed", "beside:released"}));
}

// One tap, one action: an element that its own release removes ends the tap there; what lay
// under it gets no release over it, though every element still gets the release anywhere. An
// element that stays (or one removed by another's release) leaves the tap to those below.
class GoneOnRelease : public Recorder {
 public:
  HF_KIND(gone_on_release, Recorder)
  using Recorder::Recorder;
  Element* also = nullptr;  // removed with it, when set
  bool self = true;         // whether it removes itself
  void on_tap_released() override {
    Recorder::on_tap_released();
    if (also) rt().destroy(*also);
    if (self) rt().destroy(*this);
  }
};

TEST(Input, AnElementRemovedByItsOwnReleaseEndsTheTap) {
  for (const bool self : {true, false}) {
    SCOPED_TRACE(self ? "removes itself" : "stays");
    World w("gone-on-release");
    w.add("low", 0, 0, 10, "square");
    auto& top = w.rt.create<GoneOnRelease>(0, 0, 1, &w.journal, "top");
    top.sprite_index = w.rt.sprite("square");
    top.self = self;
    w.host.press(50, 50);
    w.step();
    w.host.release(50, 50);
    const Journal got = w.step();
    EXPECT_THAT(got, ::testing::Contains("top:released"));
    EXPECT_EQ(std::count(got.begin(), got.end(), "low:released"), self ? 0 : 1);
    EXPECT_THAT(got, ::testing::Contains("low:global_released"));
  }
  // Removing another element on the way is no end of the tap for those that remain.
  World w("gone-other");
  Recorder& mid = w.add("mid", 0, 0, 5, "square");
  w.add("low", 0, 0, 10, "square");
  auto& top = w.rt.create<GoneOnRelease>(0, 0, 1, &w.journal, "top");
  top.sprite_index = w.rt.sprite("square");
  top.self = false;
  top.also = &mid;
  w.host.press(50, 50);
  w.step();
  w.host.release(50, 50);
  EXPECT_THAT(w.step(), ::testing::IsSupersetOf({"top:released", "mid:destroy", "low:released"}));
}

TEST(Input, EqualDepthPutsTheLaterCreatedOnTop) {
  World w("tie");
  w.add("first", 0, 0, 0, "square");
  w.add("second", 0, 0, 0, "square");
  w.host.press(10, 10);
  EXPECT_THAT(w.step(),
              ElementsAre("second:pressed", "first:pressed", "first:step", "second:step"));
}

TEST(Input, ElementWithoutSpriteGetsNoTaps) {
  World w("nosprite");
  w.add("bare", 0, 0, 0);
  w.host.press(0, 0);
  EXPECT_THAT(w.step(), ElementsAre("bare:step"));
  w.host.release(0, 0);
  EXPECT_THAT(w.step(), ElementsAre("bare:global_released", "bare:step"));
}

TEST(HitTest, FollowsOriginScaleAndAngle) {
  World w("hit");
  // box: 100 x 50 with its origin at (10, 20).
  Recorder& e = w.add("e", 200, 200, 0, "box");
  struct Case {
    double xs, ys, angle, px, py;
    bool hit;
    const char* what;
  };
  const std::vector<Case> cases = {
      {1, 1, 0, 191, 181, true, "top-left corner, just inside"},
      {1, 1, 0, 189, 181, false, "left of the moved origin"},
      {1, 1, 0, 289, 229, true, "bottom-right, just inside"},
      {1, 1, 0, 291, 200, false, "right of the box"},
      {2, 1, 0, 379, 200, true, "scaled twice as wide reaches x 380"},
      {2, 1, 0, 381, 200, false, "scaled twice as wide ends at x 380"},
      {2, 1, 0, 175, 200, false, "scaled: the origin stretches to the left too (edge 180)"},
      {1, 0.5, 0, 200, 212, true, "half height: bottom edge at 215"},
      {1, 0.5, 0, 200, 216, false, "half height: below 215"},
      // Turned 90 degrees counter-clockwise: the box's x axis points up the screen.
      {1, 1, 90, 200, 120, true, "90 degrees: the far end lies above"},
      {1, 1, 90, 290, 200, false, "90 degrees: no longer to the right"},
      {1, 1, 90, 215, 195, true, "90 degrees: the bottom edge turns to the right side"},
      {1, 1, 90, 175, 195, false, "90 degrees: the top edge turns to the left side (x 180)"},
      {1, 1, 90, 229, 111, true, "90 degrees: the far corner at (230, 110)"},
  };
  for (const Case& c : cases) {
    e.image_xscale = c.xs;
    e.image_yscale = c.ys;
    e.image_angle = c.angle;
    EXPECT_EQ(w.rt.hit(e, c.px, c.py), c.hit) << c.what;
  }
}

// An element that is deactivated misses no async result: what arrives meanwhile waits for it and
// reaches it, in arrival order and once, in the first frame after it is active again, before
// that frame's new records; the active ones get each record as it comes. A removed element's
// waiting records go with it.
TEST(Deactivation, AsyncResultsWaitForTheElementToBeActiveAgain) {
  World w("deactivate-async");
  Recorder& keep = w.add("keep");
  w.add("other");
  Recorder& gone = w.add("gone");
  w.rt.deactivate_all_except(keep);
  w.host.post(AsyncKind::http, AsyncRecord().set("id", 1.0));
  EXPECT_THAT(w.step(), ElementsAre("keep:step", "keep:async1"));
  w.host.post(AsyncKind::dialog, AsyncRecord().set("id", 2.0));
  EXPECT_THAT(w.step(), ElementsAre("keep:step", "keep:async2"));
  w.rt.destroy(gone);
  w.rt.activate_all();
  w.host.post(AsyncKind::http, AsyncRecord().set("id", 3.0));
  // The waiting records first: they came before the new one.
  EXPECT_THAT(w.step(), ElementsAre("keep:step", "other:step", "other:async1", "other:async2",
                                    "keep:async3", "other:async3"));
  EXPECT_THAT(w.step(), ElementsAre("keep:step", "other:step"));
}

TEST(Async, RecordsReadNumbersAndTexts) {
  AsyncRecord r;
  r.set("id", 9817.0).set("type", "banner_load");
  EXPECT_TRUE(r.has("type"));
  EXPECT_FALSE(r.has("loaded"));
  EXPECT_EQ(r.number("id"), 9817);
  EXPECT_EQ(r.text("type"), "banner_load");
  EXPECT_EQ(r.number("type"), 0);  // wrong kind reads as 0
  EXPECT_EQ(r.text("missing"), "");
}

class Echo : public Element {
 public:
  HF_KIND(echo, Element)
  int seen = 0;
  void on_async(AsyncKind kind, const AsyncRecord&) override {
    ++seen;
    if (kind == AsyncKind::http) rt().post_async(AsyncKind::dialog, AsyncRecord());
  }
};

TEST(Async, ResultsPostedDuringAsyncWaitForTheNextFrame) {
  World w("async");
  auto& e = w.rt.create<Echo>(0, 0, 0);
  w.host.post(AsyncKind::http, AsyncRecord());
  w.rt.step();
  EXPECT_EQ(e.seen, 1);
  w.rt.step();
  EXPECT_EQ(e.seen, 2);
}

TEST(Animation, MultiFrameSpritesAdvanceBySpeed) {
  World w("anim");
  Recorder& a = w.add("a", 0, 0, 0, "anim");
  a.image_speed = 1;
  w.step();
  EXPECT_EQ(a.image_index, 1);
  w.step();
  w.step();
  EXPECT_EQ(a.image_index, 0);  // three frames wrap
  a.image_speed = 0;
  w.step();
  EXPECT_EQ(a.image_index, 0);
}

}  // namespace
}  // namespace heartfill::testing
