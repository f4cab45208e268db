// The yes/no question as a panel on its own: its layout, which taps answer it and how, and its
// look taken from the style it is given.
#include "platform/question_panel.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless_host.hpp"

namespace heartfill {
namespace {

const Rect view{0, 0, 800, 1280};

// The centre of a rectangle, so a tap lands well inside a button wherever the layout puts it: for
// the view above it gives (400, 640).
LayoutPoint mid(const Rect& r) {
  return {r.x + r.w / 2, r.y + r.h / 2};
}

// Feeds touches to one panel and collects what it posts. The context is built anew for each call,
// so whatever must last from press to release, such as the held button, lives in the panel itself.
class Question : public ::testing::Test {
 protected:
  PanelContext ctx() { return PanelContext{view, metrics, post}; }
  void press(LayoutPoint p) {
    auto c = ctx();
    panel.press(c, p.x, p.y);
  }
  void move(LayoutPoint p) {
    auto c = ctx();
    panel.move(c, p.x, p.y);
  }
  void release(LayoutPoint p) {
    auto c = ctx();
    panel.release(c, p.x, p.y);
  }
  QuestionPanel::Layout layout() { return panel.layout(view, metrics); }

  FixedMetrics metrics;
  std::vector<AsyncRecord> posted;
  // Runs inside the panel's own call, so a test can look at the posted records as soon as
  // release() or back() returns.
  std::function<void(AsyncKind, AsyncRecord)> post = [this](AsyncKind kind, AsyncRecord r) {
    EXPECT_EQ(kind, AsyncKind::dialog);
    posted.push_back(std::move(r));
  };
  QuestionPanel panel{7, "If you like this app please rate us with 5 stars. Thanks!", {}};
};

TEST_F(Question, ATapOnYesAnswersYesWithTheQuestionsId) {
  const auto l = layout();
  EXPECT_GT(l.lines.size(), 1u);  // wrapped within the panel
  EXPECT_LT(l.yes.x + l.yes.w, l.no.x);
  // The last line starts one line_sep less than the line count below text_top: with three lines,
  // two separations down. The buttons must begin lower than that.
  EXPECT_GT(l.yes.y, l.text_top + static_cast<double>(l.lines.size() - 1) * l.line_sep);

  press(mid(l.yes));
  EXPECT_EQ(panel.held(), QuestionPanel::Button::yes);
  release(mid(l.yes));
  // An assertion that stops the test, since reading posted[0] from an empty list would be
  // undefined.
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].number("id"), 7);
  EXPECT_EQ(posted[0].number("status"), 1);
  EXPECT_TRUE(panel.closed());
}

TEST_F(Question, OnlyAPressAndReleaseOnTheSameButtonAnswers) {
  const auto l = layout();
  // Slid from Yes onto No: nothing.
  press(mid(l.yes));
  move(mid(l.no));
  release(mid(l.no));
  // Left Yes and came back: nothing, as with the app's selectable buttons.
  press(mid(l.yes));
  move({10, 10});
  move(mid(l.yes));
  release(mid(l.yes));
  // Pressed beside the buttons: nothing.
  press({l.panel.x + 2, l.panel.y + 2});
  release({l.panel.x + 2, l.panel.y + 2});
  // All three failed taps went to the same panel, so this also shows that none of them closed it
  // or left a state that spoils the real tap below.
  EXPECT_TRUE(posted.empty());
  EXPECT_FALSE(panel.closed());

  press(mid(l.no));
  release(mid(l.no));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].number("status"), 0);
}

TEST_F(Question, TheBackKeyAnswersNoOnceAndTheButtonsSayWhereTheyAre) {
  auto c = ctx();
  const auto l = layout();
  EXPECT_EQ(panel.button(c, "yes")->x, mid(l.yes).x);
  EXPECT_EQ(panel.button(c, "no")->y, mid(l.no).y);
  // A name the panel has no button for gives an empty result, which must be checked before it is
  // dereferenced.
  EXPECT_FALSE(panel.button(c, "close"));
  panel.back(c);
  panel.back(c);
  // Two back keys, one record: the first closes the question and the second posts nothing.
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].number("status"), 0);
  EXPECT_FALSE(panel.answer(c, true));  // answered already
}

TEST(QuestionLook, TheStyleGivesTheColoursSizesAndFonts) {
  FixedMetrics metrics;
  // Each colour set here is different, because the rectangles are later found by colour alone. The
  // No label keeps its default.
  QuestionStyle s;
  s.panel_colour = make_colour(1, 2, 3);
  s.panel_alpha = 0.75;
  s.corner_radius = 24;
  s.yes_colour = make_colour(200, 0, 0);
  s.no_colour = make_colour(0, 0, 200);
  s.text_colour = make_colour(9, 9, 9);
  s.text_font = 3;
  s.label_font = 4;
  s.button_radius = 12;
  s.button_height = 100;
  s.yes_label = "Oui";
  QuestionPanel panel(1, "Q?", s);
  std::function<void(AsyncKind, AsyncRecord)> post = [](AsyncKind, AsyncRecord) {};
  PanelContext ctx{view, metrics, post};
  std::vector<DrawCmd> cmds;
  panel.draw(ctx, cmds);

  // Gives the first rectangle of that colour, or null. The pointer goes into cmds, so the list
  // must not grow while it is in use.
  auto rect_of = [&](Colour c) -> const DrawCmd* {
    for (const DrawCmd& d : cmds)
      if (d.kind == DrawCmd::Kind::rect && d.colour == c) return &d;
    return nullptr;
  };
  const DrawCmd* body = rect_of(make_colour(1, 2, 3));
  ASSERT_TRUE(body);
  EXPECT_EQ(body->alpha, 0.75);
  EXPECT_EQ(body->radius, 24);
  const DrawCmd* yes = rect_of(make_colour(200, 0, 0));
  ASSERT_TRUE(yes);
  EXPECT_EQ(yes->radius, 12);
  EXPECT_EQ(yes->y2 - yes->y, 100);
  ASSERT_TRUE(rect_of(make_colour(0, 0, 200)));
  std::vector<std::string> texts;
  for (const DrawCmd& d : cmds) {
    if (d.kind != DrawCmd::Kind::text) continue;
    texts.push_back(d.lines.at(0));
    EXPECT_EQ(d.font, d.lines.at(0) == "Q?" ? 3 : 4);
    if (d.lines.at(0) == "Q?") {
      EXPECT_EQ(d.colour, make_colour(9, 9, 9));
    }
  }
  // The order counts too: question first, then Yes, then No, with "No" coming from the untouched
  // default.
  EXPECT_EQ(texts, (std::vector<std::string>{"Q?", "Oui", "No"}));
}

}  // namespace
}  // namespace heartfill
