// The script format: parsing with line numbers, and running over the headless host.
#include "platform/script.hpp"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "runtime_fixture.hpp"

namespace heartfill::testing {
namespace {

using ::testing::ElementsAre;

TEST(ScriptParse, EveryBadLineIsReportedWithItsNumber) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"wait\n", "line 1: 'wait' takes a whole number of steps: wait N"},
      {"# ok\n\nwait 2.5\n", "line 3: 'wait' takes a whole number of steps: wait N"},
      {"wait -1\n", "line 1: 'wait' takes a whole number of steps: wait N"},
      {"tap 10\n", "line 1: 'tap' takes X Y or an element kind: tap KIND"},
      {"tap 1 2 3\n", "line 1: 'tap' takes two numbers: tap X Y"},
      {"tap 1 y\n", "line 1: 'tap' takes two numbers: tap X Y"},
      {"press 1\n", "line 1: 'press' takes two numbers: press X Y"},
      {"move a b\n", "line 1: 'move' takes two numbers: move X Y"},
      {"release\n", "line 1: 'release' takes two numbers: release X Y"},
      {"type\n", "line 1: 'type' needs the text to type: type TEXT"},
      {"key\n", "line 1: 'key' takes one of back, S, R"},
      {"key space\n", "line 1: unknown key 'space' (expected back, S or R)"},
      {"answer maybe\n", "line 1: 'answer' takes yes or no"},
      {"ad open\n", "line 1: 'ad' takes close: ad close"},
      {"shot\n", "line 1: 'shot' needs a file name: shot FILE"},
      {"state now\n", "line 1: 'state' takes nothing after it"},
      {"quit 1\n", "line 1: 'quit' takes nothing after it"},
      {"wait 1\njump 3\n", "line 2: unknown command 'jump'"},
      {"wait 5#c\n", "line 1: 'wait' takes a whole number of steps: wait N"},
      {"\xEF\xBB\xBFwait 1\n\xEF\xBB\xBFwait 1\n", "line 2: unknown command '\xEF\xBB\xBFwait'"},
      {"type #\n", "line 1: 'type' needs the text to type: type TEXT"},
      {"tap 1 2 # a\ntap 1 # b\n", "line 2: 'tap' takes X Y or an element kind: tap KIND"},
  };
  for (const Case& c : cases) {
    Script s;
    auto err = parse_script(c.text, s);
    ASSERT_TRUE(err) << c.text;
    EXPECT_EQ(err->message, c.message);
  }
}

// A comment starts at a '#' that begins the line or follows a blank; the blank before it goes
// with it. `type` keeps every other blank after the one that follows the command.
TEST(ScriptParse, CommentsByteOrderMarkAndTheBlanksOfType) {
  struct Case {
    const char* text;
    ScriptLine::Op op;
    const char* argument;  // the line's text
    long long count;
  };
  const std::vector<Case> cases = {
      {"wait 5 # c\n", ScriptLine::Op::wait, "", 5},
      {"wait 5\t# c\n", ScriptLine::Op::wait, "", 5},
      {"\xEF\xBB\xBFwait 7\n", ScriptLine::Op::wait, "", 7},
      {"type A \n", ScriptLine::Op::type, "A ", 0},
      {"type    \n", ScriptLine::Op::type, "   ", 0},
      {"type  A B  \r\n", ScriptLine::Op::type, " A B  ", 0},
      {"type A # the blank before the comment is not typed\n", ScriptLine::Op::type, "A", 0},
      {"type A  # one blank typed\n", ScriptLine::Op::type, "A ", 0},
      {"shot out/a#1.png\n", ScriptLine::Op::shot, "out/a#1.png", 0},
      {"shot out/a.png # picture\n", ScriptLine::Op::shot, "out/a.png", 0},
  };
  for (const Case& c : cases) {
    Script s;
    auto err = parse_script(c.text, s);
    ASSERT_FALSE(err) << c.text << ": " << err->message;
    ASSERT_EQ(s.lines.size(), 1u) << c.text;
    EXPECT_EQ(s.lines[0].op, c.op) << c.text;
    EXPECT_EQ(s.lines[0].text, c.argument) << c.text;
    EXPECT_EQ(s.lines[0].count, c.count) << c.text;
  }
}

