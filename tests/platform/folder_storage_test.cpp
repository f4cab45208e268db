#include "platform/folder_storage.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace heartfill {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A fresh folder per test, removed afterwards, and a log that collects what the storage says.
class FolderStorageTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(testing::TempDir()) / "folder_storage_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    root = pattern;
    folder = root / "area";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  LogSink sink() {
    return [this](const std::string& line) { log.push_back(line); };
  }
  std::string log_text() const {
    std::string all;
    for (const std::string& line : log) {
      all += line + "\n";
    }
    return all;
  }
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  static std::string content_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path root;
  fs::path folder;
  std::vector<std::string> log;
};

TEST(IsBareFileName, AcceptsOnlyNamesWithoutFolders) {
  for (const char* good : {"QRM_save.txt", ".hidden", "...", "a b", "x"}) {
    EXPECT_TRUE(is_bare_file_name(good)) << good;
  }
  for (std::string bad : {"", ".", "..", "a/b", "../x", "/etc/passwd", "dir/", "a\\b", "..\\x"}) {
    EXPECT_FALSE(is_bare_file_name(bad)) << bad;
  }
  EXPECT_FALSE(is_bare_file_name(std::string("a\0b", 3)));
}

TEST_F(FolderStorageTest, CreatesTheFolderAndReadsBackWhatItWrote) {
  folder = root / "nested" / "area";
  FolderStorage storage(folder.string(), sink());
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(storage.exists("QRM_save.txt"));
  EXPECT_EQ(storage.read("QRM_save.txt"), std::nullopt);

  ASSERT_TRUE(storage.write_atomic("QRM_save.txt", "a longer first content"));
  ASSERT_TRUE(storage.write_atomic("QRM_save.txt", std::string("short\0x", 7)));
  EXPECT_TRUE(storage.exists("QRM_save.txt"));
  EXPECT_EQ(storage.read("QRM_save.txt"), std::string("short\0x", 7));
  EXPECT_EQ(storage.path_of("QRM_save.txt"), (folder / "QRM_save.txt").string());
  EXPECT_EQ(content_of(folder / "QRM_save.txt"), std::string("short\0x", 7));
  EXPECT_EQ(files(), std::set<std::string>{"QRM_save.txt"});
  EXPECT_TRUE(log.empty()) << log_text();
}

TEST_F(FolderStorageTest, WritesAgainWhenTheFolderWasRemoved) {
  FolderStorage storage(folder.string(), sink());
  fs::remove_all(folder);
  EXPECT_TRUE(storage.write_atomic("f", "data"));
  EXPECT_EQ(storage.read("f"), "data");
}

TEST_F(FolderStorageTest, WritesLargeFilesWhole) {
  FolderStorage storage(folder.string(), sink());
  std::string big(3 << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) {
    big[i] = static_cast<char>(i * 7 % 251);
  }
  ASSERT_TRUE(storage.write_atomic("big", big));
  EXPECT_EQ(storage.read("big"), big);
}

TEST_F(FolderStorageTest, RefusesNamesThatAreNotBareAndTouchesNothing) {
  FolderStorage storage(folder.string(), sink());
  ASSERT_TRUE(storage.write_atomic("inside", "x"));
  for (const std::string& bad :
       {""s, "."s, ".."s, "../escaped"s, "sub/file"s, "/tmp/abs"s, "a\\b"s, "in\0side"s}) {
    log.clear();
    EXPECT_FALSE(storage.write_atomic(bad, "evil")) << bad;
    EXPECT_EQ(storage.read(bad), std::nullopt) << bad;
    EXPECT_FALSE(storage.exists(bad)) << bad;
    EXPECT_EQ(storage.path_of(bad), "") << bad;
    EXPECT_NE(log_text().find("not a bare file name"), std::string::npos) << bad;
  }
  EXPECT_FALSE(fs::exists(root / "escaped"));
  EXPECT_EQ(files(), std::set<std::string>{"inside"});
  EXPECT_EQ(storage.read("inside"), "x");
}

// A file that exists but cannot be read gives nothing, and the reason is logged.
struct ReadFails : FileOps {
  ssize_t read(int, void*, size_t) override {
    errno = EIO;
    return -1;
  }
};

