// App starts for the shell's tests: a headless host over a storage folder that outlives the
// runs, and for each start a fresh host, runtime and Globals, as a new run of the app would
// have.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app_world.hpp"
#include "core/settings_codec.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/runtime.hpp"
#include "shell/shell_rooms.hpp"
#include "state/globals.hpp"

namespace heartfill::testing {

// Each test's own storage folder, made afresh.
inline std::filesystem::path shell_temp_dir(const std::string& tag) {
  return app_temp_dir("shell-" + tag);
}

// The main room the shell's tests run in.
RoomDef shell_test_main_room();

// One run of the app. The host is set up by `configure` before the runtime starts; `file_ops`
// replaces the storage's file-system calls.
struct AppRun {
  explicit AppRun(const std::filesystem::path& storage,
                  const std::function<void(HeadlessHost&)>& configure = {},
                  std::vector<RoomDef> rooms = {}, std::shared_ptr<FileOps> file_ops = nullptr)
      : host(storage, std::move(file_ops)) {
    host.display = {800, 1280};
    host.window = {800, 1280};
    if (configure) configure(host);
    if (rooms.empty()) rooms = {make_startup_room(), shell_test_main_room()};
    auto g = std::make_unique<Globals>();
    g->seed = 1234;
    rt = std::make_unique<Runtime>(host, load_sprites(HEARTFILL_ASSETS), std::move(rooms),
                                   std::move(g));
    rt->start();
  }

  Globals& g() { return globals(*rt); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) rt->step();
  }
  // Steps until the main room has begun; false when it has not after `limit` steps.
  bool reach_main(int limit = 60) {
    for (int i = 0; i < limit && rt->room_index() == 0; ++i) rt->step();
    return rt->room_index() == 1;
  }
  // A tap at a layout point: press in one step, release in the next.
  void tap(double lx, double ly) {
    double wx = 0, wy = 0;
    rt->layout_to_window(lx, ly, wx, wy);
    host.press(wx, wy);
    rt->step();
    host.release(wx, wy);
    rt->step();
  }
  void key(int code) {
    host.key(code);
    rt->step();
  }
  // The settings file's decoded values, or nothing when there is no file.
  std::optional<core::SettingsValues> saved() {
    auto text = host.storage().read("QRM_save.txt");
    if (!text) return std::nullopt;
    return core::decode_settings(*text, core::SettingsValues{});
  }

  HeadlessHost host;
  std::unique_ptr<Runtime> rt;
};

// A settings file's content holding `v`.
inline void write_settings(const std::filesystem::path& storage, const core::SettingsValues& v) {
  std::filesystem::create_directories(storage);
  FILE* f = std::fopen((storage / "QRM_save.txt").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const std::string text = core::encode_settings(v);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

}  // namespace heartfill::testing
