// The app's storage area: a flat folder of small files addressed by bare names.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace heartfill {

class Storage {
 public:
  virtual ~Storage() = default;
  // The whole file, or nothing when it does not exist or cannot be read.
  virtual std::optional<std::string> read(std::string_view name) = 0;
  virtual bool exists(std::string_view name) = 0;
  // Replaces the file so that a crash or a failure at any point leaves either the old content
  // or the new one, never a mix or nothing. Returns false (and logs why) when it failed; the
  // old file is then untouched.
  virtual bool write_atomic(std::string_view name, std::string_view data) = 0;
  // The full path of a file in the area, for writers that need one (screenshots). Empty when
  // the name is not a bare file name.
  virtual std::string path_of(std::string_view name) = 0;
};

// Accepts only bare file names: no folder separators, not "." or "..", no NUL, not empty.
bool is_bare_file_name(std::string_view name);

}  // namespace heartfill
