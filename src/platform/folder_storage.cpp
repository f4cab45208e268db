/*
 * Reads, writes, renames, lists and removes bare-named files in one folder, with an optional
 * thread for writing behind the caller. Both ways of writing end in write_now, which checks the
 * name, restores the folder if needed and has the FileReplacer swap the content in. Behind mode
 * shares a map of pending contents, a busy flag and queued log lines under one mutex, which is not
 * held during disk work. Calls that depend on what is on disk settle first, so they see the writes
 * handed over before them.
 */
#include "platform/folder_storage.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace heartfill {

namespace {

constexpr mode_t folder_mode = 0777;  // narrowed by the process's umask

std::string reason(int error) {
  return std::generic_category().message(error);
}

// Whether a process with this id runs. A process of another user counts as running (EPERM):
// only a clear "no such process" lets its files go.
bool process_runs(pid_t pid) {
  // Signal 0 is not delivered; kill only checks that the process exists and may be signalled.
  return ::kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

FolderStorage::FolderStorage(std::string folder, LogSink log, std::shared_ptr<FileOps> ops,
                             Writes writes)
    : folder_(std::move(folder)),
      log_(std::move(log)),
      ops_(std::move(ops)),
      replacer_(ops_),
      behind_(writes == Writes::behind ? std::make_unique<Behind>() : nullptr) {
  // Strips trailing slashes, so "saves//" becomes "saves"; the size check keeps the root "/" from
  // being emptied and then turned into ".".
  while (folder_.size() > 1 && folder_.back() == '/') {
    folder_.pop_back();
  }
  if (folder_.empty()) {
    folder_ = ".";
  }
  // Both steps run before the writer thread starts. Until then behind_->writer is the default id,
  // which matches no running thread, so failures here go straight to the log.
  if (ensure_folder()) {
    remove_stale_temporaries();
  }
  // The writer starts with the storage, not at its first write on the frame loop: a thread
  // cannot start while another thread opens a library (the host opens one as it starts), and
  // the first write would wait for that.
  if (behind_) behind_->thread = std::thread([this] { write_behind(); });
}

void FolderStorage::remove_stale_temporaries() {
  std::error_code error;
  std::filesystem::directory_iterator it(folder_, error);
  if (error) {
    fail(folder_, "cannot list the storage folder for stray temporary files", error.value());
    return;
  }
  int removed = 0;
  // With an error_code, a failed increment does not throw: the iterator becomes equal to end and
  // the loop finishes.
  for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
    const std::string file = it->path().filename().string();
    const pid_t writer = temp_file_writer(file);
    // The test for 0 comes first because kill with id 0 would address the whole process group.
    // This process's own temporaries stay too, since it runs.
    if (writer == 0 || process_runs(writer)) {
      continue;
    }
    const std::string path = folder_ + "/" + file;
    if (ops_->unlink(path.c_str()) == 0) {
      ++removed;
    } else if (errno != ENOENT) {
      // ENOENT means the file is already gone, which is the result wanted here.
      fail(file, "cannot remove a stray temporary file", errno);
    }
  }
  if (removed > 0 && log_) {
    log_("storage: removed " + std::to_string(removed) +
         " temporary file(s) of writers that no longer run");
  }
}

FolderStorage::~FolderStorage() {
  if (!behind_) return;
  {
    std::lock_guard<std::mutex> lock(behind_->mutex);
    // Set under the mutex, so the writer cannot miss it between testing its condition and going to
    // sleep. Contents still pending are written before the thread ends.
    behind_->stop = true;
  }
  behind_->wake.notify_one();
  if (behind_->thread.joinable()) behind_->thread.join();
  // After the join no more lines can be queued, so this passes on the last of them.
  report();
}

// Takes behind_->mutex, which is not recursive, so a caller must not hold it: write_soon checks
// the name before locking, and write_behind unlocks before it writes. An error of 0 means there is
// no system reason to append.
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
    // The writer thread's lines wait for the owner's thread: the log is not shared.
    if (behind_) {
      std::lock_guard<std::mutex> lock(behind_->mutex);
      if (std::this_thread::get_id() == behind_->writer) {
        behind_->lines.push_back(std::move(line));
        return;
      }
    }
    log_(line);
  }
}

