/*
 * Builds a new, default-constructed FileOps on every call, keeping none itself.
 */
#include "platform/sdl/storage_ops.hpp"

namespace heartfill::sdl {

std::shared_ptr<FileOps> host_file_ops() {
  return std::make_shared<FileOps>();
}

}  // namespace heartfill::sdl
