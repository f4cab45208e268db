// The settings file when it is not what the app wrote: a file that is there but cannot be read,
// one that cannot be decoded, one far larger than the app ever writes. Each run goes through
// the real start-up, the main room's first write (the rate prompt counting the start) and a
// language tap (another write), as a user's run would.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/folder_storage.hpp"
#include "shell/language_button.hpp"
#include "shell/rate_init.hpp"
#include "shell/settings_io.hpp"
#include "shell_fixture.hpp"
#include "state/globals.hpp"

namespace heartfill::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* save_name = "QRM_save.txt";
constexpr const char* damaged_name = "QRM_save.txt.damaged.1";  // the first copy kept
constexpr int settle_steps = 40;  // the bar's pop-in, so the language button takes taps

std::string fixture(const std::string& name) {
  std::ifstream in(fs::path(HEARTFILL_TEST_DATA) / "settings_files" / name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string content_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

bool logged(const AppRun& run, const std::string& part) {
  for (const std::string& line : run.host.log_lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// Reaches the main room (its first write) and taps the language switch (two more).
void use_the_app(AppRun& run) {
  ASSERT_TRUE(run.reach_main());
  run.steps(settle_steps);
  auto* button = run.rt->first<o_language_button>();
  ASSERT_NE(button, nullptr);
  run.tap(button->x, button->y);
  run.steps(2);
}

void expect_defaults(AppRun& run) {
  EXPECT_EQ(run.g().playerName, "Player");
  EXPECT_EQ(run.rt->first<VOKo_rate_init>()->rate_enabled, 1);
}

// Every read of the file fails with an I/O error, as a failing disk does.
struct ReadsFail : FileOps {
  ssize_t read(int, void*, size_t) override {
    errno = EIO;
    return -1;
  }
};

// A file that is there and cannot be read is never replaced in that run: the run uses the
// defaults and says why. Mode 000 does not stop a reader running as root, so the failures are
// a folder in the file's place and reads that fail.
TEST(SettingsFile, OneThatCannotBeReadIsLeftAlone) {
  {
    SCOPED_TRACE("a folder in the file's place");
    const auto storage = shell_temp_dir("unreadable-folder");
    fs::create_directory(storage / save_name);
    put(storage / save_name / "inside", "x");
    AppRun run(storage);
    expect_defaults(run);
    use_the_app(run);
    EXPECT_TRUE(fs::is_directory(storage / save_name));
    EXPECT_EQ(content_of(storage / save_name / "inside"), "x");
    EXPECT_TRUE(logged(run, "could not be read; the defaults are used"));
    EXPECT_TRUE(logged(run, "it is not written this run"));
  }
  {
    SCOPED_TRACE("reads fail");
    const auto storage = shell_temp_dir("unreadable-io");
    const std::string kept = fixture("kept_language_9.txt");
    put(storage / save_name, kept);
    AppRun run(storage, {}, {}, std::make_shared<ReadsFail>());
    expect_defaults(run);
    EXPECT_EQ(run.g().language, 0);
    use_the_app(run);
    EXPECT_EQ(content_of(storage / save_name), kept);
    EXPECT_FALSE(fs::exists(storage / damaged_name));
    EXPECT_TRUE(logged(run, "could not be read; the defaults are used"));
    EXPECT_FALSE(VOK_save_data(*run.rt));
  }
}

struct DamageCase {
  const char* name;
  const char* fixture;
  bool damaged;        // kept aside before the first write
  double language;     // as the run starts
  const char* player;  // as the run starts
};

void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

class SettingsFileContent : public ::testing::TestWithParam<DamageCase> {};

// A file that does not give all seven values is kept beside, byte for byte, before the first
// write replaces it; one that does (a language brought into range, extra fields) is not.
TEST_P(SettingsFileContent, IsKeptAsideOnlyWhenItLostValues) {
  const DamageCase& c = GetParam();
  const auto storage = shell_temp_dir(std::string("content-") + c.name);
  const std::string original = fixture(c.fixture);
  put(storage / save_name, original);
  AppRun run(storage);
  EXPECT_EQ(run.g().language, c.language);
  EXPECT_EQ(run.g().playerName, c.player);
  use_the_app(run);
  if (c.damaged) {
    EXPECT_EQ(content_of(storage / damaged_name), original);
    EXPECT_TRUE(logged(run, "is kept as QRM_save.txt.damaged.1"));
  } else {
    EXPECT_FALSE(fs::exists(storage / damaged_name));
  }
  // The file now holds what the run wrote: whole.
  const std::string now = content_of(storage / save_name);
  EXPECT_TRUE(core::read_settings(now, {}).whole) << now;
  EXPECT_EQ(run.saved()->playerName, c.player);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SettingsFileContent,
    ::testing::Values(DamageCase{"leading_blank", "leading_blank.txt", true, 0, "Player"},
                      DamageCase{"two_fields", "two_fields.txt", true, 0, "Ana"},
                      DamageCase{"count_not_a_number", "count_not_a_number.txt", true, 3, "Ana"},
                      DamageCase{"language_out_of_range", "language_out_of_range.txt", false, 0,
                                 "Ana"},
                      DamageCase{"extra_fields", "extra_fields.txt", false, 5, "Ana"},
                      DamageCase{"whole", "kept_language_9.txt", false, 9, "Keep"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// A damaged file that cannot be renamed aside is not written over either.
TEST(SettingsFile, ADamagedFileThatCannotBeKeptIsNotReplaced) {
  struct RenameFails : FileOps {
    int rename_noreplace(const char* from, const char* to) override {
      if (std::string(to).find(".damaged") != std::string::npos) {
        errno = EACCES;
        return -1;
      }
      return FileOps::rename_noreplace(from, to);
    }
  };
  const auto storage = shell_temp_dir("damaged-stuck");
  const std::string original = fixture("leading_blank.txt");
  put(storage / save_name, original);
  AppRun run(storage, {}, {}, std::make_shared<RenameFails>());
  use_the_app(run);
  EXPECT_EQ(content_of(storage / save_name), original);
  EXPECT_TRUE(logged(run, "could not be kept as QRM_save.txt.damaged"));
}

// A file beyond the size limit is damaged without being read whole: every value keeps its
// default, and the file goes aside as it is.
TEST(SettingsFile, AHugeFileIsDamagedAndKeptAside) {
  const auto storage = shell_temp_dir("huge");
  // A valid settings line and then more lines past the limit: a whole read would find the
  // first line's values.
  std::string huge = fixture("kept_language_9.txt") + "\n";
  huge.resize(core::settings_max_bytes + 1, 'x');
  put(storage / save_name, huge);
  AppRun run(storage);
  EXPECT_EQ(run.g().language, 0);
  expect_defaults(run);
  EXPECT_TRUE(logged(run, "is larger than 65536 bytes"));
  use_the_app(run);
  EXPECT_EQ(fs::file_size(storage / damaged_name), huge.size());
  EXPECT_LT(fs::file_size(storage / save_name), 100u);
}

// A damaged file that appears after others were kept goes aside under a number of its own: no
// kept copy is ever replaced, the one an earlier version kept as "QRM_save.txt.damaged"
// included.
TEST(SettingsFile, EveryDamagedFileIsKeptUnderANameOfItsOwn) {
  const auto storage = shell_temp_dir("damaged-in-turn");
  put(storage / "QRM_save.txt.damaged", "a copy an earlier version kept");
  const std::vector<std::string> damaged = {fixture("two_fields.txt"), fixture("leading_blank.txt"),
                                            fixture("count_not_a_number.txt")};
  for (const std::string& content : damaged) {
    put(storage / save_name, content);
    AppRun run(storage);
    use_the_app(run);
  }
  EXPECT_EQ(content_of(storage / "QRM_save.txt.damaged"), "a copy an earlier version kept");
  EXPECT_EQ(content_of(storage / "QRM_save.txt.damaged.1"), damaged[0]);
  EXPECT_EQ(content_of(storage / "QRM_save.txt.damaged.2"), damaged[1]);
  EXPECT_EQ(content_of(storage / "QRM_save.txt.damaged.3"), damaged[2]);
  EXPECT_TRUE(core::read_settings(content_of(storage / save_name), {}).whole);
}

// Eight copies are kept: with more, the oldest go (the unnumbered one first), each named in the
// log.
TEST(SettingsFile, TheOldestCopiesBeyondEightGo) {
  const auto storage = shell_temp_dir("damaged-bound");
  put(storage / "QRM_save.txt.damaged", "copy 0");
  for (int n = 1; n <= 8; ++n)
    put(storage / ("QRM_save.txt.damaged." + std::to_string(n)), "copy " + std::to_string(n));
  const std::string newest = fixture("two_fields.txt");
  put(storage / save_name, newest);
  AppRun run(storage);
  use_the_app(run);
  EXPECT_EQ(content_of(storage / "QRM_save.txt.damaged.9"), newest);
  EXPECT_FALSE(fs::exists(storage / "QRM_save.txt.damaged"));
  EXPECT_FALSE(fs::exists(storage / "QRM_save.txt.damaged.1"));
  for (int n = 2; n <= 8; ++n)
    EXPECT_EQ(content_of(storage / ("QRM_save.txt.damaged." + std::to_string(n))),
              "copy " + std::to_string(n));
  EXPECT_TRUE(logged(run, "removed the oldest kept damaged settings file QRM_save.txt.damaged "));
  EXPECT_TRUE(logged(run, "removed the oldest kept damaged settings file QRM_save.txt.damaged.1 "));
}

// What stands at the name a copy would take, a link to someone else's file or a folder, is
// neither followed nor replaced: the copy takes the next free number.
TEST(SettingsFile, WhatStandsAtACopysNameIsLeftAlone) {
  const auto storage = shell_temp_dir("damaged-planted");
  const auto victim = shell_temp_dir("damaged-planted-victim") / "thesis.txt";
  fs::copy_file(fs::path(HEARTFILL_TEST_DATA) / "others_files" / "thesis.txt", victim);
  fs::create_symlink(victim, storage / "QRM_save.txt.damaged.1");
  fs::create_directory(storage / "QRM_save.txt.damaged.2");
  const std::string damaged = fixture("two_fields.txt");
  put(storage / save_name, damaged);
  AppRun run(storage);
  use_the_app(run);
  EXPECT_EQ(content_of(storage / "QRM_save.txt.damaged.3"), damaged);
  EXPECT_EQ(content_of(victim),
            content_of(fs::path(HEARTFILL_TEST_DATA) / "others_files" / "thesis.txt"));
  EXPECT_TRUE(fs::is_symlink(storage / "QRM_save.txt.damaged.1"));
  EXPECT_TRUE(fs::is_empty(storage / "QRM_save.txt.damaged.2"));
}

// One limit for the reader and the writer, 65536 bytes. A file of up to that many is read (here
// a whole settings line, a line end and filler); a larger one is damaged and kept aside.
TEST(SettingsFile, AFileIsReadUpToTheLimitAndNoFurther) {
  struct Case {
    std::size_t bytes;
    bool read;
  };
  for (const Case c : {Case{65535, true}, Case{65536, true}, Case{65537, false}}) {
    SCOPED_TRACE(c.bytes);
    const auto storage = shell_temp_dir("limit-read-" + std::to_string(c.bytes));
    std::string content = fixture("kept_language_9.txt") + "\n";
    content.resize(c.bytes, 'x');
    put(storage / save_name, content);
    AppRun run(storage);
    EXPECT_EQ(run.g().language, c.read ? 9 : 0);
    EXPECT_EQ(run.g().playerName, c.read ? "Keep" : "Player");
    use_the_app(run);
    EXPECT_EQ(fs::exists(storage / damaged_name), !c.read);
    if (!c.read) {
      EXPECT_EQ(content_of(storage / damaged_name), content);
    }
  }
}

// The writer writes nothing that the reader would refuse. Base64 comes in fours, so the
// encodings nearest the limit are 65532, 65536 and 65540 bytes: the first two are written and
// read back whole at the next start, the third is not written and the old file stays.
TEST(SettingsFile, TheWriterWritesNothingTheReaderWouldRefuse) {
  struct Case {
    std::size_t encoded;
    bool written;
  };
  for (const Case c : {Case{65532, true}, Case{65536, true}, Case{65540, false}}) {
    SCOPED_TRACE(c.encoded);
    const auto storage = shell_temp_dir("limit-write-" + std::to_string(c.encoded));
    put(storage / save_name, fixture("kept_language_9.txt"));
    // The settings line is the name and "|1|0|0|0|0|0|": three bytes of it encode as four.
    const std::string name(c.encoded / 4 * 3 - 13, 'N');
    {
      AppRun run(storage);
      ASSERT_TRUE(run.reach_main());
      run.g().playerName = name;
      auto* rate = run.rt->first<VOKo_rate_init>();
      rate->rate_enabled = 1;
      rate->rate_count = 0;
      run.g().language = 0;
      const std::string before = content_of(storage / save_name);  // the start's own write
      EXPECT_EQ(VOK_save_data(*run.rt), c.written);
      if (c.written) {
        EXPECT_EQ(fs::file_size(storage / save_name), c.encoded);
      } else {
        EXPECT_EQ(content_of(storage / save_name), before);
        EXPECT_TRUE(logged(run, "the settings would take 65540 bytes, over the 65536 bytes"));
      }
    }
    AppRun next(storage);
    EXPECT_EQ(next.g().playerName, c.written ? name : "Keep");
    EXPECT_EQ(next.g().settings_file, Globals::SettingsFile::readable);
  }
}

// The fault as found: a whole file of exactly 65536 bytes whose highScore reads "1e300". The
// app writes numbers out in plain decimal, 301 digits here, past the limit, so the next start
// refused the app's own file as damaged. Its writes are now refused and the file stays.
TEST(SettingsFile, AFileAtTheLimitIsNotRewrittenPastIt) {
  const auto storage = shell_temp_dir("limit-grows");
  const std::string original = fixture("grows_past_the_limit.txt");
  ASSERT_EQ(original.size(), 65536u);
  put(storage / save_name, original);
  {
    AppRun run(storage);
    EXPECT_EQ(run.g().highScore, 1e300);
    use_the_app(run);
    EXPECT_TRUE(logged(run, "over the 65536 bytes a settings file may hold"));
  }
  EXPECT_EQ(content_of(storage / save_name), original);
  AppRun next(storage);
  EXPECT_EQ(next.g().highScore, 1e300);
  EXPECT_EQ(next.g().settings_file, Globals::SettingsFile::readable);
  EXPECT_FALSE(fs::exists(storage / damaged_name));
}

}  // namespace
}  // namespace heartfill::testing
