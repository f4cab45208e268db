// A small world for runtime tests: a headless host over a temporary folder, a sprite table
// with a few boxes and a recorder kind that logs every handler it runs.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_host.hpp"
#include "platform/runtime.hpp"

namespace heartfill::testing {

// The process id and the running test's name keep folders apart between processes and tests. The
// path depends on nothing else, so a second call with the same tag in one test returns the same
// folder, emptied. It needs a running test, because current_test_info() is null outside one.
inline std::filesystem::path fresh_temp_dir(const std::string& tag) {
  auto dir = std::filesystem::temp_directory_path() /
             ("heartfill-" + tag + "-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // A process id can come round again, so files left by an earlier run are cleared first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

using Journal = std::vector<std::string>;

// Logs "<name>:<handler>" for every handler that runs.
class Recorder : public Element {
 public:
  HF_KIND(recorder, Element)
  Recorder(Journal* journal, std::string name) : name_(std::move(name)), journal_(journal) {}
  void note(const std::string& what) { journal_->push_back(name_ + ":" + what); }
  void on_create() override { note("create"); }
  void on_step() override { note("step"); }
  void on_timer(int n) override { note("timer" + std::to_string(n)); }
  void on_tap_pressed() override { note("pressed"); }
  void on_tap_released() override { note("released"); }
  void on_global_released() override { note("global_released"); }
  void on_pointer_left() override { note("left"); }
  void on_key(int code) override { note("key" + std::to_string(code)); }
  void on_user(int n) override { note("user" + std::to_string(n)); }
  void on_async(AsyncKind, const AsyncRecord& r) override {
    // The cast drops the decimals that to_string gives a double: id 5 logs "async5".
    note("async" + std::to_string(static_cast<int>(r.number("id"))));
  }
  void on_draw(Canvas&) override { note("draw"); }
  void on_draw_end(Canvas&) override { note("draw_end"); }
  void on_destroy() override { note("destroy"); }

  std::string name_;

 private:
  Journal* journal_;
};

// Inherits the constructor and every handler, so its entries look like a Recorder's and only its
// kind differs.
class DerivedRecorder : public Recorder {
 public:
  HF_KIND(derived_recorder, Recorder)
  using Recorder::Recorder;
};

inline SpriteTable test_sprites() {
  SpriteTable t;
  auto err = t.parse_manifest(
      "# name w h xorigin yorigin frames\n"
      "box 100 50 10 20 box.svg\n"
      "square 100 100 0 0 square.svg\n"
      "anim 10 10 0 0 a.svg,b.svg,c.svg\n");
  // The message is evaluated only when the check fails, so err is not dereferenced on success.
  EXPECT_FALSE(err) << *err;
  return t;
}

struct World {
  explicit World(const std::string& tag,
                 std::vector<RoomDef> rooms = {RoomDef{"only", 800, 1280, {}, {}}})
      : host(fresh_temp_dir(tag)), rt(host, test_sprites(), std::move(rooms)) {
    rt.start();
  }
  Recorder& add(const std::string& name, double x = 0, double y = 0, double depth = 0,
                const std::string& sprite = "") {
    Recorder& r = rt.create<Recorder>(x, y, depth, &journal, name);
    // Set after create returns, so code that runs inside create does not see this sprite yet.
    if (!sprite.empty()) r.sprite_index = rt.sprite(sprite);
    return r;
  }
  // Journal entries recorded during the next step, without draw noise unless asked.
  Journal step(bool with_draw = false) {
    // Drops what was logged since the last step too, such as entries made while adding elements.
    journal.clear();
    rt.step();
    Journal out;
    for (const auto& j : journal)
      if (with_draw || (j.find(":draw") == std::string::npos)) out.push_back(j);
    return out;
  }
  // Declared before rt, so it is destroyed after it: recorders hold a bare pointer to this
  // journal, and rt is built on host.
  Journal journal;
  HeadlessHost host;
  Runtime rt;
};

}  // namespace heartfill::testing
