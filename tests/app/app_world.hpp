// A headless main screen for the element tests: the app's real rooms, art manifest and app
// state on a headless host whose window is the layout (one pixel per layout unit), driven by
// taps at layout points through the runtime's own input dispatch.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/runtime.hpp"
#include "state/globals.hpp"

namespace heartfill::testing {

inline std::filesystem::path app_temp_dir(const std::string& tag) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  auto dir = std::filesystem::temp_directory_path() /
             ("heartfill-" + tag + "-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Layout points of the main screen's controls.
struct Point {
  double x, y;
};
inline constexpr Point his_field{400, 190};
inline constexpr Point her_field{400, 310};
inline constexpr Point heart_middle{400, 560};
inline constexpr Point ok_key{524, 1065};
inline constexpr Point back_key{727, 970};
inline constexpr Point space_key{268, 1065};
inline constexpr Point nowhere{60, 620};  // on no element of the main screen

struct AppWorld {
  // `rooms` defaults to the main room alone; `setup` may change the app state before the room
  // is entered.
  explicit AppWorld(const std::string& tag, std::function<void(Globals&)> setup = {},
                    std::vector<RoomDef> rooms = make_rooms({.main_room_only = true}))
      : host(app_temp_dir(tag)),
        rt(host, load_sprites(HEARTFILL_ASSETS), std::move(rooms), make_app_state()) {
    if (setup) setup(globals(rt));
    rt.start();
  }

  Globals& g() { return globals(rt); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) rt.step();
  }
  // Lets the pop-ins of the buttons end (they last at most half a second).
  void settle() { steps(40); }
  void press(Point p) {
    host.press(p.x, p.y);
    rt.step();
  }
  void move(Point p) {
    host.move(p.x, p.y);
    rt.step();
  }
  void release(Point p) {
    host.release(p.x, p.y);
    rt.step();
  }
  void tap(Point p) {
    press(p);
    release(p);
  }
  // Taps the on-screen keys of `text` through the script hook, as the `type` line does.
  void type(const std::string& text) {
    std::string why;
    auto points = make_script_hooks(rt).type_points(text, why);
    ASSERT_TRUE(points) << why;
    for (auto [x, y] : *points) tap({x, y});
  }
  // Opens the field's keyboard, types the name and closes the keyboard with OK.
  void enter(Point field, const std::string& name) {
    tap(field);
    type(name);
    tap(ok_key);
  }
  void enter_names(const std::string& his, const std::string& her) {
    enter(his_field, his);
    enter(her_field, her);
  }

  template <class T>
  T& the() {
    T* e = rt.first<T>();
    if (!e) throw std::runtime_error("no element of the asked kind exists");
    return *e;
  }

  // Commands of the last frame.
  std::vector<DrawCmd> texts() const { return of_kind(DrawCmd::Kind::text); }
  std::vector<DrawCmd> of_kind(DrawCmd::Kind kind) const {
    std::vector<DrawCmd> out;
    for (const DrawCmd& c : host.last_frame().commands)
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  // The text command whose first line is `line`, or nullptr.
  const DrawCmd* text_command(const std::string& line) const {
    for (const DrawCmd& c : host.last_frame().commands)
      if (c.kind == DrawCmd::Kind::text && !c.lines.empty() && c.lines[0] == line) return &c;
    return nullptr;
  }
  std::vector<DrawCmd> sprites_named(const std::string& name) const {
    std::vector<DrawCmd> out;
    const SpriteId id = rt.sprite(name);
    for (const DrawCmd& c : host.last_frame().commands)
      if ((c.kind == DrawCmd::Kind::sprite || c.kind == DrawCmd::Kind::sprite_part) &&
          c.sprite == id)
        out.push_back(c);
    return out;
  }

  HeadlessHost host;
  Runtime rt;
};

}  // namespace heartfill::testing
