#include "platform/storage.hpp"

namespace heartfill {

bool is_bare_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") {
    return false;
  }
  // Both separators are refused so that a name means the same file on every system.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace heartfill
