#include "platform/file_ops.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace heartfill {

int FileOps::open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}
ssize_t FileOps::read(int fd, void* buffer, size_t size) {
  return ::read(fd, buffer, size);
}
ssize_t FileOps::write(int fd, const void* data, size_t size) {
  return ::write(fd, data, size);
}
int FileOps::fsync(int fd) {
  return ::fsync(fd);
}
int FileOps::close(int fd) {
  return ::close(fd);
}
int FileOps::rename(const char* from, const char* to) {
  return ::rename(from, to);
}
int FileOps::rename_noreplace(const char* from, const char* to) {
#if defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  // EINVAL: a file system without the flag; ENOSYS: a kernel without the call.
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
  // link() never replaces what stands at `to`, a link included, and never follows one there.
  if (::link(from, to) != 0) return -1;
  return ::unlink(from);
}
int FileOps::unlink(const char* path) {
  return ::unlink(path);
}
int FileOps::mkdir(const char* path, mode_t mode) {
  return ::mkdir(path, mode);
}
int FileOps::stat(const char* path, struct stat* info) {
  return ::stat(path, info);
}
int FileOps::lstat(const char* path, struct stat* info) {
  return ::lstat(path, info);
}
int FileOps::fstat(int fd, struct stat* info) {
  return ::fstat(fd, info);
}

}  // namespace heartfill
