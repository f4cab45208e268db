// How the real program ends, run as a process: scripts that cannot be read, a script the app
// ends early, stop signals in every mode, outputs that cannot be written, messages that quote
// outside bytes, and the monkey's storage beside files of others.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../support/processes.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path data = fs::path(HEARTFILL_TEST_DATA) / "program_ends";

std::string text_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder of the test's own, removed with the object.
struct Folder {
  explicit Folder(const std::string& tag) {
    std::string pattern = (fs::temp_directory_path() / ("heartfill-ends-" + tag + "-XXXXXX"));
    path = ::mkdtemp(pattern.data());
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

// The program as a process of its own: standard output to `out` (a file the test reads, or
// /dev/full), standard error to a file of its own.
class Program {
 public:
  Program(const std::vector<std::string>& args, const fs::path& folder, const std::string& out = "")
      : out_(out.empty() ? (folder / "out").string() : out),
        err_(folder / "err"),
        pid_(heartfill::testing::spawn_program(args, out_, err_)) {}
  ~Program() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Waits until `ready` says yes (checked every 10 ms, for at most 2 minutes: a run that never
  // gets there fails the test rather than hanging it).
  bool wait_until(const std::function<bool()>& ready) {
    for (int i = 0; i < 12000; ++i) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void signal(int s) { ::kill(pid_, s); }
  // The exit status, or -1 when it ended otherwise (killed).
  int status() {
    int raw = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &raw, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  std::string out() const { return text_of(out_); }
  std::string err() const { return text_of(err_); }

 private:
  fs::path out_, err_;
  pid_t pid_ = -1;
};

// What standard error got holds no control byte but its line ends.
bool only_printable_lines(const std::string& text) {
  for (unsigned char c : text)
    if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
  return true;
}

// Anything that is not a regular file is refused before it is read, and so is a file over the
// bound and a file whose read fails: status 2 with the reason, and the app never starts.
TEST(ProgramEnds, ScriptsThatCannotBeReadWhole) {
  Folder dir("unreadable");
  const fs::path fifo = dir.path / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // 1 MiB is the bound: a file of exactly that many bytes is a script, one byte more is not.
  const std::size_t bound = std::size_t{1} << 20;
  const std::string line = "wait 0\n";
  std::string at_bound(bound - bound % line.size(), ' ');
  for (std::size_t i = 0; i < at_bound.size(); i += line.size()) at_bound.replace(i, 7, line);
  at_bound.append(bound - at_bound.size(), '\n');
  ASSERT_EQ(at_bound.size(), bound);
  std::ofstream(dir.path / "at_bound.script", std::ios::binary) << at_bound;
  std::ofstream(dir.path / "over_bound.script", std::ios::binary) << at_bound << "\n";
  struct Case {
    const char* what;
    std::string script;
    int status;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"endless device", "/dev/zero", 2, "it is a character device, not a regular file"},
      {"fifo", fifo.string(), 2, "it is a FIFO, not a regular file"},
      {"folder", dir.path.string(), 2, "it is a folder, not a regular file"},
      {"failing read", "/proc/self/mem", 2, "a read failed: Input/output error"},
      {"over the bound", (dir.path / "over_bound.script").string(), 2,
       "it holds more than 1048576 bytes, more than a script may hold"},
      {"at the bound", (dir.path / "at_bound.script").string(), 0, ""},
  };
  for (const Case& c : cases) {
    const fs::path storage = dir.path / (std::string("st-") + c.what);
    Program p({"--offscreen", "--ads", "none", "--storage", storage.string(), "--script", c.script},
              dir.path);
    EXPECT_EQ(p.status(), c.status) << c.what << ": " << p.err();
    if (c.status == 0) continue;
    EXPECT_NE(p.err().find("heartfill: cannot read the script " + c.script + ": " + c.message),
              std::string::npos)
        << c.what << ": " << p.err();
    EXPECT_FALSE(fs::exists(storage)) << c.what << ": the app started";
  }
}

// A script the app ends before its last line is a run cut short: status 1, naming the line
// that ended it and the first that never ran, and no summary. Ending on the last line is a
// whole run.
TEST(ProgramEnds, AScriptTheAppEndsEarlyFailsNamingTheLineReached) {
  Folder dir("early");
  Program early({"--offscreen", "--ads", "none", "--storage", (dir.path / "st").string(),
                 "--script", (data / "ends_early.script").string()},
                dir.path);
  EXPECT_EQ(early.status(), 1);
  EXPECT_NE(early.err().find("line 3: the app ended at step "), std::string::npos) << early.err();
  EXPECT_NE(early.err().find("(line 4 and those after it never ran)"), std::string::npos)
      << early.err();
  EXPECT_EQ(early.out(), "");

  Folder dir2("last");
  Program last({"--offscreen", "--ads", "none", "--storage", (dir2.path / "st").string(),
                "--script", (data / "ends_on_last_line.script").string()},
               dir2.path);
  EXPECT_EQ(last.status(), 0) << last.err();
  EXPECT_NE(last.out().find("summary: "), std::string::npos) << last.out();
}

struct SignalCase {
  const char* mode;
  int signal;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.mode << "_" << c.signal;
}

class StopSignal : public ::testing::TestWithParam<SignalCase> {};

// SIGINT and SIGTERM end a script run, a --frames run and the monkey at the next step: 128 +
// the signal, a line that says so and where, no summary or figures; the settings write the
// app had handed over is on disk, and the monkey's own folder is gone.
TEST_P(StopSignal, EndsTheRunTruthfully) {
  const SignalCase& c = GetParam();
  const std::string mode = c.mode;
  Folder dir("signal");
  const fs::path storage = dir.path / "st";
  std::vector<std::string> args = {"--offscreen", "--ads", "none", "--storage", storage.string()};
  std::function<bool()> ready;
  if (mode == "script") {
    args.insert(args.end(), {"--script", (data / "language_then_wait.script").string()});
  } else if (mode == "frames") {
    args.insert(args.end(), {"--frames", "1000000000"});
  } else {
    args.insert(args.end(), {"--monkey", "100000000", "--seed", "7"});
  }
  Program p(args, dir.path);
  if (mode == "script") {
    ready = [&p] { return p.out().find('\n') != std::string::npos; };  // its state line
  } else if (mode == "frames") {
    ready = [&storage] { return fs::exists(storage / "QRM_save.txt"); };
  } else {
    // The monkey's folder, once a run of the app has written its settings there.
    ready = [&storage] {
      std::error_code e;
      for (const auto& entry : fs::directory_iterator(storage, e))
        if (fs::exists(entry.path() / "QRM_save.txt")) return true;
      return false;
    };
  }
  ASSERT_TRUE(p.wait_until(ready)) << p.err();
  p.signal(c.signal);
  EXPECT_EQ(p.status(), 128 + c.signal) << p.err();
  const std::string name = c.signal == SIGINT ? "SIGINT" : "SIGTERM";
  const std::string err = p.err();
  if (mode == "monkey") {
    EXPECT_NE(err.find("monkey: interrupted by " + name + " at event "), std::string::npos) << err;
    EXPECT_NE(err.find("(seed 7); the run did not finish"), std::string::npos) << err;
    EXPECT_EQ(p.out().find("monkey: seed"), std::string::npos) << p.out();
    EXPECT_TRUE(fs::is_empty(storage)) << "the monkey's folder is left";
    return;
  }
  EXPECT_NE(err.find("heartfill: interrupted by " + name + " at step "), std::string::npos) << err;
  EXPECT_NE(err.find("the run did not finish"), std::string::npos) << err;
  EXPECT_EQ(p.out().find("summary:"), std::string::npos) << p.out();
  if (mode == "script") {
    // The signal comes once the state line (line 4) is out: the run stops before line 5 begins
    // or during its wait, and names the line that ran last, which is either.
    EXPECT_TRUE(err.find("(at line 4 of the script ") != std::string::npos ||
                err.find("(at line 5 of the script ") != std::string::npos)
        << err;
    // The language the tap chose (French, 3) was handed over before the wait; it is on disk.
    EXPECT_EQ(text_of(storage / "QRM_save.txt"), "UGxheWVyfDF8MXwwfDB8MHwzfA==");
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, StopSignal,
    ::testing::Values(SignalCase{"script", SIGINT}, SignalCase{"script", SIGTERM},
                      SignalCase{"frames", SIGINT}, SignalCase{"frames", SIGTERM},
                      SignalCase{"monkey", SIGINT}, SignalCase{"monkey", SIGTERM}),
    [](const ::testing::TestParamInfo<SignalCase>& info) {
      return std::string(info.param.mode) + (info.param.signal == SIGINT ? "_SIGINT" : "_SIGTERM");
    });

// Every output that cannot be written (here a full device) fails the run with a message.
TEST(ProgramEnds, OutputsThatCannotBeWrittenFailTheRun) {
  Folder dir("full");
  const std::string script = (data / "ends_on_last_line.script").string();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out;  // where standard output goes ("": a file)
    const char* message;
  };
  const std::vector<Case> cases = {
      {"help", {"--help"}, "/dev/full", "cannot write the help text to standard output"},
      {"log file",
       {"--offscreen", "--frames", "5", "--log", "/dev/full"},
       "",
       "cannot write the log file /dev/full: No space left on device"},
      {"state file",
       {"--offscreen", "--script", (data / "language_then_wait.script").string(), "--state-file",
        "/dev/full"},
       "",
       "line 4: cannot write the state line"},
      {"summary", {"--offscreen", "--script", script}, "/dev/full", "cannot write the summary"},
      {"monkey's figures",
       {"--offscreen", "--monkey", "20", "--seed", "3"},
       "/dev/full",
       "cannot write the monkey's figures"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    if (args[0] != "--help")
      args.insert(args.end(), {"--ads", "none", "--storage", (dir.path / c.what).string()});
    Program p(args, dir.path, c.out);
    EXPECT_EQ(p.status(), 1) << c.what << ": " << p.err();
    EXPECT_NE(p.err().find(c.message), std::string::npos) << c.what << ": " << p.err();
  }
}

// Messages that quote a script's bytes (an unknown command, a file name) reach the terminal
// with their control bytes escaped, as the log writes them.
TEST(ProgramEnds, MessagesEscapeTheControlBytesTheyQuote) {
  Folder dir("escape");
  struct Case {
    const char* script;
    int status;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"control_bytes_command.script", 2,
       "line 2: unknown command '\\x1B]0;owned\\x07\\x1B[2J\\x00'"},
      {"control_bytes_shot.script", 1,
       "line 2: could not write the picture missing-folder/\\x1B]0;owned\\x07\\x1B[2J.png"},
  };
  for (const Case& c : cases) {
    Program p({"--offscreen", "--ads", "none", "--storage", (dir.path / c.script).string(),
               "--script", (data / c.script).string()},
              dir.path);
    EXPECT_EQ(p.status(), c.status) << c.script;
    const std::string err = p.err();
    EXPECT_NE(err.find(c.message), std::string::npos) << c.script << ": " << err;
    EXPECT_TRUE(only_printable_lines(err)) << c.script << ": " << err;
  }
}

// The monkey works in a folder of its own inside --storage DIR: the files and folders of
// others there (one named as the app's settings file among them) are there and unchanged at
// the end, and nothing of the monkey's is left. Its help says so.
TEST(ProgramEnds, TheMonkeyLeavesTheFilesOfOthersInItsStorageAlone) {
  Folder dir("monkey-storage");
  const fs::path storage = dir.path / "st";
  const std::vector<std::pair<std::string, std::string>> others = {
      {"thesis.txt", "chapter one"},
      {"photos/beach.png", "not really a picture"},
      {"QRM_save.txt", "somebody else's file of that name"},
      {".QRM_save.txt.tmp.1.1", "not a temporary file of the monkey's"}};
  for (const auto& [name, text] : others) {
    fs::create_directories((storage / name).parent_path());
    std::ofstream(storage / name, std::ios::binary) << text;
  }
  // Seed 4: its first run of the app begins as a first start, on an emptied storage.
  Program p({"--offscreen", "--monkey", "300", "--seed", "4", "--ads", "none", "--storage",
             storage.string()},
            dir.path);
  ASSERT_EQ(p.status(), 0) << p.err();
  EXPECT_NE(p.out().find("monkey: seed 4: 300 events"), std::string::npos) << p.out();
  EXPECT_NE(p.out().find(" first starts, "), std::string::npos) << p.out();
  EXPECT_EQ(p.out().find(" 0 first starts, "), std::string::npos) << "none emptied the storage";
  std::size_t entries = 0;
  for (const auto& entry : fs::recursive_directory_iterator(storage)) {
    if (entry.is_regular_file()) ++entries;
  }
  EXPECT_EQ(entries, others.size());
  for (const auto& [name, text] : others) EXPECT_EQ(text_of(storage / name), text) << name;

  Program help({"--help"}, dir.path);
  EXPECT_EQ(help.status(), 0);
  EXPECT_NE(help.out().find("the monkey works in a folder of its own that it makes in DIR"),
            std::string::npos)
      << help.out();
}

}  // namespace
