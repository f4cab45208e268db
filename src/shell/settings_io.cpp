#include "shell/settings_io.hpp"

#include <string>
#include <vector>

#include "core/settings_codec.hpp"
#include "shell/globals.hpp"
#include "shell/rate_init.hpp"

namespace heartfill {
namespace {

core::SettingsValues current_values(const Globals& g, const VOKo_rate_init& rate) {
  core::SettingsValues v;
  v.playerName = g.playerName;
  v.rate_enabled = rate.rate_enabled;
  v.rate_count = rate.rate_count;
  v.music = g.music;
  v.sound = g.sound;
  v.highScore = g.highScore;
  v.language = g.language;
  return v;
}

}  // namespace

bool VOK_save_data(Runtime& rt) {
  Globals& g = globals(rt);
  VOKo_rate_init* rate = rt.first<VOKo_rate_init>();
  if (!rate) {
    rt.log("VOK_save_data: no VOKo_rate_init; the settings file is not written");
    return false;
  }
  const std::string content = core::encode_settings(current_values(g, *rate));
  if (!rt.host().storage().write_atomic(g.saveFileName, content)) {
    rt.log("VOK_save_data: the settings file " + g.saveFileName + " was not written");
    return false;
  }
  return true;
}

void VOK_load_data(Runtime& rt) {
  Globals& g = globals(rt);
  VOKo_rate_init* rate = rt.first<VOKo_rate_init>();
  if (!rate) {
    rt.log("VOK_load_data: no VOKo_rate_init; the settings file is not read");
    return;
  }
  Storage& storage = rt.host().storage();
  if (!storage.exists(g.saveFileName)) return;
  const std::optional<std::string> content = storage.read(g.saveFileName);
  if (!content) {
    rt.log("VOK_load_data: the settings file " + g.saveFileName + " could not be read");
    return;
  }
  std::vector<std::string> problems;
  const core::SettingsValues v =
      core::decode_settings(*content, current_values(g, *rate), &problems);
  for (const std::string& p : problems) rt.log("VOK_load_data: " + p);
  g.playerName = v.playerName;
  rate->rate_enabled = v.rate_enabled;
  rate->rate_count = v.rate_count;
  g.music = v.music;
  g.sound = v.sound;
  g.highScore = v.highScore;
  g.language = v.language;
}

}  // namespace heartfill
