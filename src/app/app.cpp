#include "app/app.hpp"

#include <functional>
#include <stdexcept>

#include "ads/ads_gate.hpp"
#include "ads/house_app.hpp"
#include "app/layout.hpp"
#include "app/main_room.hpp"
#include "app/state_json.hpp"
#include "core/language_table.hpp"
#include "core/utf8.hpp"
#include "platform/debug.hpp"
#include "platform/sprites.hpp"
#include "shell/shell_rooms.hpp"
#include "shell/shell_state.hpp"
#include "state/globals.hpp"
#include "ui/keyboard.hpp"

namespace heartfill {

namespace {

// Both rooms show the whole layout on a surface of its size, until the screen fit takes over.
View fixed_fit() {
  View v;
  v.enabled = true;
  v.has_rect = true;
  v.rect = Rect{0, 0, layout::width, layout::height};
  v.port = Port{Rect{0, 0, layout::width, layout::height}, true};
  return v;
}

// The main room: the shell's background and bottom bar, then the main screen's own elements
// (the fields before the heart, so their step runs first). `main_room_only` leaves the shell
// out, for tests of the main screen alone.
RoomDef main_room(bool with_shell) {
  std::vector<Spawn> spawns;
  if (with_shell) spawns = shell_main_room_spawns();
  for (Spawn& s : main_room_spawns()) spawns.push_back(std::move(s));
  // The house advert fetches its promotion as the main screen opens.
  if (with_shell)
    spawns.push_back(spawn<o_HOUSE_APP>(layout::house_x, layout::house_y, house::depth));
  spawns.push_back(settings_icon_spawn());
  return RoomDef{"main", layout::width, layout::height, std::move(spawns), fixed_fit()};
}

// The key of one character: a capital's letter key or the space key; nullptr for any other.
const ui::KeySpot* key_of(char c) {
  for (const ui::KeySpot& spot : ui::key_table) {
    if ((spot.kind == ui::KeyKind::letter && spot.letter == c) ||
        (spot.kind == ui::KeyKind::space && c == ' ')) {
      return &spot;
    }
  }
  return nullptr;
}

// The middle of a key, from the key table, the keys' art and the open keyboard's lift.
std::optional<std::pair<double, double>> key_middle(const SpriteTable& sprites,
                                                    const ui::KeySpot& spot, double lift) {
  const SpriteInfo* art =
      sprites.get(sprites.find(spot.kind == ui::KeyKind::letter ? "s_alphabet" : "s_space"));
  if (!art) return std::nullopt;
  return std::make_pair(spot.x - art->xorigin + art->width / 2,
                        spot.y - lift - art->yorigin + art->height / 2);
}

// Calls `each` with the key of every character of `text`, in order; stops at the first
// character with no key and says which, in characters counted from 1.
std::optional<std::string> for_each_key(const std::string& text,
                                        const std::function<void(const ui::KeySpot&)>& each) {
  std::size_t place = 0;
  for (std::size_t i = 0; i < text.size(); ++place) {
    const std::size_t end = core::next_boundary(text, i);  // one code point
    const ui::KeySpot* spot = end == i + 1 ? key_of(text[i]) : nullptr;
    if (!spot) {
      return "'type' can only type the capitals A to Z and the blank: character " +
             std::to_string(place + 1) + " (\"" + escape_control(text.substr(i, end - i)) +
             "\") has no key";
    }
    if (each) each(*spot);
    i = end;
  }
  return std::nullopt;
}

}  // namespace

StartupAds startup_ads() {
  return StartupAds{ads_gate::timer, GMA_init, GMA_alarm, GMA_social};
}

std::vector<RoomDef> make_rooms(const AppOptions& options) {
  std::vector<RoomDef> rooms;
  if (!options.main_room_only) rooms.push_back(make_startup_room(startup_ads()));
  rooms.push_back(main_room(!options.main_room_only));
  return rooms;
}

std::unique_ptr<AppState> make_app_state() {
  auto g = std::make_unique<Globals>();
  core::scr_translation_table(g->text);
  for (int i = 0; i < 26; ++i) g->arr[i] = std::string(1, static_cast<char>('A' + i));
  return g;
}

SpriteTable load_sprites(const std::string& assets_dir) {
  SpriteTable sprites;
  const std::string path = assets_dir + "/art/manifest.txt";
  if (auto error = sprites.load_manifest(path)) {
    throw std::runtime_error("cannot load the art manifest " + path + ": " + *error);
  }
  return sprites;
}

TypeCheck script_type_check() {
  return [](const std::string& text) { return for_each_key(text, {}); };
}

ScriptHooks make_script_hooks(Runtime& rt) {
  ScriptHooks hooks;
  hooks.type_points =
      [&rt](const std::string& text,
            std::string& why) -> std::optional<std::vector<std::pair<double, double>>> {
    if (!rt.exists<o_keyboard>()) {
      why = "'type' needs the on-screen keyboard: no keyboard is open (tap a name field first)";
      return std::nullopt;
    }
    std::vector<std::pair<double, double>> points;
    bool drawn = true;
    const double lift = rt.first<o_keyboard>()->lift;
    if (auto error = for_each_key(text, [&](const ui::KeySpot& spot) {
          auto point = key_middle(rt.sprites(), spot, lift);
          drawn = drawn && point;
          if (point) points.push_back(*point);
        })) {
      why = *error;
      return std::nullopt;
    }
    if (!drawn) {
      why = "'type': the keys' art is missing";
      return std::nullopt;
    }
    return points;
  };
  hooks.state = [&rt]() { return state_json(rt, StateSources{rate_state_json}); };
  return hooks;
}

}  // namespace heartfill