// With a type check, text that cannot be typed stops the script when it is parsed.
TEST(ScriptParse, TypeIsCheckedWhenTheScriptIsParsed) {
  const TypeCheck only_capitals = [](const std::string& text) -> std::optional<std::string> {
    for (char c : text)
      if (c != ' ' && (c < 'A' || c > 'Z')) return std::string("no key for '") + c + "'";
    return std::nullopt;
  };
  Script s;
  ASSERT_FALSE(parse_script("type AB \n", s, only_capitals));
  auto err = parse_script("wait 1\ntype ROMEO\ntype abc\n", s, only_capitals);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->message, "line 3: no key for 'a'");
  // Without one, only the run can refuse it.
  EXPECT_FALSE(parse_script("type abc\n", s));
}

TEST(ScriptParse, GoodLinesKeepTheirArguments) {
  Script s;
  ASSERT_FALSE(
      parse_script("# comment\n  wait 3\ntap o_center_heart\ntap 10.5 -2\n"
                   "type ROMEO AND JULIET\nkey back\nkey S\nanswer no\n"
                   "shot out/a b.png\nstate\nquit\n",
                   s));
  ASSERT_EQ(s.lines.size(), 10u);
  EXPECT_EQ(s.lines[0].line, 2);
  EXPECT_EQ(s.lines[0].count, 3);
  EXPECT_EQ(s.lines[1].text, "o_center_heart");
  EXPECT_EQ(s.lines[2].x, 10.5);
  EXPECT_EQ(s.lines[2].y, -2);
  EXPECT_EQ(s.lines[3].text, "ROMEO AND JULIET");
  EXPECT_EQ(s.lines[4].key, key_back);
  EXPECT_EQ(s.lines[5].key, key_s);
  EXPECT_FALSE(s.lines[6].yes);
  EXPECT_EQ(s.lines[7].text, "out/a b.png");
}

struct ScriptWorld : World {
  ScriptWorld() : World("script") {}
  int run(const std::string& text, ScriptHooks hooks = {}) {
    Script s;
    auto err = parse_script(text, s);
    EXPECT_FALSE(err) << (err ? err->message : "");
    ScriptRunner runner(rt, std::move(hooks), out, err_out);
    return runner.run(s);
  }
  std::ostringstream out, err_out;
};

TEST(ScriptRun, TapsPressAndReleaseOneStepApartThroughTheViewMapping) {
  ScriptWorld w;
  w.host.window = {400, 640};  // half size: layout points become half as far in the window
  w.add("target", 100, 100, 0, "square");
  EXPECT_EQ(w.run("tap 150 150\nwait 2\ntap recorder\n"), 0);
  Journal taps;
  for (const auto& j : w.journal)
    if (j.find("pressed") != std::string::npos || j.find(":released") != std::string::npos)
      taps.push_back(j);
  EXPECT_THAT(
      taps, ElementsAre("target:pressed", "target:released", "target:pressed", "target:released"));
  EXPECT_EQ(w.rt.frame(), 6u);
}

TEST(ScriptRun, KeysStateAndQuit) {
  ScriptWorld w;
  w.add("k");
  ScriptHooks hooks;
  hooks.state = [&] { return "{\"step\":" + std::to_string(w.rt.frame()) + "}"; };
  EXPECT_EQ(w.run("key back\nstate\nquit\nwait 100\n", hooks), 0);
  EXPECT_EQ(w.out.str(), "{\"step\":1}\n");
  EXPECT_EQ(w.rt.frame(), 1u);
  EXPECT_NE(std::find(w.journal.begin(), w.journal.end(), "k:key8"), w.journal.end());
}

