// The app's storage area: a flat folder of small files addressed by bare names.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace heartfill {

// What a bounded read found. `absent` is only ever a file that is not there: a file that is
// there but cannot be read (no permission, an I/O error, a folder in its place) is `failed`,
// so that callers never mistake it for a first run and write over it.
struct StoredFile {
  enum class Status { ok, absent, failed, too_large };
  Status status = Status::absent;
  std::string content;  // the whole file when ok; empty otherwise
};

class Storage {
 public:
  virtual ~Storage() = default;
  // Reads the file if it holds at most `limit` bytes; a larger file is `too_large` and only
  // `limit` + 1 bytes of it are ever read. Failures other than absence are logged.
  virtual StoredFile read_bounded(std::string_view name, std::size_t limit) = 0;
  // The whole file, or nothing when it does not exist or cannot be read.
  std::optional<std::string> read(std::string_view name) {
    StoredFile f = read_bounded(name, std::numeric_limits<std::size_t>::max() - 1);
    if (f.status != StoredFile::Status::ok) return std::nullopt;
    return std::move(f.content);
  }
  virtual bool exists(std::string_view name) = 0;
  // Replaces the file so that a crash or a failure at any point leaves either the old content
  // or the new one, never a mix or nothing. Returns false (and logs why) when it failed; the
  // old file is then untouched.
  virtual bool write_atomic(std::string_view name, std::string_view data) = 0;
  // Hands the file's new content over to be written as write_atomic writes it, perhaps later
  // and on another thread, so that the caller does not wait for the disk. Of the contents
  // handed over for one name before its write begins only the newest is written. Every other
  // call on the storage first waits for the writes handed over before it, so it sees them, and
  // the storage's end writes what is still to be written. Returns false (logged) when the name
  // is refused or, written at once, the write failed; a later failure is logged when it
  // happens. This default writes at once.
  virtual bool write_soon(std::string_view name, std::string_view data) {
    return write_atomic(name, data);
  }
  // Renames the file `from` to `to` while nothing stands at `to`: whatever is there (a file, a
  // link, a folder) is never replaced nor followed, and the rename fails. False (logged) when it
  // failed; `from` is then where it was.
  virtual bool rename(std::string_view from, std::string_view to) = 0;
  // The names of the regular files in the area (no links, no folders), in name order.
  virtual std::vector<std::string> files() = 0;
  // Removes the regular file `name` (never a link or a folder). False (logged) when it failed.
  virtual bool remove(std::string_view name) = 0;
  // The full path of a file in the area, for writers that need one (screenshots). Empty when
  // the name is not a bare file name.
  virtual std::string path_of(std::string_view name) = 0;
};

// Accepts only bare file names: no folder separators, not "." or "..", no NUL, not empty.
bool is_bare_file_name(std::string_view name);

}  // namespace heartfill
