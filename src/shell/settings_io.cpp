/*
 * Carries seven values between the globals, VOKo_rate_init and the settings file. Loading records
 * how the read went in Globals::settings_file, and saving obeys that mark: an unreadable file
 * blocks the save, while a damaged one is first renamed to a numbered copy, after which saves go
 * ahead normally. The rate holder must exist and the defaults must be set before loading, because
 * the current values stand in for what the file lacks. Kept copies are found again by parsing
 * their file names, so no separate count of them is stored.
 */
#include "shell/settings_io.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/number_text.hpp"
#include "core/settings_codec.hpp"
#include "shell/rate_init.hpp"
#include "state/globals.hpp"

namespace heartfill {
namespace {

// Serves both ways: as the content to save and, on loading, as the fallback for values the file
// lacks. A new value has to be added here and in the assignments that end VOK_load_data.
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

// The number of a kept copy of the settings file `save`: n for "<save>.damaged.<n>", 0 for
// "<save>.damaged" (the name one copy was kept under before copies were numbered), nothing for
// any other name.
std::optional<std::uint64_t> damaged_copy_number(std::string_view file, const std::string& save) {
  const std::string stem = save + ".damaged";
  if (!file.starts_with(stem)) return std::nullopt;
  file.remove_prefix(stem.size());
  if (file.empty()) return 0;
  if (file[0] != '.') return std::nullopt;
  // With the save name "QRM_save.txt", the file "QRM_save.txt.damaged.12" gives 12. A written 0 is
  // refused, since 0 stands for the unnumbered copy.
  const std::optional<std::uint64_t> n = core::text_to_count(file.substr(1));
  if (!n || *n == 0) return std::nullopt;
  return n;
}

// A name that something else may hold (a link, a folder, a file of someone else's) is never
// replaced: the next number is tried, this many times.
constexpr int keep_attempts = 8;

// Moves the damaged settings file aside under a number after every kept copy's, then removes
// the oldest copies beyond damaged_copies_kept. The name it was kept under, or nothing (logged)
// when it could not be kept.
std::optional<std::string> keep_damaged_copy(Runtime& rt, Storage& storage,
                                             const std::string& save) {
  std::vector<std::pair<std::uint64_t, std::string>> kept;
  for (const std::string& file : storage.files())
    if (const auto n = damaged_copy_number(file, save)) kept.emplace_back(*n, file);
  // Pairs sort by number first, so copy 10 follows copy 9, which sorting by name would reverse.
  // The last entry then has the highest number, and removal can start from the front.
  std::sort(kept.begin(), kept.end());
  std::uint64_t next = kept.empty() ? 1 : kept.back().first + 1;
  std::optional<std::string> aside;
  for (int attempt = 0; attempt < keep_attempts && !aside; ++attempt, ++next) {
    const std::string name = damaged_settings_name(save, next);
    if (storage.rename(save, name)) aside = name;
  }
  if (!aside) {
    rt.log("VOK_save_data: the damaged settings file " + save + " could not be kept as " +
           damaged_settings_name(save, next - keep_attempts) + " or under the next " +
           std::to_string(keep_attempts - 1) + " numbers; it is not written");
    return std::nullopt;
  }
  rt.log("VOK_save_data: the damaged settings file is kept as " + *aside);
  // The loop raises next once more after the rename that worked, so the name in use carries next -
  // 1: success at 4 leaves next at 5.
  kept.emplace_back(next - 1, *aside);
  // With 10 copies, i is 0 and then 1, and the loop stops at 10 - 2 = 8. A copy that cannot be
  // removed is passed over without a log line.
  for (std::size_t i = 0; kept.size() - i > damaged_copies_kept; ++i) {
    if (storage.remove(kept[i].second)) {
      rt.log("VOK_save_data: removed the oldest kept damaged settings file " + kept[i].second +
             " (" + std::to_string(damaged_copies_kept) + " are kept)");
    }
  }
  return aside;
}

}  // namespace

// damaged_copy_number reads these names back, so the two must change together.
std::string damaged_settings_name(const std::string& save_file_name, std::uint64_t number) {
  return save_file_name + ".damaged." + std::to_string(number);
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
  // Never a file that the next start would refuse as damaged: the old file stays instead.
  const std::string content = core::encode_settings(current_values(g, *rate));
  if (content.size() > core::settings_max_bytes) {
    rt.log("VOK_save_data: the settings would take " + std::to_string(content.size()) +
           " bytes, over the " + std::to_string(core::settings_max_bytes) +
           " bytes a settings file may hold; " + g.saveFileName +
           " is not written and keeps what it held");
    return false;
  }
  // Comes after the size check, so a save refused for its size leaves the damaged file under its
  // own name.
  if (g.settings_file == Globals::SettingsFile::damaged) {
    if (!keep_damaged_copy(rt, storage, g.saveFileName)) return false;
    // The damaged file now stands under its new name, so later saves must not try to move it
    // again, even if the write below fails.
    g.settings_file = Globals::SettingsFile::readable;
  }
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
             " bytes, so it is damaged; the defaults are used and it is kept aside (" +
             g.saveFileName + ".damaged.<n>) before it is replaced");
      return;
    case Status::ok:
      break;
  }
  const core::SettingsReading reading = core::read_settings(file.content, current_values(g, *rate));
  for (const std::string& p : reading.problems) rt.log("VOK_load_data: " + p);
  // There is no return here: the usable values of a damaged file are still taken over below,
  // unlike those of a file that is too large, where the defaults stay.
  if (!reading.whole) {
    g.settings_file = Globals::SettingsFile::damaged;
    rt.log("VOK_load_data: the settings file " + g.saveFileName +
           " is damaged; it is kept aside (" + g.saveFileName +
           ".damaged.<n>) before it is replaced");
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