void FolderStorage::report() {
  if (!behind_) return;
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(behind_->mutex);
    // The swap empties the queue, so each line is passed on once, and the sink runs after the lock
    // is released, without holding up the writer.
    lines.swap(behind_->lines);
  }
  if (log_)
    for (const std::string& line : lines) log_(line);
}

// Must not be called on the writer thread, which would wait for its own busy flag to clear.
void FolderStorage::settle() {
  if (!behind_) return;
  {
    std::unique_lock<std::mutex> lock(behind_->mutex);
    // An empty map is not enough: the writer empties it before it writes the batch, and busy
    // covers the time until that batch is finished.
    behind_->done.wait(lock, [this] { return behind_->pending.empty() && !behind_->busy; });
  }
  report();
}

// In behind mode true means accepted, not written; a later failure shows only in the log.
bool FolderStorage::write_soon(std::string_view name, std::string_view data) {
  if (!behind_) return write_atomic(name, data);
  if (!is_bare_file_name(name)) {
    fail(name, "refused: not a bare file name", 0);
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(behind_->mutex);
    // Copied, since the views may not outlive the call. Two contents for one name before the
    // writer takes the batch leave one entry, holding the second.
    behind_->pending[std::string(name)] = std::string(data);
  }
  behind_->wake.notify_one();
  return true;
}

void FolderStorage::write_behind() {
  Behind& b = *behind_;
  std::unique_lock<std::mutex> lock(b.mutex);
  b.writer = std::this_thread::get_id();
  for (;;) {
    b.wake.wait(lock, [&] { return b.stop || !b.pending.empty(); });
    // The wait ends on stop or on pending work, so an empty map here means stop. If both hold, the
    // batch is written first and the next round ends the thread.
    if (b.pending.empty()) return;  // the end, with nothing left to write
    std::map<std::string, std::string> batch;
    batch.swap(b.pending);
    // Set under the same lock as the swap, so settle never finds the map empty and busy false
    // while a batch is still unwritten.
    b.busy = true;
    lock.unlock();
    // The map gives name order, not the order in which the contents were handed over.
    for (const auto& [name, data] : batch) write_now(name, data);
    lock.lock();
    b.busy = false;
    b.done.notify_all();
  }
}

