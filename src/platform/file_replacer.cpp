#include "platform/file_replacer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <random>

#include "core/number_text.hpp"

namespace heartfill {

namespace {

constexpr mode_t file_mode = 0666;  // narrowed by the process's umask
// Names taken by something else before one is free: a bound, so that a folder full of them
// fails the write rather than trying for ever.
constexpr int temp_name_attempts = 100;

unsigned long random_start() {
  std::random_device device;
  return static_cast<unsigned long>(device()) << 16 ^ device();
}

}  // namespace

pid_t temp_file_writer(std::string_view name) {
  if (!name.starts_with(temp_file_prefix)) return 0;
  const std::string_view tail = name.substr(temp_file_prefix.size());
  const std::size_t dot = tail.find('.');
  if (dot == std::string_view::npos) return 0;
  const std::optional<std::uint64_t> pid = core::text_to_count(tail.substr(0, dot));
  const std::optional<std::uint64_t> counter = core::text_to_count(tail.substr(dot + 1));
  if (!pid || !counter || *pid == 0 ||
      *pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) {
    return 0;
  }
  return static_cast<pid_t>(*pid);
}

FileReplacer::FileReplacer(std::shared_ptr<FileOps> ops)
    : ops_(std::move(ops)), counter_(random_start()) {}

bool FileReplacer::write_all(int fd, std::string_view data) {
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

bool FileReplacer::sync_folder(const std::string& folder) {
  const int fd = ops_->open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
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

std::optional<ReplaceFailure> FileReplacer::replace(const std::string& folder,
                                                    const std::string& name,
                                                    std::string_view data) {
  const std::string target = folder + "/" + name;
  // O_EXCL: a name that is taken (even by a link, which O_CREAT | O_EXCL never follows) fails
  // with EEXIST, and the next name is tried; O_NOFOLLOW says the same once more.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < temp_name_attempts && fd < 0; ++attempt) {
    temp = folder + "/" + std::string(temp_file_prefix) + std::to_string(::getpid()) + "." +
           std::to_string(counter_++);
    fd = ops_->open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, file_mode);
    if (fd < 0 && errno != EEXIST) {
      break;
    }
  }
  if (fd < 0) {
    return ReplaceFailure{"cannot create a temporary file", errno};
  }

  // On a failure below: closes (if still open) and removes the temporary file, keeping the
  // errno of the failed step.
  auto abandon = [&](std::string step, bool open) {
    const int error = errno;
    if (open) {
      ops_->close(fd);
    }
    ops_->unlink(temp.c_str());
    return ReplaceFailure{std::move(step), error};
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
  if (!sync_folder(folder)) {
    return ReplaceFailure{
        "replaced, but the folder cannot be synced; the new content may not survive a power loss",
        errno, true};
  }
  return std::nullopt;
}

}  // namespace heartfill