TEST_F(FolderStorageTest, ReadOfAFolderFailsAndSaysWhy) {
  FolderStorage storage(folder.string(), sink());
  fs::create_directory(folder / "sub");
  EXPECT_FALSE(storage.exists("sub"));
  EXPECT_EQ(storage.read("sub"), std::nullopt);
  EXPECT_EQ(storage.read_bounded("sub", 100).status, StoredFile::Status::failed);
  EXPECT_FALSE(log.empty());
}

// Counts the bytes that reads return, to show how much of a file was read.
struct CountingOps : FileOps {
  std::size_t bytes = 0;
  ssize_t read(int fd, void* buffer, size_t size) override {
    const ssize_t n = FileOps::read(fd, buffer, size);
    if (n > 0) bytes += static_cast<std::size_t>(n);
    return n;
  }
};

struct BoundedCase {
  const char* what;
  std::size_t size;  // bytes in the file
  StoredFile::Status status;
};

void PrintTo(const BoundedCase& c, std::ostream* os) {
  *os << c.what;
}

class BoundedRead : public FolderStorageTest, public testing::WithParamInterface<BoundedCase> {};

// A bounded read gives the whole file up to the limit and never reads more than one byte past
// it.
TEST_P(BoundedRead, ReadsAtMostOneBytePastTheLimit) {
  constexpr std::size_t limit = 50000;
  const BoundedCase& c = GetParam();
  auto ops = std::make_shared<CountingOps>();
  FolderStorage storage(folder.string(), sink(), ops);
  const std::string data(c.size, 'q');
  ASSERT_TRUE(storage.write_atomic("f", data));
  const StoredFile read = storage.read_bounded("f", limit);
  EXPECT_EQ(read.status, c.status);
  EXPECT_LE(ops->bytes, limit + 1);
  if (c.status == StoredFile::Status::ok) {
    EXPECT_EQ(read.content, data);
    EXPECT_TRUE(log.empty()) << log_text();
  } else {
    EXPECT_EQ(read.content, "");
    EXPECT_NE(log_text().find("larger than the 50000 bytes"), std::string::npos) << log_text();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BoundedRead,
    testing::Values(BoundedCase{"empty", 0, StoredFile::Status::ok},
                    BoundedCase{"at_the_limit", 50000, StoredFile::Status::ok},
                    BoundedCase{"one_byte_over", 50001, StoredFile::Status::too_large},
                    BoundedCase{"far_over", 3 << 20, StoredFile::Status::too_large}),
    [](const testing::TestParamInfo<BoundedCase>& info) { return std::string(info.param.what); });

// Only a file that is not there reads as absent; one that is there but cannot be read (a pipe,
// which would also block a plain read, or failing reads) is a failure, so that no caller takes
// it for a first run.
TEST_F(FolderStorageTest, OnlyAMissingFileReadsAsAbsent) {
  FolderStorage storage(folder.string(), sink());
  EXPECT_EQ(storage.read_bounded("missing", 10).status, StoredFile::Status::absent);
  EXPECT_TRUE(log.empty()) << log_text();

  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0) << std::strerror(errno);
  EXPECT_EQ(storage.read_bounded("pipe", 10).status, StoredFile::Status::failed);
  EXPECT_NE(log_text().find("not a regular file"), std::string::npos) << log_text();

  ASSERT_TRUE(storage.write_atomic("f", "content"));
  FolderStorage failing(folder.string(), sink(), std::make_shared<ReadFails>());
  EXPECT_EQ(failing.read_bounded("f", 10).status, StoredFile::Status::failed);
}

// A rename never replaces what stands at its target: a file, a link (not followed), a folder.
TEST_F(FolderStorageTest, RenamesOnlyToAFreeNameAndRefusesNamesThatAreNotBare) {
  FolderStorage storage(folder.string(), sink());
  ASSERT_TRUE(storage.write_atomic("a", "first"));
  ASSERT_TRUE(storage.write_atomic("b", "second"));
  std::ofstream(root / "victim") << "not the area's";
  fs::create_symlink(root / "victim", folder / "link");
  fs::create_directory(folder / "sub");
  for (const char* taken : {"b", "link", "sub"}) {
    log.clear();
    EXPECT_FALSE(storage.rename("a", taken)) << taken;
    EXPECT_NE(log_text().find(std::generic_category().message(EEXIST)), std::string::npos)
        << log_text();
  }
  EXPECT_EQ(content_of(folder / "a"), "first");
  EXPECT_EQ(content_of(folder / "b"), "second");
  EXPECT_TRUE(fs::is_symlink(folder / "link"));
  EXPECT_EQ(content_of(root / "victim"), "not the area's");
  EXPECT_TRUE(fs::is_empty(folder / "sub"));

  log.clear();
  EXPECT_TRUE(storage.rename("a", "c"));
  EXPECT_EQ(content_of(folder / "c"), "first");
  EXPECT_FALSE(fs::exists(folder / "a"));
  EXPECT_TRUE(log.empty()) << log_text();
  EXPECT_FALSE(storage.rename("b", "../b"));
  EXPECT_FALSE(storage.rename("missing", "d"));
  EXPECT_EQ(files(), (std::set<std::string>{"b", "c", "link", "sub"}));
  EXPECT_EQ(log.size(), 2u) << log_text();
}

