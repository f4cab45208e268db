#include "platform/sdl/page_gl.hpp"

namespace heartfill::sdl {

bool gl_known_on_cpu() {
  return false;
}

}  // namespace heartfill::sdl
