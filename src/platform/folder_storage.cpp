#include "platform/folder_storage.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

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
int FileOps::unlink(const char* path) {
  return ::unlink(path);
}
int FileOps::mkdir(const char* path, mode_t mode) {
  return ::mkdir(path, mode);
}
int FileOps::stat(const char* path, struct stat* info) {
  return ::stat(path, info);
}

namespace {

constexpr mode_t file_mode = 0666;    // narrowed by the process's umask
constexpr mode_t folder_mode = 0777;  // likewise
constexpr int temp_name_attempts = 100;

std::string reason(int error) {
  return std::generic_category().message(error);
}

}  // namespace

FolderStorage::FolderStorage(std::string folder, LogSink log, std::shared_ptr<FileOps> ops)
    : folder_(std::move(folder)), log_(std::move(log)), ops_(std::move(ops)) {
  while (folder_.size() > 1 && folder_.back() == '/') {
    folder_.pop_back();
  }
  if (folder_.empty()) {
    folder_ = ".";
  }
  ensure_folder();
}

void FolderStorage::fail(std::string_view name, std::string_view step, int error) {
  if (log_) {
    std::string line = "storage: ";
    line += name;
    line += ": ";
    line += step;
    if (error != 0) {
      line += ": ";
      line += reason(error);
    }
    log_(line);
  }
}

bool FolderStorage::ensure_folder() {
  struct stat info {};
  if (ops_->stat(folder_.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      return true;
    }
    fail(folder_, "the storage folder is not a folder", ENOTDIR);
    return false;
  }
  // Creates each missing folder of the path in turn, from the outermost.
  for (std::size_t pos = 1; pos <= folder_.size(); ++pos) {
    if (pos != folder_.size() && folder_[pos] != '/') {
      continue;
    }
    const std::string part = folder_.substr(0, pos);
    if (ops_->mkdir(part.c_str(), folder_mode) != 0 && errno != EEXIST) {
      fail(folder_, "cannot create the storage folder " + part, errno);
      return false;
    }
  }
  return true;
}

std::string FolderStorage::path_of(std::string_view name) {
  if (!is_bare_file_name(name)) {
    return "";
  }
  return folder_ + "/" + std::string(name);
}

std::optional<std::string> FolderStorage::read(std::string_view name) {
  const std::string path = path_of(name);
  if (path.empty()) {
    fail(name, "refused: not a bare file name", 0);
    return std::nullopt;
  }
  const int fd = ops_->open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) {
    if (errno != ENOENT) {
      fail(name, "cannot open for reading", errno);
    }
    return std::nullopt;
  }
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ops_->read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      fail(name, "cannot read", errno);
      ops_->close(fd);
      return std::nullopt;
    }
    if (n == 0) {
      break;
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ops_->close(fd);
  return content;
}

bool FolderStorage::exists(std::string_view name) {
  const std::string path = path_of(name);
  if (path.empty()) {
    fail(name, "refused: not a bare file name", 0);
    return false;
  }
  struct stat info {};
  return ops_->stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderStorage::write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ops_->write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      if (n == 0) {
        errno = EIO;  // no progress: treated as an error rather than retried for ever
      }
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool FolderStorage::sync_folder() {
  const int fd = ops_->open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) {
    return false;
  }
  int result;
  while ((result = ops_->fsync(fd)) != 0 && errno == EINTR) {
  }
  const int error = errno;
  ops_->close(fd);
  errno = error;
  return result == 0;
}

bool FolderStorage::write_atomic(std::string_view name, std::string_view data) {
  const std::string target = path_of(name);
  if (target.empty()) {
    fail(name, "refused: not a bare file name", 0);
    return false;
  }
  if (!ensure_folder()) {
    fail(name, "not written: no storage folder", 0);
    return false;
  }

  // A fresh temporary file beside the target, so that the rename stays in one file system.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < temp_name_attempts && fd < 0; ++attempt) {
    temp = folder_ + "/." + std::string(name) + ".tmp." + std::to_string(::getpid()) + "." +
           std::to_string(temp_counter_++);
    fd = ops_->open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, file_mode);
    if (fd < 0 && errno != EEXIST) {
      break;
    }
  }
  if (fd < 0) {
    fail(name, "cannot create a temporary file", errno);
    return false;
  }

  // On a failure below: closes (if still open) and removes the temporary file, keeping the
  // errno of the failed step for the log.
  auto abandon = [&](std::string_view step, bool open) {
    const int error = errno;
    if (open) {
      ops_->close(fd);
    }
    ops_->unlink(temp.c_str());
    fail(name, step, error);
    return false;
  };

  if (!write_all(fd, data)) {
    return abandon("cannot write the temporary file", true);
  }
  int result;
  while ((result = ops_->fsync(fd)) != 0 && errno == EINTR) {
  }
  if (result != 0) {
    return abandon("cannot sync the temporary file", true);
  }
  // After a close interrupted by a signal the descriptor is released on this system, and the
  // data has been synced already, so only other close errors count as failures.
  if (ops_->close(fd) != 0 && errno != EINTR) {
    return abandon("cannot close the temporary file", false);
  }
  if (ops_->rename(temp.c_str(), target.c_str()) != 0) {
    return abandon("cannot rename the temporary file over the file", false);
  }
  if (!sync_folder()) {
    fail(name,
         "replaced, but the storage folder cannot be synced; the new content may not survive a "
         "power loss",
         errno);
    return false;
  }
  return true;
}

}  // namespace heartfill
