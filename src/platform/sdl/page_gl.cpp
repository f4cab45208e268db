// The desktop's answer, from the window's X server: with neither of its two ways of direct
// rendering (DRI3, DRI2) nor the proprietary GPU driver's own GLX, the system's GL can only
// rasterise on the CPU; so it does when told to by Mesa's setting for it. Xlib is not linked:
// its one call is looked up in the library SDL's X11 video has already opened.
#include "platform/sdl/page_gl.hpp"

#include <SDL_syswm.h>

#include <cstdlib>
#include <string_view>

namespace heartfill::sdl {

namespace {

// Mesa's setting that makes its GL rasterise on the CPU, when on.
bool software_gl_asked() {
  const char* v = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  if (!v) return false;
  const std::string_view s(v);
  return !s.empty() && s != "0" && s != "false" && s != "no";
}

}  // namespace

bool gl_known_on_cpu(SDL_Window* window) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!window || !SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
  if (software_gl_asked()) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
  void* xlib = SDL_LoadObject("libX11.so.6");
  if (!xlib) return false;
  using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  const auto query = reinterpret_cast<QueryExtension>(SDL_LoadFunction(xlib, "XQueryExtension"));
  auto offered = [&](const char* name) {
    int opcode = 0, event = 0, error = 0;
    return query(wm.info.x11.display, name, &opcode, &event, &error) != 0;
  };
  // No GLX at all: nothing is known, and SDL finds what it can draw with.
  const bool on_cpu =
      query && offered("GLX") && !offered("DRI3") && !offered("DRI2") && !offered("NV-GLX");
  SDL_UnloadObject(xlib);
  return on_cpu;
#else
  return false;
#endif
}

}  // namespace heartfill::sdl