TEST(ScriptRun, RunTimeFailuresNameTheirLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"wait 1\ntap o_missing\n", "line 2: no element of kind o_missing to tap\n"},
      {"answer yes\n", "line 1: no question is open to answer\n"},
      {"ad close\n", "line 1: no advert is shown to close\n"},
      {"type ABC\n", "line 1: this app cannot type\n"},
      {"shot x.png\n", "line 1: could not write the picture x.png\n"},
  };
  for (const Case& c : cases) {
    ScriptWorld w;
    EXPECT_EQ(w.run(c.text), 1) << c.text;
    EXPECT_EQ(w.err_out.str(), c.error);
  }
}

// A picture is written after its `shot` line has run (a host writes it off the frame loop): the
// later lines run, and the run then waits for its pictures; one that could not be written fails
// the run, naming the (last) line that took that file, and one taken by the app (the S key)
// fails it too.
TEST(ScriptRun, APictureThatCannotBeWrittenFailsTheRunAtItsEnd) {
  struct Case {
    const char* name;
    std::set<std::string> unwritable;
    int status;
    const char* error;
  };
  const Case cases[] = {
      {"all written", {}, 0, ""},
      {"one by a shot",
       {"b.png"},
       1,
       "line 2: could not write the picture b.png: the test made it unwritable\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptWorld w;
    w.host.takes_pictures = true;
    w.host.unwritable_pictures = c.unwritable;
    ScriptHooks hooks;
    hooks.state = [&] { return std::to_string(w.host.saved_pngs.size()); };
    EXPECT_EQ(w.run("shot a.png\nshot b.png\nwait 2\nshot a.png\nstate\n", hooks), c.status);
    EXPECT_EQ(w.out.str(), "3\n");  // every line ran
    EXPECT_EQ(w.err_out.str(), c.error);
  }
  ScriptWorld app;
  app.host.takes_pictures = true;
  app.host.unwritable_pictures = {"by-the-app.png"};
  ASSERT_TRUE(app.host.save_png("by-the-app.png"));
  EXPECT_EQ(app.run("wait 1\n"), 1);
  EXPECT_EQ(app.err_out.str(),
            "could not write the picture by-the-app.png: the test made it unwritable\n");
}

// --frames bounds a scripted run: a wait longer than the steps left ends the run at the bound
// at once, and the run fails, naming the line.
TEST(ScriptRun, TheStepBoundEndsALongWait) {
  ScriptWorld w;
  Script s;
  ASSERT_FALSE(parse_script("wait 3\nwait 1000000000\nstate\n", s));
  ScriptRunner runner(w.rt, {}, w.out, w.err_out);
  runner.max_steps = 10;
  EXPECT_EQ(runner.run(s), 1);
  EXPECT_EQ(w.rt.frame(), 10u);
  EXPECT_EQ(w.err_out.str(),
            "line 2: the run reached its bound of 10 steps before the script ended\n");
  EXPECT_EQ(w.out.str(), "");

  // A script that ends within the bound, even exactly at it, succeeds.
  ScriptWorld exact;
  ASSERT_FALSE(parse_script("wait 4\ntap 1 1\n", s));
  ScriptRunner fits(exact.rt, {}, exact.out, exact.err_out);
  fits.max_steps = 6;
  EXPECT_EQ(fits.run(s), 0) << exact.err_out.str();
}

// A state line that cannot be written fails the run.
TEST(ScriptRun, AStateLineThatCannotBeWrittenFails) {
  ScriptWorld w;
  w.out.setstate(std::ios::badbit);
  EXPECT_EQ(w.run("wait 1\nstate\nwait 5\n"), 1);
  EXPECT_EQ(w.err_out.str(), "line 2: cannot write the state line\n");
  EXPECT_EQ(w.rt.frame(), 1u);
}

class Listener : public Element {
 public:
  HF_KIND(listener, Element)
  double id = -1, status = -1;
  void on_async(AsyncKind k, const AsyncRecord& r) override {
    if (k == AsyncKind::dialog) {
      id = r.number("id");
      status = r.number("status");
    }
  }
};

TEST(ScriptRun, AnswerGoesToTheOpenQuestion) {
  ScriptWorld w;
  const int id = w.host.ask_question("Rate?");
  auto& l = w.rt.create<Listener>(0, 0, 0);
  EXPECT_EQ(w.run("answer yes\n"), 0);
  EXPECT_EQ(l.id, id);
  EXPECT_EQ(l.status, 1);
  EXPECT_FALSE(w.host.panels().question_text());
}

TEST(ScriptRun, TypeTapsThePointsTheAppGives) {
  ScriptWorld w;
  w.add("key", 0, 0, 0, "square");
  ScriptHooks hooks;
  hooks.type_points =
      [](const std::string& text,
         std::string& why) -> std::optional<std::vector<std::pair<double, double>>> {
    if (text.find('!') != std::string::npos) {
      why = "no key for '!'";
      return std::nullopt;
    }
    return std::vector<std::pair<double, double>>(text.size(), {50, 50});
  };
  EXPECT_EQ(w.run("type AB\n", hooks), 0);
  EXPECT_EQ(std::count(w.journal.begin(), w.journal.end(), "key:released"), 2);
  ScriptWorld bad;
  EXPECT_EQ(bad.run("type A!\n", hooks), 1);
  EXPECT_EQ(bad.err_out.str(), "line 1: no key for '!'\n");
}

// A frame loop that is not ours (the browser's) advances the script once a frame: each call
// makes at most one step, and the steps, input and output are those of a run in one call.
TEST(ScriptRun, AdvancingOneStepAtATimeMatchesARunInOneCall) {
  const std::string text =
      "tap 150 150\nwait 3\nstate\nkey back\ntap recorder\nstate\nwait 0\nstate\n";
  ScriptHooks hooks;
  ScriptWorld whole, stepped;
  for (ScriptWorld* w : {&whole, &stepped}) {
    w->host.window = {400, 640};
    w->add("target", 100, 100, 0, "square");
  }
  hooks.state = [&] { return "{\"step\":" + std::to_string(whole.rt.frame()) + "}"; };
  EXPECT_EQ(whole.run(text, hooks), 0);

  Script s;
  ASSERT_FALSE(parse_script(text, s));
  ScriptHooks stepped_hooks;
  stepped_hooks.state = [&] { return "{\"step\":" + std::to_string(stepped.rt.frame()) + "}"; };
  ScriptRunner runner(stepped.rt, stepped_hooks, stepped.out, stepped.err_out);
  runner.begin(s);
  std::optional<int> status;
  int calls = 0;
  while (!status && calls < 100) {
    const auto before = stepped.rt.frame();
    status = runner.advance();
    EXPECT_LE(stepped.rt.frame() - before, 1u) << "call " << calls;
    ++calls;
  }
  EXPECT_EQ(status, 0);
  // 2 + 3 + 1 + 2 steps, and one last call that finds the script's end.
  EXPECT_EQ(calls, 9);
  EXPECT_EQ(stepped.out.str(), "{\"step\":5}\n{\"step\":8}\n{\"step\":8}\n");
  EXPECT_EQ(stepped.out.str(), whole.out.str());
  EXPECT_EQ(stepped.journal, whole.journal);
  EXPECT_EQ(runner.advance(), 0);
  EXPECT_EQ(stepped.rt.frame(), 8u);

  // A line that fails at run time ends the script with status 1 at that call.
  ScriptWorld failing;
  ASSERT_FALSE(parse_script("wait 1\ntap o_missing\nwait 5\n", s));
  ScriptRunner bad(failing.rt, {}, failing.out, failing.err_out);
  bad.begin(s);
  EXPECT_EQ(bad.advance(), std::nullopt);
  EXPECT_EQ(bad.advance(), 1);
  EXPECT_EQ(failing.rt.frame(), 1u);
  EXPECT_EQ(failing.err_out.str(), "line 2: no element of kind o_missing to tap\n");
}

// Where the host writes pictures on the frame loop, the calls after the script's last line give
// no status, and make no step, until the host has written them; a picture that could not be
// written is then reported once, as with a host that waits for them at once.
TEST(ScriptRun, AdvancingWaitsForThePicturesAFrameAtATime) {
  Script s;
  ASSERT_FALSE(parse_script("wait 1\nshot a.png\nshot b.png\nwait 1\n", s));
  const auto advance_to_end = [&](int picture_frames, std::set<std::string> unwritable) {
    ScriptWorld w;
    w.host.takes_pictures = true;
    w.host.picture_frames = picture_frames;
    w.host.unwritable_pictures = std::move(unwritable);
    ScriptRunner runner(w.rt, {}, w.out, w.err_out);
    runner.begin(s);
    EXPECT_EQ(runner.advance(), std::nullopt);
    EXPECT_EQ(runner.advance(), std::nullopt);
    EXPECT_EQ(w.rt.frame(), 2u);
    int waited = 0;
    std::optional<int> status;
    for (; !(status = runner.advance()) && waited < 100; ++waited)
      EXPECT_TRUE(w.err_out.str().empty());
    EXPECT_EQ(waited, picture_frames);
    EXPECT_EQ(w.rt.frame(), 2u);
    EXPECT_EQ(runner.advance(), status);
    return std::make_pair(status, w.err_out.str());
  };
  EXPECT_EQ(advance_to_end(0, {}), std::make_pair(std::optional<int>(0), std::string()));
  EXPECT_EQ(advance_to_end(3, {}), std::make_pair(std::optional<int>(0), std::string()));
  EXPECT_EQ(advance_to_end(2, {"b.png"}),
            std::make_pair(std::optional<int>(1),
                           std::string("line 3: could not write the picture b.png: the test "
                                       "made it unwritable\n")));
}

}  // namespace
}  // namespace heartfill::testing

