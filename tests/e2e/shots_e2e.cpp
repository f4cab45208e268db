// The README's pictures in docs/ are what the program draws now: every run of assets/shots.txt
// made as ./dev shots makes it, and each picture the same to the byte. The drawing is
// repeatable, so ./dev shots leaves the tree as it was; a change to what the program draws
// fails here until ./dev shots has made the pictures again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_in.hpp"

namespace {

namespace fs = std::filesystem;
using heartfill::e2e::read_all;
using heartfill::e2e::run_in;
using heartfill::e2e::RunResult;

TEST(ShotsEndToEnd, TheReadmePicturesAreWhatTheProgramDraws) {
  const fs::path assets = HEARTFILL_ASSETS;
  const fs::path docs = assets.parent_path() / "docs";
  const fs::path dir =
      fs::temp_directory_path() / ("heartfill-shots-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "docs");

  std::ifstream table(assets / "shots.txt");
  ASSERT_TRUE(table) << "cannot read " << (assets / "shots.txt");
  std::string line;
  int runs = 0;
  while (std::getline(table, line)) {
    std::istringstream words(line);
    std::string script, word;
    if (!(words >> script) || script[0] == '#') continue;
    const fs::path storage = dir / ("storage-" + std::to_string(++runs));
    fs::create_directories(storage);
    std::vector<std::string> argv = {
        HEARTFILL_BINARY, "--offscreen",    "--script", (assets / script).string(),
        "--storage",      storage.string(), "--log",    (dir / "log").string()};
    while (words >> word) {
      if (word.starts_with("settings="))
        std::ofstream(storage / "QRM_save.txt") << word.substr(9);
      else
        argv.push_back(word);
    }
    const RunResult r = run_in(dir, argv);
    ASSERT_EQ(r.status, 0) << line << "\n" << r.out;
  }
  EXPECT_GE(runs, 5);

  std::set<std::string> made, kept;
  for (const auto& entry : fs::directory_iterator(dir / "docs"))
    made.insert(entry.path().filename());
  for (const auto& entry : fs::directory_iterator(docs))
    if (entry.path().extension() == ".png") kept.insert(entry.path().filename());
  EXPECT_EQ(made, kept) << "docs/ should hold exactly the pictures assets/shots.txt makes";
  for (const std::string& name : made) {
    EXPECT_TRUE(read_all(dir / "docs" / name) == read_all(docs / name))
        << "docs/" << name << " is not what the program draws now; ./dev shots makes it again";
  }
  fs::remove_all(dir);
}

}  // namespace
