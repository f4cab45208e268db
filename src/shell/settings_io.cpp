#include "shell/settings_io.hpp"

#include <string>
#include <vector>

#include "core/settings_codec.hpp"
#include "shell/rate_init.hpp"
#include "state/globals.hpp"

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

std::string damaged_settings_name(const std::string& save_file_name) {
  return save_file_name + ".damaged";
}

bool VOK_save_data(Runtime& rt) {
  Globals& g = globals(rt);
  VOKo_rate_init* rate = rt.first<VOKo_rate_init>();
  if (!rate) {
    rt.log("VOK_save_data: no VOKo_rate_init; the settings file is not written");
    return false;
  }
  Storage& storage = rt.host().storage();
  if (g.settings_file == Globals::SettingsFile::unreadable) {
    rt.log("VOK_save_data: the settings file " + g.saveFileName +
           " could not be read at start-up; it is not written this run");
    return false;
  }
  if (g.settings_file == Globals::SettingsFile::damaged) {
    const std::string aside = damaged_settings_name(g.saveFileName);
    if (!storage.rename(g.saveFileName, aside)) {
      rt.log("VOK_save_data: the damaged settings file " + g.saveFileName +
             " could not be kept as " + aside + "; it is not written");
      return false;
    }
    rt.log("VOK_save_data: the damaged settings file is kept as " + aside);
    g.settings_file = Globals::SettingsFile::readable;
  }
  const std::string content = core::encode_settings(current_values(g, *rate));
  if (!storage.write_soon(g.saveFileName, content)) {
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
  using Status = StoredFile::Status;
  const StoredFile file =
      rt.host().storage().read_bounded(g.saveFileName, core::settings_max_bytes);
  switch (file.status) {
    case Status::absent:
      return;
    case Status::failed:
      g.settings_file = Globals::SettingsFile::unreadable;
      rt.log("VOK_load_data: the settings file " + g.saveFileName +
             " is there but could not be read; the defaults are used and the file is not "
             "written this run");
      return;
    case Status::too_large:
      g.settings_file = Globals::SettingsFile::damaged;
      rt.log("VOK_load_data: the settings file " + g.saveFileName + " is larger than " +
             std::to_string(core::settings_max_bytes) +
             " bytes, so it is damaged; the defaults are used and it is kept as " +
             damaged_settings_name(g.saveFileName) + " before it is replaced");
      return;
    case Status::ok:
      break;
  }
  const core::SettingsReading reading = core::read_settings(file.content, current_values(g, *rate));
  for (const std::string& p : reading.problems) rt.log("VOK_load_data: " + p);
  if (!reading.whole) {
    g.settings_file = Globals::SettingsFile::damaged;
    rt.log("VOK_load_data: the settings file " + g.saveFileName + " is damaged; it is kept as " +
           damaged_settings_name(g.saveFileName) + " before it is replaced");
  }
  const core::SettingsValues& v = reading.values;
  g.playerName = v.playerName;
  rate->rate_enabled = v.rate_enabled;
  rate->rate_count = v.rate_count;
  g.music = v.music;
  g.sound = v.sound;
  g.highScore = v.highScore;
  g.language = v.language;
}

}  // namespace heartfill