// The area's files are its regular files: a link or a folder is none, and remove leaves them.
TEST_F(FolderStorageTest, ListsAndRemovesOnlyRegularFiles) {
  FolderStorage storage(folder.string(), sink());
  ASSERT_TRUE(storage.write_atomic("b", "x"));
  ASSERT_TRUE(storage.write_atomic("a", "y"));
  std::ofstream(root / "victim") << "not the area's";
  fs::create_symlink(root / "victim", folder / "link");
  fs::create_directory(folder / "sub");
  EXPECT_EQ(storage.files(), (std::vector<std::string>{"a", "b"}));

  EXPECT_FALSE(storage.remove("link"));
  EXPECT_FALSE(storage.remove("sub"));
  EXPECT_FALSE(storage.remove("missing"));
  EXPECT_FALSE(storage.remove("../victim"));
  EXPECT_EQ(log.size(), 4u) << log_text();
  EXPECT_TRUE(storage.remove("a"));
  EXPECT_EQ(files(), (std::set<std::string>{"b", "link", "sub"}));
  EXPECT_EQ(content_of(root / "victim"), "not the area's");
}

// The id of a process that has ended (and been reaped), so that no process runs with it.
pid_t ended_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// Making the storage removes the app's own temporary files whose writers no longer run, and
// nothing else: not a running writer's, not names that only look alike, not the files of
// others (tests/data/others_files: a text editor's stray ".notes.tmp.999998.3" among them),
// which stay byte for byte.
TEST_F(FolderStorageTest, RemovesOnlyItsOwnTemporaryFilesOfWritersThatNoLongerRun) {
  const std::string ended = std::to_string(ended_process());
  const std::string running = std::to_string(::getppid());
  fs::create_directories(folder);
  const fs::path others = fs::path(HEARTFILL_TEST_DATA) / "others_files";
  std::set<std::string> kept = {"QRM_save.txt",
                                ".heartfill-tmp." + running + ".2",
                                "heartfill-tmp." + ended + ".0",  // no leading dot
                                ".heartfill-tmp." + ended,        // no counter
                                ".heartfill-tmp." + ended + ".",  // an empty counter
                                ".heartfill-tmp.x" + ended + ".0",
                                ".heartfill-tmp.0.0",
                                ".heartfill-tmp." + ended + ".1.QRM_save.txt",
                                ".QRM_save.txt.tmp." + ended + ".0",
                                ".f.tmp." + ended + ".3"};
  for (const auto& entry : fs::directory_iterator(others)) {
    fs::copy_file(entry.path(), folder / entry.path().filename());
    kept.insert(entry.path().filename().string());
  }
  ASSERT_TRUE(kept.count(".notes.tmp.999998.3"));
  const std::set<std::string> stray = {".heartfill-tmp." + ended + ".0",
                                       ".heartfill-tmp." + ended + ".18446744073709551615"};
  for (const std::string& name : stray) std::ofstream(folder / name) << "half";
  for (const std::string& name : kept)
    if (!fs::exists(folder / name)) std::ofstream(folder / name) << "keep";

  FolderStorage storage(folder.string(), sink());

  EXPECT_EQ(files(), kept);
  for (const auto& entry : fs::directory_iterator(others)) {
    EXPECT_EQ(content_of(folder / entry.path().filename()), content_of(entry.path()))
        << entry.path().filename();
  }
  ASSERT_EQ(log.size(), 1u) << log_text();
  EXPECT_EQ(log[0], "storage: removed 2 temporary file(s) of writers that no longer run");
}