bool FolderStorage::ensure_folder() {
  struct stat info {};
  // stat follows links, so a link to a folder is accepted as the storage folder.
  if (ops_->stat(folder_.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      return true;
    }
    fail(folder_, "the storage folder is not a folder", ENOTDIR);
    return false;
  }
  // Creates each missing folder of the path in turn, from the outermost.
  for (std::size_t pos = 1; pos <= folder_.size(); ++pos) {
    // For "a/b/c" the cuts fall at 1, 3 and 5, giving "a", "a/b" and "a/b/c". Starting at 1 keeps
    // the leading slash of an absolute path from giving an empty part.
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

std::string FolderStorage::path_or_refusal(std::string_view name) {
  std::string path = path_of(name);
  if (path.empty()) fail(name, "refused: not a bare file name", 0);
  return path;
}

StoredFile FolderStorage::read_bounded(std::string_view name, std::size_t limit) {
  settle();
  using Status = StoredFile::Status;
  StoredFile result;
  const std::string path = path_or_refusal(name);
  if (path.empty()) {
    result.status = Status::failed;
    return result;
  }
  // Non-blocking, so that a pipe or a device in the file's place cannot stall the read; it is
  // refused below as not a regular file.
  const int fd = ops_->open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
  if (fd < 0) {
    if (errno == ENOENT) {
      result.status = Status::absent;
    } else {
      fail(name, "cannot open for reading", errno);
      result.status = Status::failed;
    }
    return result;
  }
  // Drops what was read so far, so a failed read returns no partial content. Callers log first,
  // because close may change errno.
  auto give_up = [&](Status status) {
    ops_->close(fd);
    result.content.clear();
    result.status = status;
    return result;
  };
  struct stat info {};
  // Asks the open descriptor rather than the path, so the answer is about the very file that is
  // read.
  if (ops_->fstat(fd, &info) != 0) {
    fail(name, "cannot read", errno);
    return give_up(Status::failed);
  }
  if (!S_ISREG(info.st_mode)) {
    fail(name, "cannot read: not a regular file", 0);
    return give_up(Status::failed);
  }
  char buffer[16384];
  for (;;) {
    // Never more than one byte past the limit, which is enough to know the file is too large.
    const std::size_t room = limit - result.content.size() + 1;
    // With a limit of 10 and 10 bytes read, room is 1: one more byte makes 11 and too_large, while
    // end of file leaves a full file that is ok.
    const ssize_t n = ops_->read(fd, buffer, std::min(sizeof buffer, room));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      fail(name, "cannot read", errno);
      return give_up(Status::failed);
    }
    if (n == 0) {
      break;
    }
    result.content.append(buffer, static_cast<std::size_t>(n));
    if (result.content.size() > limit) {
      fail(name, "larger than the " + std::to_string(limit) + " bytes it may hold; not read", 0);
      return give_up(Status::too_large);
    }
  }
  ops_->close(fd);
  result.status = Status::ok;
  return result;
}

bool FolderStorage::exists(std::string_view name) {
  settle();
  const std::string path = path_or_refusal(name);
  if (path.empty()) return false;
  struct stat info {};
  return ops_->stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderStorage::rename(std::string_view from, std::string_view to) {
  settle();
  const std::string source = path_of(from);
  const std::string target = path_of(to);
  if (source.empty() || target.empty()) {
    fail(source.empty() ? from : to, "refused: not a bare file name", 0);
    return false;
  }
  if (ops_->rename_noreplace(source.c_str(), target.c_str()) != 0) {
    fail(from, "cannot rename to " + std::string(to), errno);
    return false;
  }
  // The move has already happened here, so false does not prove that the old name still stands.
  if (!replacer_.sync_folder(folder_)) {
    fail(from, "renamed, but the storage folder cannot be synced", errno);
    return false;
  }
  return true;
}

bool FolderStorage::write_atomic(std::string_view name, std::string_view data) {
  // Without this wait, an older content still pending for the same name could be written after
  // this one and replace it.
  settle();
  return write_now(name, data);
}

// Runs on the caller's thread or on the writer thread, so it must not settle.
bool FolderStorage::write_now(std::string_view name, std::string_view data) {
  if (path_or_refusal(name).empty()) return false;
  if (!ensure_folder()) {
    fail(name, "not written: no storage folder", 0);
    return false;
  }

  if (const auto failure = replacer_.replace(folder_, std::string(name), data)) {
    fail(name, failure->step, failure->error);
    return false;
  }
  return true;
}

std::vector<std::string> FolderStorage::files() {
  settle();
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator it(folder_, error);
  if (error) {
    fail(folder_, "cannot list the storage folder", error.value());
    return names;
  }
  for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
    // symlink_status: a link is not a file of the area, whatever it points at.
    if (it->symlink_status(error).type() == std::filesystem::file_type::regular) {
      names.push_back(it->path().filename().string());
    }
  }
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

bool FolderStorage::remove(std::string_view name) {
  settle();
  const std::string path = path_or_refusal(name);
  if (path.empty()) return false;
  struct stat info {};
  // lstat looks at the link itself, so a link is refused even when it points at a regular file.
  if (ops_->lstat(path.c_str(), &info) != 0) {
    fail(name, "cannot remove", errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    fail(name, "not removed: not a regular file", 0);
    return false;
  }
  if (ops_->unlink(path.c_str()) != 0) {
    fail(name, "cannot remove", errno);
    return false;
  }
  return true;
}

}  // namespace heartfill
