// Every reader of numbers in outside text (the art manifest, the font table, scripts, the
// command line, the score command, the settings file, the storage's temporary file names)
// refuses NaN and the infinities, however spelled, and takes the numbers it always took. This
// program links every layer, so the readers of all of them meet in one table here.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "app/cli_score.hpp"
#include "core/base64.hpp"
#include "core/settings_codec.hpp"
#include "platform/file_replacer.hpp"
#include "platform/folder_storage.hpp"
#include "platform/script.hpp"
#include "platform/sdl/font_table.hpp"
#include "platform/sprites.hpp"

namespace heartfill {
namespace {

bool manifest_takes(const std::string& line) {
  SpriteTable table;
  return !table.parse_manifest(line + "\n").has_value();
}

bool script_takes(const std::string& line) {
  Script script;
  return !parse_script(line + "\n", script).has_value();
}

// The shipped font table with one field of one line replaced.
bool font_table_takes(int field, const std::string& text) {
  std::string table;
  for (int id = 0; id < font_count; ++id) {
    std::string fields[] = {std::to_string(id), "Noto Sans", "Regular", "28", "-", "0"};
    if (id == 5) fields[field] = text;
    table += fields[0] + " | " + fields[1] + " | " + fields[2] + " | " + fields[3] + " | " +
             fields[4] + " | " + fields[5] + "\n";
  }
  sdl::FontTable out;
  return !sdl::parse_font_table(table, out).has_value();
}

bool cli_takes(std::vector<std::string> args) {
  CliOptions options;
  return !parse_cli(args, options).has_value();
}

bool score_takes(const std::string& language) {
  std::ostringstream out, err;
  return run_score_command({"score", "ROMEO", "JULIET", "--language", language}, out, err) == 0;
}

// The settings file's second field, the rate switch, read whole.
bool settings_take(const std::string& number) {
  const std::string file = core::base64_encode("Player|" + number + "|0|0|0|0|0|");
  return core::read_settings(file, core::SettingsValues{}).whole;
}

// The id of a process that has ended (and been reaped), so that no process runs with it.
std::string ended_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return std::to_string(child);
}

// Whether making a storage reads `pid` in a temporary file's name as its writer's process (one
// that has ended, so the file goes).
bool storage_takes(const std::string& pid) {
  const auto folder = std::filesystem::temp_directory_path() / "number-readers-storage";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto file = folder / (std::string(temp_file_prefix) + pid + ".0");
  std::ofstream(file) << "half";
  FolderStorage storage(folder.string(), [](const std::string&) {});
  return !std::filesystem::exists(file);
}

struct Reader {
  const char* name;
  std::function<bool(const std::string&)> takes;
  std::vector<std::string> numbers;  // numbers it takes
};

TEST(NumberReaders, RefuseNanAndInfinitiesAndTakeTheirNumbers) {
  const std::string ended = ended_process();
  const std::vector<Reader> readers = {
      {"manifest width",
       [](auto t) { return manifest_takes("s " + t + " 10 0 0 a.svg"); },
       {"10", "2.5", ".5", "1e2", "007"}},
      {"manifest height",
       [](auto t) { return manifest_takes("s 10 " + t + " 0 0 a.svg"); },
       {"10", "0.5", "1E1"}},
      {"manifest x origin",
       [](auto t) { return manifest_takes("s 10 10 " + t + " 0 a.svg"); },
       {"0", "-3", "2.5", "-.5", "1e2"}},
      {"manifest y origin",
       [](auto t) { return manifest_takes("s 10 10 0 " + t + " a.svg"); },
       {"0", "-3", "120"}},
      {"manifest raster share",
       [](auto t) { return manifest_takes("s 10 10 0 0 a.svg raster=" + t); },
       {"0.25", "1", "1e-3"}},
      {"manifest frame count",
       [](auto t) { return manifest_takes("s 10 10 0 0 a.svg*" + t); },
       {"1", "26", "1000", "007"}},
      {"manifest label font",
       [](auto t) { return manifest_takes("s 10 10 0 0 a.svg labels=A label_font=" + t); },
       {"0", "13", "12.0", "1e1"}},
      {"manifest label place",
       [](auto t) { return manifest_takes("s 10 10 0 0 a.svg labels=A label_at=" + t + ",0.5"); },
       {"0.5", "-1", "2", "1e-1"}},
      {"script tap x",
       [](auto t) { return script_takes("tap " + t + " 5"); },
       {"5", "-5", "2.5", ".5", "1e2"}},
      {"script move y", [](auto t) { return script_takes("move 5 " + t); }, {"0", "1280", "-1.5"}},
      {"script wait",
       [](auto t) { return script_takes("wait " + t); },
       {"0", "10", "1e2", "1000000000"}},
      {"font table id", [](auto t) { return font_table_takes(0, t); }, {"5", "05"}},
      {"font table pixel size", [](auto t) { return font_table_takes(3, t); }, {"4", "28", "400"}},
      {"font table collection index",
       [](auto t) { return font_table_takes(5, t); },
       {"0", "3", "12"}},
      {"--display",
       [](auto t) {
         return cli_takes({"--frames", "1", "--display", t + "x1280"});
       },
       {"720", "1280", "0720"}},
      {"--seed",
       [](auto t) {
         return cli_takes({"--frames", "1", "--seed", t});
       },
       {"0", "7", "18446744073709551615"}},
      {"--frames",
       [](auto t) {
         return cli_takes({"--frames", t});
       },
       {"1", "600"}},
      {"--monkey",
       [](auto t) {
         return cli_takes({"--offscreen", "--monkey", t});
       },
       {"1", "1000000"}},
      {"score --language", score_takes, {"0", "6", "11", "05"}},
      {"settings number", settings_take, {"0", "1", "2.5", "-1", "1e2"}},
      {"storage temporary file's writer", storage_takes, {ended}},
  };
  const std::vector<std::string> refused = {"nan",      "inf", "-inf", "1e999", "-1e999",
                                            "infinity", "NaN", "-nan", "INF"};
  for (const Reader& reader : readers) {
    for (const std::string& number : reader.numbers) {
      EXPECT_TRUE(reader.takes(number)) << reader.name << " refuses " << number;
    }
    for (const std::string& text : refused) {
      EXPECT_FALSE(reader.takes(text)) << reader.name << " takes " << text;
    }
  }
}

}  // namespace
}  // namespace heartfill
