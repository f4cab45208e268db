/*
 * Maps each OsType to a lowercase string literal, which callers must not free.
 */
#include "platform/types.hpp"

namespace heartfill {

const char* os_type_name(OsType os) {
  switch (os) {
    case OsType::android:
      return "android";
    case OsType::ios:
      return "ios";
    case OsType::windows:
      return "windows";
    case OsType::linux:
      return "linux";
    case OsType::macos:
      return "macos";
    case OsType::other:
      return "other";
  }
  // Reached only by a value cast from outside the enumerators.
  return "other";
}

}  // namespace heartfill
