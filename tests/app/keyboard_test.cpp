// The on-screen keyboard: its 29 keys, what each key types, the held look and its preview,
// sliding between keys, and the keys' removal with their keyboard.
#include "ui/keyboard.hpp"

#include <gtest/gtest.h>

#include <set>

#include "app_world.hpp"
#include "shell_fixture.hpp"
#include "ui/back.hpp"
#include "ui/k_button.hpp"
#include "ui/letter.hpp"
#include "ui/ok.hpp"
#include "ui/space.hpp"
#include "ui/text_field_her.hpp"
#include "ui/text_field_his.hpp"
#include "ui/ui_layout.hpp"

namespace heartfill::testing {
namespace {

class Keyboard : public ::testing::Test {
 protected:
  AppWorld w{"keyboard"};
  void SetUp() override {
    w.settle();
    w.tap(his_field);
  }
  std::string& typed() { return w.the<o_text_field_his>().myTXT; }
  // The middle of the letter key at its place in the key table.
  static Point middle(const ui::KeySpot& spot) { return {spot.x + 30, spot.y + 40}; }
};

TEST_F(Keyboard, Has29KeysAtTheirDepthsOverTheDimmedPanel) {
  EXPECT_EQ(w.rt.count<o_keyboard>(), 1);
  EXPECT_EQ(w.rt.count<o_k_button>(), 29);
  EXPECT_EQ(w.rt.count<o_letter>(), 26);
  EXPECT_EQ(w.rt.count<o_back>(), 1);
  EXPECT_EQ(w.rt.count<o_space>(), 1);
  EXPECT_EQ(w.rt.count<o_ok>(), 1);
  EXPECT_EQ(w.the<o_keyboard>().depth, -100);
  w.rt.each<o_k_button>([this](o_k_button& key) {
    EXPECT_EQ(key.depth, -200);
    EXPECT_EQ(key.parent.get(), &w.the<o_keyboard>());
  });
  std::vector<DrawCmd> panel = w.sprites_named("VOKs_white_block");
  ASSERT_EQ(panel.size(), 1u);
  EXPECT_EQ(panel[0].colour, c_black);
  EXPECT_DOUBLE_EQ(panel[0].alpha, 0.5);
}

// The field being typed in stands over the dimmed panel, undimmed, with a caret at the end of
// its text; the other field stays under the panel. The caret blinks 30 steps on, 30 off, and
// every key typed shows it again for 30 steps.
TEST_F(Keyboard, TheFieldBeingTypedInShowsOverThePanelWithABlinkingCaret) {
  const SpriteId block = w.rt.sprite("VOKs_white_block");
  const SpriteId field_art = w.rt.sprite("s_text_field");
  // Where the panel, each field's art and the caret come in the frame's drawing order.
  struct Order {
    int panel = -1, his_over = -1, her_over = -1, caret = -1;
    double caret_x = 0;
  };
  const auto order = [&] {
    Order o;
    const std::vector<DrawCmd>& cmds = w.host.last_frame().commands;
    for (int i = 0; i < static_cast<int>(cmds.size()); ++i) {
      const DrawCmd& c = cmds[static_cast<std::size_t>(i)];
      if (c.kind == DrawCmd::Kind::sprite && c.sprite == block) o.panel = i;
      if (o.panel < 0) continue;
      if (c.kind == DrawCmd::Kind::sprite && c.sprite == field_art)
        (c.y == 190 ? o.his_over : o.her_over) = i;
      if (c.kind == DrawCmd::Kind::rect && c.colour == ui::colour_text) {
        o.caret = i;
        o.caret_x = c.x;
      }
    }
    return o;
  };
  Order o = order();
  ASSERT_GE(o.panel, 0);
  EXPECT_GT(o.his_over, o.panel) << "his field, being typed in, is drawn over the panel";
  EXPECT_EQ(o.her_over, -1) << "her field stays under the panel";
  EXPECT_GT(o.caret, o.his_over);
  EXPECT_DOUBLE_EQ(o.caret_x, 400 + ui::caret_gap) << "nothing typed: the caret at the middle";
  // Opened in the tap's release step: shown for that step and 29 more, then hidden for 30.
  std::vector<bool> shown;
  for (int i = 0; i < 90; ++i) {
    w.rt.step();
    shown.push_back(order().caret >= 0);
  }
  for (int i = 0; i < 90; ++i)
    EXPECT_EQ(shown[static_cast<std::size_t>(i)], (i + 1) / 30 % 2 == 0) << "step " << i + 1;
  ASSERT_LT(order().caret, 0) << "hidden in the 90th step";
  w.type("AB");
  o = order();
  ASSERT_GE(o.caret, 0) << "a key typed shows the caret";
  const double text_w = w.host.metrics().text_width(w.the<o_text_field_his>().text_font(), "AB");
  EXPECT_DOUBLE_EQ(o.caret_x, 400 + text_w / 2 + ui::caret_gap) << "at the end of the text";
}

struct ShapeCase {
  const char* name;
  double display_w, display_h;
  double left, right, up, down;  // the visible bounds of that shape, worked by hand
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
  *os << c.name;
}

class DimPanel : public ::testing::TestWithParam<ShapeCase> {};

// The dimmed panel covers exactly what the screen shows of the layout, on every shape.
TEST_P(DimPanel, CoversTheVisibleBounds) {
  const ShapeCase& c = GetParam();
  AppRun run(shell_temp_dir("dim"), [&](HeadlessHost& h) {
    h.display = {c.display_w, c.display_h};
    h.window = {c.display_w, c.display_h};
  });
  ASSERT_TRUE(run.reach_main());
  run.steps(40);
  run.tap(his_field.x, his_field.y);
  ASSERT_TRUE(run.rt->exists<o_keyboard>());
  std::vector<DrawCmd> panel;
  for (const DrawCmd& cmd : run.host.last_frame().commands)
    if (cmd.kind == DrawCmd::Kind::sprite && cmd.sprite == run.rt->sprite("VOKs_white_block"))
      panel.push_back(cmd);
  ASSERT_EQ(panel.size(), 1u);
  EXPECT_NEAR(panel[0].x, c.left, 1e-9);
  EXPECT_NEAR(panel[0].y, c.up, 1e-9);
  EXPECT_NEAR(panel[0].x + 100 * panel[0].xs, c.right, 1e-9);
  EXPECT_NEAR(panel[0].y + 100 * panel[0].ys, c.down, 1e-9);
  EXPECT_EQ(panel[0].angle, 0);
  EXPECT_EQ(panel[0].colour, c_black);
  EXPECT_DOUBLE_EQ(panel[0].alpha, 0.5);
  EXPECT_EQ(run.rt->first<o_keyboard>()->depth, -100);
}

INSTANTIATE_TEST_SUITE_P(
    Keyboard, DimPanel,
    ::testing::Values(ShapeCase{"Phone16by9", 1080, 1920, 0, 800, -71, 1351},
                      // 21:9 phones: 800 x 1867 and 800 x 1869 views, halves rounded away
                      // from zero.
                      ShapeCase{"Tall1080x2520", 1080, 2520, 0, 800, -294, 1573},
                      ShapeCase{"Tall1644x3840", 1644, 3840, 0, 800, -295, 1574},
                      ShapeCase{"Landscape1366x768", 1366, 768, -738, -738 + 1280.0 * 1366 / 768, 0,
                                1280},
                      ShapeCase{"Small480x800", 480, 800, 0, 800, -27, 1306}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// The keys against the layout as it is meant, written here rather than read from the key table:
// three rows of letter keys 78 apart from their first key's x (rows 95 apart from y 740), the
// backspace at the end of the third row, the space and OK keys on the fourth. A letter key's
// art is 48 x 80 and lies 3 units right of its place; backspace 84, space 240, OK 200 wide.
struct KeyPlace {
  std::string label;  // the letter, or "back", "space", "ok"
  double x, y;        // the key's place (its art's anchor)
  Rect hit;           // where a tap reaches it
};

std::vector<KeyPlace> keys_as_laid_out() {
  const struct {
    const char* letters;
    double first_x, y;
  } rows[] = {{"QWERTYUIOP", 18, 740}, {"ASDFGHJKL", 48, 835}, {"ZXCVBNM", 126, 930}};
  std::vector<KeyPlace> keys;
  for (const auto& row : rows)
    for (int i = 0; row.letters[i]; ++i) {
      const double x = row.first_x + 78 * i;
      keys.push_back({std::string(1, row.letters[i]), x, row.y, Rect{x + 3, row.y, 48, 80}});
    }
  keys.push_back({"back", 672, 930, Rect{672, 930, 84, 80}});
  keys.push_back({"space", 128, 1025, Rect{128, 1025, 240, 80}});
  keys.push_back({"ok", 424, 1025, Rect{424, 1025, 200, 80}});
  return keys;
}

std::string label_of(const o_k_button& key) {
  if (auto* letter = dynamic_cast<const o_letter*>(&key))
    return std::string(1, static_cast<char>('A' + static_cast<int>(letter->image_index)));
  if (dynamic_cast<const o_back*>(&key)) return "back";
  if (dynamic_cast<const o_space*>(&key)) return "space";
  if (dynamic_cast<const o_ok*>(&key)) return "ok";
  return "?";
}

TEST_F(Keyboard, The29KeysStandWhereTheLayoutPutsThemWithTheirLabels) {
  const std::vector<KeyPlace> expected = keys_as_laid_out();
  ASSERT_EQ(expected.size(), 29u);
  std::vector<o_k_button*> keys;
  w.rt.each<o_k_button>([&](o_k_button& k) { keys.push_back(&k); });
  ASSERT_EQ(keys.size(), expected.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const KeyPlace& want = expected[i];  // created row by row, left to right
    const o_k_button& key = *keys[i];
    EXPECT_EQ(label_of(key), want.label) << "key " << i;
    EXPECT_EQ(key.x, want.x) << want.label;
    EXPECT_EQ(key.y, want.y) << want.label;
    const Rect& r = want.hit;
    // Inside at both corners, outside just beyond them.
    EXPECT_TRUE(w.rt.hit(key, r.x + 0.5, r.y + 0.5)) << want.label;
    EXPECT_TRUE(w.rt.hit(key, r.x + r.w - 0.5, r.y + r.h - 0.5)) << want.label;
    EXPECT_FALSE(w.rt.hit(key, r.x - 0.5, r.y + r.h / 2)) << want.label;
    EXPECT_FALSE(w.rt.hit(key, r.x + r.w + 0.5, r.y + r.h / 2)) << want.label;
    EXPECT_FALSE(w.rt.hit(key, r.x + r.w / 2, r.y + r.h + 0.5)) << want.label;
  }
}

// Every letter key, tapped where the layout puts it, types the letter its face shows.
TEST_F(Keyboard, EveryLetterKeyTypesItsLetterWhereTheLayoutPutsIt) {
  for (const KeyPlace& key : keys_as_laid_out()) {
    if (key.label.size() != 1) continue;
    typed().clear();
    w.tap({key.hit.x + key.hit.w / 2, key.hit.y + key.hit.h / 2});
    EXPECT_EQ(typed(), key.label);
  }
}

// A character of more than one byte goes with one backspace, all its bytes together. The keys
// type A to Z only, so the test puts such characters in the field itself.
TEST_F(Keyboard, BackspaceTakesAMultiByteCharacterWhole) {
  typed() = "A\xC3\x9C";  // "AÜ"
  w.tap(back_key);
  EXPECT_EQ(typed(), "A");
  typed() = "\xE0\xA4\xB9\xF0\x9F\x92\x98";  // Devanagari HA, then a four-byte heart
  w.tap(back_key);
  EXPECT_EQ(typed(), "\xE0\xA4\xB9");
  w.tap(back_key);
  EXPECT_EQ(typed(), "");
}

// Every letter key, tapped where the table puts it, types the letter its face shows.
TEST_F(Keyboard, EveryLetterKeyTypesTheLetterOfItsFace) {
  std::set<char> typed_letters;
  for (const ui::KeySpot& spot : ui::key_table) {
    if (spot.kind != ui::KeyKind::letter) continue;
    const o_letter* key = nullptr;
    w.rt.each<o_letter>([&](o_letter& k) {
      if (k.x == spot.x && k.y == spot.y) key = &k;
    });
    ASSERT_NE(key, nullptr) << spot.letter;
    EXPECT_EQ(key->sprite_index, w.rt.sprite("s_alphabet"));
    EXPECT_EQ(key->image_speed, 0);
    const char face = static_cast<char>('A' + static_cast<int>(key->image_index));
    EXPECT_EQ(face, spot.letter);
    typed().clear();
    w.tap(middle(spot));
    EXPECT_EQ(typed(), std::string(1, face)) << "key " << spot.letter;
    typed_letters.insert(typed().empty() ? '?' : typed()[0]);
  }
  EXPECT_EQ(typed_letters.size(), 26u);
  EXPECT_EQ(w.g().arr[25], "Z");
}

TEST_F(Keyboard, SpaceAndBackspaceEditTheText) {
  w.type("AB");
  w.tap(space_key);
  EXPECT_EQ(typed(), "AB ");
  w.tap(back_key);
  w.tap(back_key);
  EXPECT_EQ(typed(), "A");
}

TEST_F(Keyboard, BackspaceOnAnEmptyFieldDoesNothing) {
  ASSERT_EQ(typed(), "");
  w.tap(back_key);
  EXPECT_EQ(typed(), "");
  EXPECT_TRUE(w.rt.exists<o_keyboard>());
  EXPECT_EQ(w.rt.count<o_k_button>(), 29);
}

TEST_F(Keyboard, AHeldKeyTurnsGreyAndShowsItsPreviewAboveTheFinger) {
  const Point q{48, 780};
  w.press(q);
  const o_letter& key = *w.rt.first<o_letter>();  // Q comes first
  ASSERT_EQ(key.x, 18);
  EXPECT_EQ(key.pressed, 1);
  EXPECT_EQ(key.image_blend, c_gray);
  std::vector<DrawCmd> faces = w.sprites_named("s_alphabet");
  ASSERT_EQ(faces.size(), 27u) << "26 faces and the preview";
  const DrawCmd& preview = faces.back();  // drawn in the draw-end phase, after everything
  EXPECT_EQ(preview.frame, 'Q' - 'A');
  EXPECT_DOUBLE_EQ(preview.x, 18 - 24);  // the letter art is 48 wide
  EXPECT_DOUBLE_EQ(preview.y, 740 - 170);
  EXPECT_DOUBLE_EQ(preview.xs, 2);
  EXPECT_DOUBLE_EQ(preview.ys, 2);
  EXPECT_EQ(preview.colour, c_white);
  EXPECT_EQ(typed(), "") << "a press types nothing";
  w.release(q);
  EXPECT_EQ(typed(), "Q");
  EXPECT_EQ(key.pressed, 0);
  EXPECT_EQ(key.image_blend, c_white);
  EXPECT_EQ(w.sprites_named("s_alphabet").size(), 26u);
}

// Every key's preview, held in turn, lies inside the layout's width and over its own key.
TEST_F(Keyboard, EveryPreviewStaysInsideTheLayout) {
  std::vector<Ref<o_k_button>> keys;
  w.rt.each<o_k_button>([&](o_k_button& key) { keys.push_back(w.rt.ref(key)); });
  ASSERT_EQ(keys.size(), 29u);
  for (const Ref<o_k_button>& ref : keys) {
    o_k_button& key = *ref.get();
    const SpriteInfo& art = *w.rt.sprites().get(key.sprite_index);
    const double key_left = key.x - art.xorigin;
    const Point middle{key_left + art.width / 2, key.y - art.yorigin + art.height / 2};
    w.press(middle);
    ASSERT_EQ(key.pressed, 1) << key.x << "," << key.y;
    const std::vector<DrawCmd>& cmds = w.host.last_frame().commands;
    ASSERT_FALSE(cmds.empty());
    const DrawCmd& preview = cmds.back();  // the draw-end phase comes last
    ASSERT_EQ(preview.sprite, key.sprite_index);
    ASSERT_EQ(preview.xs, 2);
    const double left = preview.x - art.xorigin * preview.xs;
    const double right = left + art.width * preview.xs;
    EXPECT_GE(left, 0) << key.x << "," << key.y;
    EXPECT_LE(right, 800) << key.x << "," << key.y;
    EXPECT_NEAR((left + right) / 2, key_left + art.width / 2, 3) << key.x << "," << key.y;
    w.release(nowhere);
  }
}

TEST_F(Keyboard, SlidingOntoAnotherKeyTypesTheSecond) {
  const Point q{48, 780}, w_key{126, 780};
  w.press(q);
  w.move(w_key);
  w.release(w_key);
  EXPECT_EQ(typed(), "W");
  w.rt.each<o_k_button>([](o_k_button& key) {
    EXPECT_EQ(key.pressed, 0);
    EXPECT_EQ(key.image_blend, c_white);
  });
  EXPECT_EQ(w.sprites_named("s_alphabet").size(), 26u) << "no preview left";
}

TEST_F(Keyboard, ReleasingOffEveryKeyTypesNothing) {
  const Point q{48, 780};
  w.press(q);
  w.move(nowhere);
  w.release(nowhere);
  EXPECT_EQ(typed(), "");
  EXPECT_TRUE(w.rt.exists<o_keyboard>());
  EXPECT_EQ(w.rt.first<o_letter>()->image_blend, c_white);
  EXPECT_EQ(w.rt.first<o_letter>()->pressed, 0);
}

TEST_F(Keyboard, PressingAnotherKeyLetsTheFirstGo) {
  w.press({48, 780});
  w.press({126, 780});  // a second press with no release between
  int held = 0;
  w.rt.each<o_k_button>([&held](o_k_button& key) { held += key.pressed == 1 ? 1 : 0; });
  EXPECT_EQ(held, 1);
  EXPECT_EQ(w.rt.first<o_letter>()->pressed, 0) << "Q was let go";
}

TEST_F(Keyboard, OkClosesTheKeyboardAndEveryKey) {
  w.tap(ok_key);
  EXPECT_FALSE(w.rt.exists<o_keyboard>());
  EXPECT_EQ(w.rt.count<o_k_button>(), 0);
}

TEST_F(Keyboard, KeysGoWithinOneStepOfTheirKeyboard) {
  w.rt.destroy(w.the<o_keyboard>());
  EXPECT_EQ(w.rt.count<o_k_button>(), 29);
  w.rt.step();
  EXPECT_EQ(w.rt.count<o_k_button>(), 0);
}

TEST_F(Keyboard, LooksTheSameWhicheverFieldOpensIt) {
  auto positions = [this] {
    std::vector<std::pair<double, double>> out;
    w.rt.each<o_k_button>([&out](o_k_button& k) { out.emplace_back(k.x, k.y); });
    return out;
  };
  const auto for_his = positions();
  w.tap(her_field);
  EXPECT_EQ(positions(), for_his);
  w.type("JULIET");
  EXPECT_EQ(w.the<o_text_field_her>().myTXT, "JULIET");
  EXPECT_EQ(typed(), "");
}

TEST_F(Keyboard, TypeNeedsAnOpenKeyboardAndKnownCharacters) {
  ScriptHooks hooks = make_script_hooks(w.rt);
  std::string why;
  auto points = hooks.type_points("A B", why);
  ASSERT_TRUE(points) << why;
  ASSERT_EQ(points->size(), 3u);
  // A's art spans 51 to 99 (at 48, shifted 3); the space key's 128 to 368.
  EXPECT_EQ((*points)[0], std::make_pair(75.0, 875.0));
  EXPECT_EQ((*points)[1], std::make_pair(248.0, 1065.0));
  EXPECT_FALSE(hooks.type_points("Ab", why));
  EXPECT_NE(why.find("character 2 (\"b\")"), std::string::npos) << why;
  EXPECT_FALSE(hooks.type_points("\u00c9A\u00c9", why));
  EXPECT_NE(why.find("character 1 (\"\u00c9\")"), std::string::npos) << why;
  w.tap(ok_key);
  EXPECT_FALSE(hooks.type_points("A", why));
  EXPECT_NE(why.find("no keyboard is open"), std::string::npos) << why;
}

}  // namespace
}  // namespace heartfill::testing
