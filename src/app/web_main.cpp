// The program in a browser page. The page gives the options as the program's arguments (from
// its address's query: ads, promo, seed, display; a script it fetched is a file of the page's
// file system), the frames come from the page's animation frames, and a script runs one step a
// frame as the desktop's off-screen run does: its `state` lines go to the console, one line
// each, and its exit status (0, 1 or 2, as the desktop's) to window.heartfillExit. A bad
// command line or script gives status 2 with its message on the console.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/cli.hpp"
#include "app/state_json.hpp"
#include "build_settings.hpp"
#include "core/number_text.hpp"
#include "platform/runtime.hpp"
#include "platform/script.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/test_ads/test_ad_network.hpp"
#include "platform/web/web_loop.hpp"
#include "state/globals.hpp"

namespace {

using namespace heartfill;

// Surfaces made ahead for the pictures of a script that takes them: the demo has four waiting
// at once (the house advert is taken four times, 8 steps apart, and each picture takes some 25
// frames to encode while the advert grows in).
constexpr std::size_t pictures_made_ahead = 4;

// Everything a run keeps while the page's frames come.
struct WebRun {
  std::unique_ptr<SdlHost> host;
  std::unique_ptr<Runtime> rt;
  std::unique_ptr<ScriptRunner> runner;
  ScriptHooks hooks;
  bool main_shown = false;

  bool frame() {
    // A scripted run takes its network results on steps, as off-screen: a frame whose step
    // would meet one not yet in goes by without a step.
    if (!host->network_ready()) return true;
    // The room a step draws is the one it starts in (a change comes at its end): the main
    // screen is up at the end of the first step that starts there, not of the one that asks
    // for it.
    const int drawn_room = rt->room_index();
    const auto steps_before = rt->frame();
    if (runner) {
      if (const auto status = runner->advance()) return end(*status);
    } else {
      rt->step();
    }
    if (!main_shown && drawn_room == 1 && rt->frame() > steps_before) {
      main_shown = true;
      web::mark("main");
    }
    if (rt->ended()) return end(0);
    return true;
  }

  bool end(int status) {
    host->finish();
    std::cout.flush();
    web::set_exit_status(status);
    return false;
  }
};

// Where the keys that type `text` lie, for the page's tests: {"points": [[x, y], ...]} in layout
// units, one a character, or {"error": why} when some character has no key or no keyboard is open.
std::string key_points(const ScriptHooks& hooks, const std::string& text) {
  std::string why;
  const auto points = hooks.type_points(text, why);
  if (!points) return "{\"error\":" + json_string(why) + "}";
  std::string out = "{\"points\":[";
  for (const auto& [x, y] : *points) {
    if (out.back() == ']') out += ',';
    out += "[" + core::number_to_text(x) + "," + core::number_to_text(y) + "]";
  }
  return out + "]}";
}

int fail(int status, const std::string& message) {
  std::cerr << "heartfill: " << message << std::endl;
  web::set_exit_status(status);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  CliOptions o;
  if (auto err = parse_cli(args, o)) return fail(2, *err);

  Script script;
  if (!o.script.empty()) {
    std::string text, why;
    if (!read_script_file(o.script, text, why))
      return fail(2, "cannot read the script " + o.script + ": " + why);
    if (auto err = parse_script(text, script, script_type_check()))
      return fail(2, o.script + ": " + err->message);
    // A script's pictures go to the page's memory, in folders made for them.
    for (const ScriptLine& l : script.lines) {
      if (l.op != ScriptLine::Op::shot) continue;
      std::error_code ignored;
      std::filesystem::create_directories(std::filesystem::path(l.text).parent_path(), ignored);
    }
  }

  SdlHostOptions ho;
  // The page's viewport is the display, unless the address gives another shape.
  ho.display = o.display ? *o.display : web::viewport_pixels();
  ho.step_clock = !o.script.empty();
  ho.assets_dir = build::assets_dir;
  ho.store_root = build::play_store_root;
  // The licences page the site serves beside the program (HF_LICENCES_URL).
  ho.shipped_files = {build::licences_url};
  // A script that takes pictures has them read into surfaces made ahead.
  if (std::any_of(script.lines.begin(), script.lines.end(),
                  [](const ScriptLine& l) { return l.op == ScriptLine::Op::shot; }))
    ho.pictures_ahead = pictures_made_ahead;
  // The browser's adverts come from the test ad network (?ads=, test by default).
  ho.ads = test_ad_network(o.ads.value_or(AdsMode::test));
  std::string error;
  auto run = std::make_unique<WebRun>();
  run->host = SdlHost::create(ho, error);
  if (!run->host) return fail(1, error);
  run->rt = std::make_unique<Runtime>(*run->host, load_sprites(build::assets_dir), make_rooms(),
                                      make_app_state());
  Runtime& rt = *run->rt;
  run->host->attach(rt);
  globals(rt).promo_adress_override = o.promo;
  if (o.seed) {
    rt.seed(*o.seed);
    globals(rt).seed = *o.seed;
  }
  rt.start();
  run->hooks = make_script_hooks(rt);
  if (!o.script.empty()) {
    run->runner = std::make_unique<ScriptRunner>(rt, run->hooks, std::cout, std::cerr);
    run->runner->max_steps = o.frames;
    run->runner->begin(script);
  }
  WebRun* r = run.release();  // the page's frames use it for as long as the page lives
  web::show_app(r->hooks.state,
                [r](const std::string& text) { return key_points(r->hooks, text); });
  web::run_frames([r] { return r->frame(); });
  return 0;
}
