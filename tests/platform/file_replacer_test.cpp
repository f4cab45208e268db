// Files replaced whole through temporary files of the app's own: what stands at a temporary
// name before the replacer gets to it (a link, a file) is neither followed nor overwritten.
#include "platform/file_replacer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace heartfill {
namespace {

namespace fs = std::filesystem;

std::string content_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class FileReplacerTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(testing::TempDir()) / "file_replacer_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    root = pattern;
    folder = root / "area";
    fs::create_directory(folder);
    std::ofstream(root / "victim") << "a file of someone else's";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.insert(entry.path().filename().string());
    return names;
  }
  fs::path root, folder;
};

// Plants something at each temporary name just before the replacer creates it, as a process
// racing the app would: `plants` says what, in turn; past its end nothing is planted.
enum class Plant { link_to_victim, dangling_link, file };
struct PlantsAtTemporaryNames : FileOps {
  fs::path victim, through_link;
  std::vector<Plant> plants;
  std::vector<std::string> tried;
  int open(const char* path, int flags, mode_t mode) override {
    if ((flags & O_CREAT) != 0) {
      const std::size_t n = tried.size();
      tried.push_back(fs::path(path).filename().string());
      if (n < plants.size()) {
        switch (plants[n]) {
          case Plant::link_to_victim:
            fs::create_symlink(victim, path);
            break;
          case Plant::dangling_link:
            fs::create_symlink(through_link, path);
            break;
          case Plant::file:
            std::ofstream(path) << "planted";
            break;
        }
      }
    }
    return FileOps::open(path, flags, mode);
  }
};

TEST_F(FileReplacerTest, WhatStandsAtATemporaryNameIsNeitherFollowedNorOverwritten) {
  auto ops = std::make_shared<PlantsAtTemporaryNames>();
  ops->victim = root / "victim";
  ops->through_link = root / "made-through-a-link";
  ops->plants = {Plant::link_to_victim, Plant::dangling_link, Plant::file};
  std::ofstream(folder / "QRM_save.txt") << "old";
  FileReplacer replacer(ops);

  const auto failure = replacer.replace(folder.string(), "QRM_save.txt", "new content");
  EXPECT_FALSE(failure) << failure->step;

  EXPECT_EQ(content_of(folder / "QRM_save.txt"), "new content");
  EXPECT_EQ(content_of(root / "victim"), "a file of someone else's");
  EXPECT_FALSE(fs::exists(root / "made-through-a-link"));
  ASSERT_EQ(ops->tried.size(), 4u);
  EXPECT_TRUE(fs::is_symlink(folder / ops->tried[0]));
  EXPECT_EQ(fs::read_symlink(folder / ops->tried[0]), root / "victim");
  EXPECT_TRUE(fs::is_symlink(folder / ops->tried[1]));
  EXPECT_EQ(content_of(folder / ops->tried[2]), "planted");
  EXPECT_EQ(files(),
            (std::set<std::string>{"QRM_save.txt", ops->tried[0], ops->tried[1], ops->tried[2]}));
  // Every name tried is one of the app's own temporary names, of this process.
  for (const std::string& name : ops->tried) EXPECT_EQ(temp_file_writer(name), ::getpid()) << name;
}

// A folder whose every temporary name is taken fails the write after a bounded number of tries,
// and the old file stays.
TEST_F(FileReplacerTest, GivesUpWhenEveryTemporaryNameIsTaken) {
  auto ops = std::make_shared<PlantsAtTemporaryNames>();
  ops->plants.assign(1000, Plant::file);
  std::ofstream(folder / "f") << "old";
  FileReplacer replacer(ops);
  const auto failure = replacer.replace(folder.string(), "f", "new");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->step, "cannot create a temporary file");
  EXPECT_EQ(failure->error, EEXIST);
  EXPECT_FALSE(failure->replaced);
  EXPECT_EQ(content_of(folder / "f"), "old");
  EXPECT_LE(ops->tried.size(), 100u);
}

TEST(TempFileWriter, KnowsOnlyTheAppsOwnTemporaryNames) {
  EXPECT_EQ(temp_file_writer(".heartfill-tmp.123.0"), 123);
  EXPECT_EQ(temp_file_writer(".heartfill-tmp.7.18446744073709551615"), 7);
  for (const char* other :
       {".notes.tmp.999998.3", ".QRM_save.txt.tmp.123.0", ".heartfill-tmp.", ".heartfill-tmp.123",
        ".heartfill-tmp.123.", ".heartfill-tmp.0.1", ".heartfill-tmp.-1.1", ".heartfill-tmp.1.-1",
        "heartfill-tmp.1.1", ".heartfill-tmp.99999999999999999999.1", ".heartfill-tmp.1.1.x"}) {
    EXPECT_EQ(temp_file_writer(other), 0) << other;
  }
}

}  // namespace
}  // namespace heartfill
