// The storage area as a folder on disk (POSIX).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/storage.hpp"

namespace heartfill {

// The file-system calls FolderStorage makes, one virtual function per call with the POSIX
// signature and result (-1 and errno on failure). The base class makes the real calls; tests
// derive from it to make a chosen step fail.
class FileOps {
 public:
  virtual ~FileOps() = default;
  virtual int open(const char* path, int flags, mode_t mode);
  virtual ssize_t read(int fd, void* buffer, size_t size);
  virtual ssize_t write(int fd, const void* data, size_t size);
  virtual int fsync(int fd);
  virtual int close(int fd);
  virtual int rename(const char* from, const char* to);
  virtual int unlink(const char* path);
  virtual int mkdir(const char* path, mode_t mode);
  virtual int stat(const char* path, struct stat* info);
  virtual int fstat(int fd, struct stat* info);
};

using LogSink = std::function<void(const std::string&)>;

// A flat folder of files addressed by bare names (is_bare_file_name); any other name is refused
// and logged. The folder, and any missing parent, is created when the storage is made and
// again before a write if it has gone.
//
// write_atomic writes the data to a new temporary file in the same folder (named
// ".<name>.tmp.<pid>.<n>", created exclusively), syncs it, closes it, renames it over the
// target and syncs the folder. A failure at any step up to and including the rename removes
// the temporary file, leaves the old file as it was, logs the step and the system's reason and
// returns false. A failure to sync the folder after the rename is also logged and returns
// false, but the new content is then already in place: only its survival of a power loss is in
// doubt. A process killed during a write leaves the old or the new content and at most a
// stray temporary file, which no later read sees.
class FolderStorage : public Storage {
 public:
  explicit FolderStorage(std::string folder, LogSink log = {},
                         std::shared_ptr<FileOps> ops = std::make_shared<FileOps>());

  StoredFile read_bounded(std::string_view name, std::size_t limit) override;
  bool exists(std::string_view name) override;
  bool write_atomic(std::string_view name, std::string_view data) override;
  bool rename(std::string_view from, std::string_view to) override;
  std::string path_of(std::string_view name) override;

  const std::string& folder() const { return folder_; }

 private:
  bool ensure_folder();
  void remove_stale_temporaries();
  bool write_all(int fd, std::string_view data);
  bool sync_folder();
  void fail(std::string_view name, std::string_view step, int error);

  std::string folder_;
  LogSink log_;
  std::shared_ptr<FileOps> ops_;
  unsigned long temp_counter_ = 0;
};

}  // namespace heartfill
