// The yes/no question panel: its taps, its queue, and in the host: drawn over the app, taking
// the taps and the back key away from the app while it is open, answering by dialog events.
#include "platform/sdl/question_panel.hpp"

#include <gtest/gtest.h>

#include "platform/headless/headless_host.hpp"
#include "sdl_test_support.hpp"

namespace heartfill::test {
namespace {

const Rect view{0, 0, 800, 1280};

double mid_x(const Rect& r) {
  return r.x + r.w / 2;
}
double mid_y(const Rect& r) {
  return r.y + r.h / 2;
}

class Panel : public ::testing::Test {
 protected:
  FixedMetrics metrics;
  sdl::QuestionPanel panel;
};

TEST_F(Panel, ATapOnAButtonAnswersTheOpenQuestion) {
  panel.ask(7, "If you like this app please rate us with 5 stars. Thanks!");
  const auto l = panel.layout(view, metrics);
  EXPECT_GT(l.lines.size(), 1u);  // wrapped within the panel
  EXPECT_LT(l.yes.x + l.yes.w, l.no.x);
  EXPECT_GT(l.yes.y, l.text_top + static_cast<double>(l.lines.size() - 1) * l.line_sep);

  panel.press(mid_x(l.yes), mid_y(l.yes), view, metrics);
  EXPECT_EQ(panel.held(), sdl::QuestionPanel::Button::yes);
  const auto a = panel.release(mid_x(l.yes), mid_y(l.yes), view, metrics);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->id, 7);
  EXPECT_TRUE(a->yes);
  EXPECT_FALSE(panel.is_open());
}

TEST_F(Panel, OnlyAPressAndReleaseOnTheSameButtonAnswers) {
  panel.ask(1, "Question?");
  const auto l = panel.layout(view, metrics);
  // Slid from Yes onto No: nothing.
  panel.press(mid_x(l.yes), mid_y(l.yes), view, metrics);
  panel.move(mid_x(l.no), mid_y(l.no), view, metrics);
  EXPECT_FALSE(panel.release(mid_x(l.no), mid_y(l.no), view, metrics));
  // Left Yes and came back: nothing, as with the app's selectable buttons.
  panel.press(mid_x(l.yes), mid_y(l.yes), view, metrics);
  panel.move(10, 10, view, metrics);
  panel.move(mid_x(l.yes), mid_y(l.yes), view, metrics);
  EXPECT_FALSE(panel.release(mid_x(l.yes), mid_y(l.yes), view, metrics));
  // Pressed beside the buttons: nothing.
  panel.press(l.panel.x + 2, l.panel.y + 2, view, metrics);
  EXPECT_FALSE(panel.release(l.panel.x + 2, l.panel.y + 2, view, metrics));
  EXPECT_TRUE(panel.is_open());
  const auto a = [&] {
    panel.press(mid_x(l.no), mid_y(l.no), view, metrics);
    return panel.release(mid_x(l.no), mid_y(l.no), view, metrics);
  }();
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->yes);
}

TEST_F(Panel, QuestionsWaitTheirTurn) {
  panel.ask(1, "first");
  panel.ask(2, "second");
  EXPECT_EQ(panel.text(), "first");
  const auto a = panel.answer(true);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->id, 1);
  EXPECT_EQ(panel.text(), "second");
  const auto b = panel.answer(false);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->id, 2);
  EXPECT_FALSE(panel.text());
  EXPECT_FALSE(panel.answer(true));
  EXPECT_TRUE(panel.draw(view, metrics).empty());
}

// --- in the host --------------------------------------------------------------------------

constexpr const char* white_svg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
    "<rect width=\"10\" height=\"10\" fill=\"#FFFFFF\"/></svg>";

