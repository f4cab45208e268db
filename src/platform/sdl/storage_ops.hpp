// The file-system calls under the host's storage area: the system's own on a desktop; in a
// browser the same calls on emscripten's file system, whose folder sync also makes the files
// lasting in the page's IndexedDB. Internal to the SDL host.
#pragma once

#include <memory>

#include "platform/folder_storage.hpp"

namespace heartfill::sdl {

std::shared_ptr<FileOps> host_file_ops();

}  // namespace heartfill::sdl