TEST_F(FolderStorageTest, AFailedReadGivesNothingAndSaysWhy) {
  {
    FolderStorage plain(folder.string());
    ASSERT_TRUE(plain.write_atomic("f", "content"));
  }
  FolderStorage storage(folder.string(), sink(), std::make_shared<ReadFails>());
  EXPECT_EQ(storage.read("f"), std::nullopt);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find(std::generic_category().message(EIO)), std::string::npos) << log[0];
}

TEST_F(FolderStorageTest, AFileInThePlaceOfTheFolderFailsEveryWrite) {
  fs::create_directories(root);
  std::ofstream(folder) << "not a folder";
  FolderStorage storage(folder.string(), sink());
  EXPECT_FALSE(log.empty());
  log.clear();
  EXPECT_FALSE(storage.write_atomic("f", "data"));
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(content_of(folder), "not a folder");
}

// File operations that fail at one chosen step, with a chosen errno.
enum class Step { create_temp, write, write_no_progress, sync_file, close_file, rename };

struct FailingOps : FileOps {
  Step step;
  int error;
  FailingOps(Step s, int e) : step(s), error(e) {}

  int fail() {
    errno = error;
    return -1;
  }
  int open(const char* path, int flags, mode_t mode) override {
    if ((flags & O_CREAT) != 0 && step == Step::create_temp) {
      return fail();
    }
    const int fd = FileOps::open(path, flags, mode);
    if ((flags & O_CREAT) != 0) {
      temp_fd = fd;
    }
    return fd;
  }
  ssize_t write(int fd, const void* data, size_t size) override {
    if (step == Step::write && fd == temp_fd) {
      return fail();
    }
    if (step == Step::write_no_progress && fd == temp_fd) {
      return 0;
    }
    return FileOps::write(fd, data, size);
  }
  int fsync(int fd) override {
    return step == Step::sync_file && fd == temp_fd ? fail() : FileOps::fsync(fd);
  }
  int close(int fd) override {
    // A failing close still releases the descriptor, as on this system.
    const int result = FileOps::close(fd);
    if (fd == temp_fd) {
      temp_fd = -1;
      return step == Step::close_file ? fail() : result;
    }
    return result;
  }
  int rename(const char* from, const char* to) override {
    return step == Step::rename ? fail() : FileOps::rename(from, to);
  }

  int temp_fd = -1;
};

struct FailureCase {
  const char* what;
  Step step;
  int error;
  const char* logged_step;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.what;
}

class FailingWrite : public FolderStorageTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailingWrite, LeavesTheOldFileAndNoTemporaryFile) {
  const FailureCase& c = GetParam();
  const std::string old_content = "old content\n\0\xFF with bytes"s;
  {
    FolderStorage plain(folder.string());
    ASSERT_TRUE(plain.write_atomic("QRM_save.txt", old_content));
  }
  FolderStorage storage(folder.string(), sink(), std::make_shared<FailingOps>(c.step, c.error));

  EXPECT_FALSE(storage.write_atomic("QRM_save.txt", "new content that must not appear"));

  EXPECT_EQ(content_of(folder / "QRM_save.txt"), old_content);
  EXPECT_EQ(files(), std::set<std::string>{"QRM_save.txt"});
  ASSERT_EQ(log.size(), 1u) << log_text();
  EXPECT_NE(log[0].find("QRM_save.txt"), std::string::npos) << log[0];
  EXPECT_NE(log[0].find(c.logged_step), std::string::npos) << log[0];
  const std::string reason = std::generic_category().message(c.error);
  EXPECT_NE(log[0].find(reason), std::string::npos) << log[0] << " lacks " << reason;
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, FailingWrite,
    testing::Values(
        FailureCase{"create_temp", Step::create_temp, EACCES, "create a temporary file"},
        FailureCase{"write", Step::write, ENOSPC, "write the temporary file"},
        FailureCase{"write_no_progress", Step::write_no_progress, EIO, "write the temporary file"},
        FailureCase{"sync_file", Step::sync_file, EIO, "sync the temporary file"},
        FailureCase{"close_file", Step::close_file, EDQUOT, "close the temporary file"},
        FailureCase{"rename", Step::rename, EXDEV, "rename the temporary file"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.what); });

