// Files replaced whole, for every writer of the app (the storage area's files, screenshots).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_ops.hpp"

namespace heartfill {

// Every temporary file the app makes is named ".heartfill-tmp.<pid>.<n>" (the writer's process
// id, a number of the writer's), in the folder of the file it will replace, so that the rename
// stays in one file system. The start-up clean-up removes only names of exactly this form: a
// file of anyone else's, whatever its name, is never the app's to remove.
inline constexpr std::string_view temp_file_prefix = ".heartfill-tmp.";

// The process id in `name` when it is one of the app's temporary names, or 0.
pid_t temp_file_writer(std::string_view name);

// A step of a replacement that failed: what it was (a phrase for the log, "cannot write the
// temporary file") and the system's errno. `replaced` is true only when the new content is in
// place and what failed was the sync of the folder after it.
struct ReplaceFailure {
  std::string step;
  int error = 0;
  bool replaced = false;
};

// Replaces a file so that a crash or a failure at any point leaves either the old content or the
// new one, never a mix or nothing: the new content goes to a temporary file created new (created
// exclusively and never through a link: a file or a link already standing at a temporary name is
// left alone and another name is taken), is synced and closed, and is renamed over the target;
// then the folder is synced. A failure up to and including the rename removes the temporary file
// and leaves the old file untouched. A process killed at any moment leaves the old or the new
// content and at most a stray temporary file. Safe to call from several threads.
class FileReplacer {
 public:
  explicit FileReplacer(std::shared_ptr<FileOps> ops);

  // Writes `data` as the file `name` in `folder` (a path of a folder, "." for the current one;
  // `name` a bare file name). Nothing when every step succeeded.
  std::optional<ReplaceFailure> replace(const std::string& folder, const std::string& name,
                                        std::string_view data);
  // Syncs a folder, so that a rename in it survives a power loss. False with errno set.
  bool sync_folder(const std::string& folder);

  FileOps& ops() { return *ops_; }

 private:
  bool write_all(int fd, std::string_view data);

  std::shared_ptr<FileOps> ops_;
  // The temporary names' numbers: a random start, so that the names are not known ahead.
  std::atomic<unsigned long> counter_;
};

}  // namespace heartfill
