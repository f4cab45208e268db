// The app's wiring: the rooms, the art manifest, the app state and the `state` line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/layout.hpp"
#include "app/state_json.hpp"
#include "app_world.hpp"
#include "ui/center_heart.hpp"
#include "ui/share_button.hpp"
#include "ui/text_field_her.hpp"
#include "ui/text_field_his.hpp"

namespace heartfill::testing {
namespace {

TEST(AppWiring, TheStartUpRoomFitsTheScreenAndMovesOnToTheWholeMainScreen) {
  AppWorld w{"rooms", {}, make_rooms()};
  ASSERT_EQ(w.rt.room_count(), 2);
  EXPECT_EQ(w.rt.current_room().name, "start");
  EXPECT_NE(w.rt.first_of_kind("VOKo_init"), nullptr);
  // The screen fit runs when its first five-step countdown ends, and the room changes at the
  // end of that frame.
  for (int i = 0; i < 4; ++i) w.rt.step();
  EXPECT_EQ(w.rt.current_room().name, "start");
  w.rt.step();
  EXPECT_EQ(w.rt.current_room().name, "main");
  EXPECT_TRUE(w.rt.exists<o_center_heart>());
  // The shell's background and bottom bar join the main screen; the start-up element and the
  // rate-prompt state holder come along.
  for (const char* kind : {"VOKo_menu", "VOKo_facebook", "o_twitter_button", "o_language_button",
                           "VOKo_publisher", "VOKo_rate", "VOKo_init", "VOKo_rate_init"})
    EXPECT_NE(w.rt.first_of_kind(kind), nullptr) << kind;
}

TEST(AppWiring, TheMainRoomCreatesTheFieldsBeforeTheHeartAndKeepsThemClearOfTheKeys) {
  AppWorld w{"layout"};
  w.settle();
  std::vector<std::string> kinds;
  for (Element* e : w.rt.all_elements()) kinds.emplace_back(e->kind_name());
  auto place = [&kinds](const char* kind) {
    return std::find(kinds.begin(), kinds.end(), kind) - kinds.begin();
  };
  ASSERT_LT(place("o_center_heart"), static_cast<long>(kinds.size()));
  EXPECT_LT(place("o_text_field_his"), place("o_center_heart"));
  EXPECT_LT(place("o_text_field_her"), place("o_center_heart"));
  ASSERT_LT(place("o_share_button"), static_cast<long>(kinds.size()));
  for (Element* e : w.rt.all_elements()) {
    const std::string_view kind = e->kind_name();
    if (kind != "o_text_field_his" && kind != "o_text_field_her" && kind != "o_center_heart" &&
        kind != "o_share_button")
      continue;
    const SpriteInfo* art = w.rt.sprites().get(e->sprite_index);
    ASSERT_NE(art, nullptr) << kind;
    // The whole art rectangle, at the largest scale a press gives it (the share button's
    // rotation keeps it well inside this margin).
    const double bottom = e->y + (art->height - art->yorigin) * 1.2;
    EXPECT_LT(bottom, layout::keys_top) << kind;
  }
}

TEST(AppWiring, TheAppStateHasItsTablesFilled) {
  auto state = make_app_state();
  const Globals& g = static_cast<const Globals&>(*state);
  EXPECT_TRUE(g.text.filled);
  EXPECT_EQ(g.text.entry(0, 11), "TYPE BOTH NAMES");
  EXPECT_EQ(g.arr[0], "A");
  EXPECT_EQ(g.arr[25], "Z");
}

TEST(AppWiring, ABadArtFolderIsAClearError) {
  const auto dir = app_temp_dir("no-art");
  try {
    load_sprites(dir.string());
    FAIL() << "no manifest, no sprites";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("manifest.txt"), std::string::npos) << e.what();
  }
  std::filesystem::create_directories(dir / "art");
  std::ofstream(dir / "art" / "manifest.txt") << "sprite7 300 240\n";
  EXPECT_THROW(load_sprites(dir.string()), std::runtime_error);
}

TEST(StateLine, JsonStringsEscapeQuotesBackslashesAndControlsAndKeepUtf8) {
  EXPECT_EQ(json_string("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(json_string("line\nnext\x01"), "\"line\\nnext\\u0001\"");
  EXPECT_EQ(json_string("\u00e9\u4e2d"), "\"\u00e9\u4e2d\"");
}

TEST(StateLine, DescribesTheMainScreen) {
  AppWorld w{"state"};
  w.settle();
  w.enter_names("ROMEO", "JULIET");
  w.tap(heart_middle);
  while (w.the<o_center_heart>().created == 0) w.rt.step();
  // Bounds as a screen fit on a 720 x 1280 display would leave them.
  w.g().bLeftX = 0;
  w.g().bRightX = 800;
  w.g().bUpY = -71;
  w.g().bDownY = 1351;
  const std::string line = make_script_hooks(w.rt).state();
  const std::string expected_start =
      "{\"step\":" + std::to_string(w.rt.frame()) +
      ",\"room\":\"main\",\"language\":0,\"his\":\"ROMEO\",\"her\":\"JULIET\","
      "\"heart\":{\"ready\":0,\"calculating\":0,\"created\":1,\"curr_val\":56,\"max_val\":56,"
      "\"val\":56,\"text\":\"You are well on your way to a common goal.\",\"face\":\"sprite6\"},"
      "\"keyboard\":false,\"rewarded_ready\":0,\"rewarded_displayed\":0,"
      "\"bounds\":{\"bLeftX\":0,\"bRightX\":800,\"bUpY\":-71,\"bDownY\":1351},\"rate\":null,"
      "\"question\":null,\"ads\":{\"mode\":\"none\",\"banner\":null,\"showing\":null,"
      "\"interstitial\":\"Not loaded\",\"rewarded\":\"Not loaded\",\"timer\":null},"
      "\"bar_y\":null,\"house\":null,"
      // One line of 42 characters of the headless host's 10-unit font, centred on the text
      // column, 400 below the heart (560): no bar lifts it.
      "\"verdict_box\":{\"x\":190,\"y\":960,\"width\":420,\"height\":20},"
      "\"keyboard_box\":null,\"bar_box\":null,\"dialog\":null}";
  EXPECT_EQ(line, expected_start);
}

TEST(StateLine, NullsWhatDoesNotExistAndTakesOtherLayersParts) {
  AppWorld w{"state-null", {}, make_rooms()};
  w.g().bLeftX = 12.5;
  w.host.ask_question("Rate us?");
  StateSources sources;
  sources.rate = [](Runtime&) { return std::string("{\"rate_enabled\":1,\"rate_count\":3}"); };
  const std::string line = state_json(w.rt, sources);
  EXPECT_NE(line.find("\"room\":\"start\""), std::string::npos) << line;
  EXPECT_NE(line.find("\"his\":null,\"her\":null,\"heart\":null"), std::string::npos) << line;
  EXPECT_NE(line.find("\"bLeftX\":12.5"), std::string::npos) << line;
  EXPECT_NE(line.find("\"rate\":{\"rate_enabled\":1,\"rate_count\":3}"), std::string::npos) << line;
  EXPECT_NE(line.find("\"question\":\"Rate us?\""), std::string::npos) << line;
}

}  // namespace
}  // namespace heartfill::testing