// Short writes and interrupted calls are resumed: a write of a few bytes at a time, with every
// other call interrupted, still stores every byte.
struct StutteringOps : FileOps {
  bool interrupt = false;
  ssize_t write(int fd, const void* data, size_t size) override {
    interrupt = !interrupt;
    if (interrupt) {
      errno = EINTR;
      return -1;
    }
    return FileOps::write(fd, data, std::min<size_t>(size, 3));
  }
  int fsync(int fd) override {
    interrupt = !interrupt;
    if (interrupt) {
      errno = EINTR;
      return -1;
    }
    return FileOps::fsync(fd);
  }
};

TEST_F(FolderStorageTest, ResumesShortAndInterruptedWrites) {
  FolderStorage storage(folder.string(), sink(), std::make_shared<StutteringOps>());
  const std::string data = "UGxheWVyfDF8MHwwfDB8MHwwfA== and then some more bytes";
  ASSERT_TRUE(storage.write_atomic("f", data)) << log_text();
  EXPECT_EQ(content_of(folder / "f"), data);
}

// Once the rename has happened the new content is in place; a folder that cannot be synced
// afterwards is still reported, since the new content may not survive a power loss.
struct FolderSyncFails : FileOps {
  int fsync(int fd) override {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
      errno = EIO;
      return -1;
    }
    return FileOps::fsync(fd);
  }
};

TEST_F(FolderStorageTest, ReportsAFolderThatCannotBeSynced) {
  FolderStorage storage(folder.string(), sink(), std::make_shared<FolderSyncFails>());
  EXPECT_FALSE(storage.write_atomic("f", "new"));
  EXPECT_EQ(content_of(folder / "f"), "new");
  EXPECT_EQ(files(), std::set<std::string>{"f"});
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("power loss"), std::string::npos) << log[0];
}

// The content of write number `n`: its number first, then a body whose length and bytes depend
// on n, so that a torn or mixed file is told apart from every state that was written.
std::string state(long n) {
  std::string s = "state " + std::to_string(n) + "\n";
  s.append(20000 + static_cast<std::size_t>(n * 7919 % 60000), static_cast<char>('a' + n % 26));
  s += "\nend " + std::to_string(n);
  return s;
}

// The number of the state a content is, or -1 when it is none of them.
long state_number(const std::string& content) {
  if (content.rfind("state ", 0) != 0) {
    return -1;
  }
  const long n = std::strtol(content.c_str() + 6, nullptr, 10);
  return state(n) == content ? n : -1;
}

// A child process rewrites the file in a loop and is killed at random moments; every time, the
// file is one whole state, never older than the last one seen. Written at once, and handed to
// the writer thread (whose end is never reached: the kill comes first).
struct WriteWay {
  const char* name;
  FolderStorage::Writes writes;
};

void PrintTo(const WriteWay& w, std::ostream* os) {
  *os << w.name;
}

class KilledWriter : public FolderStorageTest, public testing::WithParamInterface<WriteWay> {};

TEST_P(KilledWriter, LeavesAWholeState) {
  const FolderStorage::Writes writes = GetParam().writes;
  FolderStorage storage(folder.string(), sink());
  ASSERT_TRUE(storage.write_atomic("f", state(0)));
  std::mt19937 random(12345);
  constexpr int rounds = 40;
  long last = 0;
  int advanced = 0;
  for (int round = 1; round <= rounds; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
      FolderStorage writer(folder.string(), {}, std::make_shared<FileOps>(), writes);
      for (long n = round * 1000000L; n < round * 1000000L + 999999; ++n) {
        writer.write_soon("f", state(n));
      }
      ::_exit(0);
    }
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    const std::optional<std::string> content = storage.read("f");
    ASSERT_TRUE(content.has_value()) << "round " << round;
    const long n = state_number(*content);
    ASSERT_GE(n, last) << "round " << round << ": the file is no whole state or an older one ("
                       << content->size() << " bytes)";
    advanced += n > last;
    last = n;
  }
  RecordProperty("rounds_with_new_state", advanced);
  EXPECT_GT(advanced, 0) << "no write finished before a kill; the test did not exercise them";
  // Each writer removed the strays of the killed ones before it; a last start removes the rest.
  FolderStorage next_start(folder.string());
  EXPECT_EQ(files(), std::set<std::string>{"f"});
  EXPECT_TRUE(log.empty()) << log_text();
}