namespace heartfill::testing {
namespace {

class Collector : public Element {
 public:
  HF_KIND(collector, Element)
  std::vector<std::pair<AsyncKind, AsyncRecord>> got;
  void on_async(AsyncKind k, const AsyncRecord& r) override { got.emplace_back(k, r); }
};

TEST(HeadlessHost, ScriptedResultsAnswerTheNextRequests) {
  World w("scripted");
  auto& c = w.rt.create<Collector>(0, 0, 0);
  w.host.http_replies.push_back(AsyncRecord().set("status", 0.0).set("result", "body"));
  w.host.image_results.push_back({true, 320, 480});
  w.host.question_answers.push_back(false);
  w.rt.step();  // the host learns the runtime at its first pump
  const int http = w.host.http_post("http://127.0.0.1/promo", "slot=1");
  const SpriteId pic = w.rt.sprites().add_picture("promo");
  w.host.load_image("http://127.0.0.1/a.png", pic);
  const int question = w.host.ask_question("Rate?");
  const int unanswered = w.host.http_post("http://127.0.0.1/other", "");
  w.rt.step();
  ASSERT_EQ(c.got.size(), 3u);
  EXPECT_EQ(c.got[0].first, AsyncKind::http);
  EXPECT_EQ(c.got[0].second.number("id"), http);
  EXPECT_EQ(c.got[0].second.text("result"), "body");
  EXPECT_EQ(c.got[1].first, AsyncKind::image_loaded);
  EXPECT_EQ(c.got[1].second.number("id"), pic);
  EXPECT_TRUE(w.rt.sprites().picture_exists(pic));
  EXPECT_EQ(w.rt.sprites().get(pic)->height, 480);
  EXPECT_EQ(c.got[2].first, AsyncKind::dialog);
  EXPECT_EQ(c.got[2].second.number("id"), question);
  EXPECT_EQ(c.got[2].second.number("status"), 0);
  // A request with nothing scripted stays pending.
  EXPECT_EQ(w.host.http_calls.back().id, unanswered);
  w.rt.step();
  EXPECT_EQ(c.got.size(), 3u);
}

}  // namespace
}  // namespace heartfill::testing
