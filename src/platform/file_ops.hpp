// The file-system calls the app's writers make, one virtual function per call with the POSIX
// signature and result (-1 and errno on failure). The base class makes the real calls; tests
// derive from it to make a chosen step fail.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace heartfill {

class FileOps {
 public:
  virtual ~FileOps() = default;
  virtual int open(const char* path, int flags, mode_t mode);
  virtual ssize_t read(int fd, void* buffer, size_t size);
  virtual ssize_t write(int fd, const void* data, size_t size);
  virtual int fsync(int fd);
  virtual int close(int fd);
  // Replaces `to` (a link at `to` is replaced, never followed).
  virtual int rename(const char* from, const char* to);
  // Moves `from` to `to` only while nothing stands at `to` (a file, a link, a folder): EEXIST
  // otherwise, and `to` is left as it was. One step where the file system offers it, else a
  // second name and then the first removed (so a failure in between leaves both names).
  virtual int rename_noreplace(const char* from, const char* to);
  virtual int unlink(const char* path);
  virtual int mkdir(const char* path, mode_t mode);
  virtual int stat(const char* path, struct stat* info);
  virtual int lstat(const char* path, struct stat* info);
  virtual int fstat(int fd, struct stat* info);
};

}  // namespace heartfill
