// The storage area as a folder on disk (POSIX).
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_ops.hpp"
#include "platform/file_replacer.hpp"
#include "platform/storage.hpp"

namespace heartfill {

using LogSink = std::function<void(const std::string&)>;

// A flat folder of files addressed by bare names (is_bare_file_name); any other name is refused
// and logged. The folder, and any missing parent, is created when the storage is made and
// again before a write if it has gone.
//
// write_atomic replaces the file through a FileReplacer (file_replacer.hpp: a temporary file of
// the app's own, synced, renamed over the target, the folder synced). A failure at any step up
// to and including the rename leaves the old file as it was, logs the step and the system's
// reason and returns false. A failure to sync the folder after the rename is also logged and
// returns false, but the new content is then already in place: only its survival of a power
// loss is in doubt. A process killed during a write leaves the old or the new content and at
// most a stray temporary file, which no later read sees and the next start removes (only the
// app's own temporary names whose writer no longer runs; nothing else in the folder).
//
// With Writes::behind, write_soon hands the content to one writer thread of the storage's own
// (started with the storage), which writes it by the same steps; what is handed over
// while a write runs waits, and of it only the newest content of each name is written. Every
// other call first waits until the writer has written all it was given (settle), and the
// storage's end writes the rest and joins the thread: a normal end loses no write, and a
// process killed at any moment leaves each file old or new and whole. The writer's log lines
// are passed on on the owner's thread, by report() (the host calls it once a step) or settle().
// With Writes::at_once (the default) write_soon is write_atomic.
class FolderStorage : public Storage {
 public:
  enum class Writes { at_once, behind };
  explicit FolderStorage(std::string folder, LogSink log = {},
                         std::shared_ptr<FileOps> ops = std::make_shared<FileOps>(),
                         Writes writes = Writes::at_once);
  ~FolderStorage() override;
  FolderStorage(const FolderStorage&) = delete;
  FolderStorage& operator=(const FolderStorage&) = delete;

  StoredFile read_bounded(std::string_view name, std::size_t limit) override;
  bool exists(std::string_view name) override;
  bool write_atomic(std::string_view name, std::string_view data) override;
  bool write_soon(std::string_view name, std::string_view data) override;
  bool rename(std::string_view from, std::string_view to) override;
  std::vector<std::string> files() override;
  bool remove(std::string_view name) override;
  std::string path_of(std::string_view name) override;

  const std::string& folder() const { return folder_; }
  // Waits until every write handed to the writer thread is done, then reports.
  void settle();
  // Passes the writer thread's log lines so far to the log, on the caller's thread.
  void report();

 private:
  // The writer thread and what it is given, under `mutex`.
  struct Behind {
    std::mutex mutex;
    std::condition_variable wake;  // something to write, or the end
    std::condition_variable done;  // a batch written
    std::map<std::string, std::string> pending;
    bool busy = false;  // a batch is being written
    bool stop = false;
    std::vector<std::string> lines;  // log lines of the writer, not yet reported
    std::thread thread;
    std::thread::id writer;  // set by the thread itself
  };
  bool write_now(std::string_view name, std::string_view data);
  void write_behind();
  // path_of, or (logged as refused) "" for a name that is not bare.
  std::string path_or_refusal(std::string_view name);
  bool ensure_folder();
  void remove_stale_temporaries();
  void fail(std::string_view name, std::string_view step, int error);

  std::string folder_;
  LogSink log_;
  std::shared_ptr<FileOps> ops_;
  FileReplacer replacer_;
  std::unique_ptr<Behind> behind_;  // Writes::behind only
};

}  // namespace heartfill