INSTANTIATE_TEST_SUITE_P(BothWays, KilledWriter,
                         testing::Values(WriteWay{"AtOnce", FolderStorage::Writes::at_once},
                                         WriteWay{"Behind", FolderStorage::Writes::behind}),
                         [](const testing::TestParamInfo<WriteWay>& info) {
                           return std::string(info.param.name);
                         });

// Written behind: the first write's sync waits until the test lets it go, so that the writes
// handed over meanwhile are seen to wait and be written as one. Counts the renames (one per
// write that reached its end) and notes the threads that sync.
struct GatedOps : FileOps {
  std::mutex mutex;
  std::condition_variable open_gate;
  bool gate_open = false;
  bool first_sync_reached = false;
  std::condition_variable reached;
  std::atomic<int> renames{0};
  std::atomic<bool> synced_on_caller{false};
  std::thread::id caller = std::this_thread::get_id();
  int fsync(int fd) override {
    if (std::this_thread::get_id() == caller) synced_on_caller = true;
    std::unique_lock<std::mutex> lock(mutex);
    first_sync_reached = true;
    reached.notify_all();
    open_gate.wait(lock, [this] { return gate_open; });
    return FileOps::fsync(fd);
  }
  int rename(const char* from, const char* to) override {
    ++renames;
    return FileOps::rename(from, to);
  }
  void wait_for_first_sync() {
    std::unique_lock<std::mutex> lock(mutex);
    reached.wait(lock, [this] { return first_sync_reached; });
  }
  void open() {
    std::lock_guard<std::mutex> lock(mutex);
    gate_open = true;
    open_gate.notify_all();
  }
};

TEST_F(FolderStorageTest, WritesBehindCoalesceAndTheNewestLands) {
  auto ops = std::make_shared<GatedOps>();
  {
    FolderStorage storage(folder.string(), sink(), ops, FolderStorage::Writes::behind);
    ASSERT_TRUE(storage.write_soon("f", "first"));
    ops->wait_for_first_sync();  // the first write runs and waits on its sync
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(storage.write_soon("f", "then " + std::to_string(i)));
    ASSERT_TRUE(storage.write_soon("g", "other"));
    EXPECT_EQ(ops->renames, 0);  // nothing has waited for the disk on this thread
    ops->open();
    // A read waits for what was handed over before it.
    EXPECT_EQ(storage.read("f"), std::optional<std::string>("then 99"));
    EXPECT_EQ(storage.read("g"), std::optional<std::string>("other"));
    // The first write, then one for the hundred that waited, and one for g.
    EXPECT_EQ(ops->renames, 3);
    ASSERT_TRUE(storage.write_soon("f", "last before the end"));
  }
  EXPECT_FALSE(ops->synced_on_caller);
  // The storage's end wrote the last one.
  EXPECT_EQ(content_of(folder / "f"), "last before the end");
  EXPECT_EQ(files(), (std::set<std::string>{"f", "g"}));
  EXPECT_TRUE(log.empty()) << log_text();
}

// A write behind that fails leaves the old file, and says why on the owner's thread once it
// reports, not on the writer's; a refused name is refused at once.
TEST_F(FolderStorageTest, AFailedWriteBehindIsReportedOnTheOwnersThread) {
  {
    FolderStorage plain(folder.string());
    ASSERT_TRUE(plain.write_atomic("QRM_save.txt", "old"));
  }
  std::vector<std::thread::id> logged_on;
  FolderStorage storage(
      folder.string(),
      [&](const std::string& line) {
        log.push_back(line);
        logged_on.push_back(std::this_thread::get_id());
      },
      std::make_shared<FailingOps>(Step::sync_file, EIO), FolderStorage::Writes::behind);
  EXPECT_TRUE(storage.write_soon("QRM_save.txt", "new"));
  storage.settle();
  ASSERT_EQ(log.size(), 1u) << log_text();
  EXPECT_NE(log[0].find("sync the temporary file"), std::string::npos) << log[0];
  EXPECT_EQ(logged_on[0], std::this_thread::get_id());
  EXPECT_EQ(content_of(folder / "QRM_save.txt"), "old");
  EXPECT_EQ(files(), std::set<std::string>{"QRM_save.txt"});
  EXPECT_FALSE(storage.write_soon("../escape", "x"));
  EXPECT_EQ(log.size(), 2u);
}

}  // namespace
}  // namespace heartfill