class HostPanel : public ::testing::Test {
 protected:
  HostPanel() : assets(Art{{"white.svg", white_svg}}), host(assets.str()) {
    SpriteTable sprites;
    SpriteInfo info{"white", 10, 10, 0, 0, {"white.svg"}};
    sprites.add(info);
    RoomDef room{"test", 800, 1280, {}, {}};
    rt = std::make_unique<Runtime>(*host.host, std::move(sprites), std::vector<RoomDef>{room});
    host.host->attach(*rt);
    rt->start();
    // A recorder that covers the whole layout, so that every tap of the app reaches it.
    recorder = &rt->create<Recorder>(0, 0, 0);
    recorder->sprite_index = rt->sprite("white");
    recorder->image_xscale = 80;
    recorder->image_yscale = 128;
  }

  // A tap at a layout point, as the system would deliver it.
  void tap(double lx, double ly) {
    double wx, wy;
    rt->layout_to_window(lx, ly, wx, wy);
    host.host->inject(*rt, {InputEvent::Type::press, wx, wy, 0});
    rt->step();
    host.host->inject(*rt, {InputEvent::Type::release, wx, wy, 0});
    rt->step();
  }

  std::vector<AsyncRecord> answers() const {
    std::vector<AsyncRecord> out;
    for (const auto& [kind, rec] : recorder->events)
      if (kind == AsyncKind::dialog) out.push_back(rec);
    return out;
  }

  TestAssets assets;
  OffscreenHost host;
  std::unique_ptr<Runtime> rt;
  Recorder* recorder = nullptr;
};

TEST_F(HostPanel, TapsGoToThePanelNotToTheApp) {
  tap(400, 100);
  EXPECT_EQ(recorder->presses, 1);  // no question: the app gets the tap

  const int id = host.host->ask_question("Rate us?");
  EXPECT_EQ(host.host->open_question(), "Rate us?");
  rt->step();
  sdl::QuestionPanel mirror;  // the same layout the host uses, to find the buttons
  mirror.ask(id, "Rate us?");
  const auto l = mirror.layout(rt->view_rect(), host.host->metrics());

  tap(400, 100);  // beside the panel: taken by it all the same
  tap(mid_x(l.yes), mid_y(l.yes));
  rt->step();
  EXPECT_EQ(recorder->presses, 1);
  EXPECT_EQ(recorder->releases, 1);
  const auto got = answers();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].number("id"), id);
  EXPECT_EQ(got[0].number("status"), 1);
  EXPECT_FALSE(host.host->open_question());

  tap(400, 100);  // closed: the app has its taps back
  EXPECT_EQ(recorder->presses, 2);
}

TEST_F(HostPanel, TheBackKeyAnswersNoAndDoesNotReachTheApp) {
  const int id = host.host->ask_question("Rate us?");
  host.host->inject(*rt, {InputEvent::Type::key, 0, 0, key_back});
  rt->step();
  rt->step();
  EXPECT_TRUE(recorder->keys.empty());
  const auto got = answers();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].number("id"), id);
  EXPECT_EQ(got[0].number("status"), 0);
  host.host->inject(*rt, {InputEvent::Type::key, 0, 0, key_back});
  rt->step();
  EXPECT_EQ(recorder->keys, std::vector<int>{key_back});
}

TEST_F(HostPanel, ThePanelIsDrawnOverTheAppWhileTheAppGoesOn) {
  rt->step();
  const SurfacePixels before = host.host->pixels().value();
  EXPECT_TRUE(near_rgb(before.at(50, 50), 255, 255, 255));
  host.host->ask_question("Rate us?");
  const auto frame = rt->frame();
  rt->step();
  EXPECT_EQ(rt->frame(), frame + 1);
  const SurfacePixels during = host.host->pixels().value();
  EXPECT_TRUE(near_rgb(during.at(50, 50), 128, 128, 128, 4));  // dimmed
  EXPECT_LT(green_of(during.at(400, 640)), 64);                // the dark panel body
  ASSERT_TRUE(host.host->answer_question(false));
  EXPECT_FALSE(host.host->answer_question(false));  // none open any more
  rt->step();
  EXPECT_TRUE(near_rgb(host.host->pixels().value().at(50, 50), 255, 255, 255));
  ASSERT_EQ(answers().size(), 1u);
}

}  // namespace
}  // namespace heartfill::test
