// The browser's answer: a WebGL context of a canvas of its own (not the app's) names the real
// renderer through the debug renderer extension.
#include "platform/sdl/page_gl.hpp"

#include <emscripten.h>

namespace {

EM_JS(int, hf_page_gl_on_cpu, (), {
  try {
    const g = document.createElement("canvas").getContext("webgl");
    const e = g && g.getExtension("WEBGL_debug_renderer_info");
    const name = e ? String(g.getParameter(e.UNMASKED_RENDERER_WEBGL)) : "";
    const lose = g && g.getExtension("WEBGL_lose_context");
    if (lose) lose.loseContext();
    return / llvmpipe | softpipe | SwiftShader /.test(name) ? 1 : 0;
  } catch (err) {
    return 0;
  }
});

}  // namespace

namespace heartfill::sdl {

bool gl_known_on_cpu(SDL_Window*) {
  return hf_page_gl_on_cpu() != 0;
}

}  // namespace heartfill::sdl
