// Whether the system's GL is known, before any renderer is made, to rasterise on the CPU. A GL
// renderer made only to be dropped costs for the rest of the run: the driver it loaded stays
// mapped with its threads (a software GL's code generator alone keeps some 45 MB resident), and
// in a browser, where the WebGL's renderer name is masked from SDL, the window also loses its
// input. So the browser host asks the page (a headless browser's SwiftShader), and a desktop
// asks its X server whether any direct rendering to a GPU is offered (a virtual display offers
// none, and GL then rasterises on the CPU); the host then draws the window itself from the
// start. Where neither can tell (false), the host asks the GL renderer it made instead.
// Internal to the SDL host.
#pragma once

#include <SDL.h>

namespace heartfill::sdl {

// `window` is the app's window, open on SDL's video.
bool gl_known_on_cpu(SDL_Window* window);

}  // namespace heartfill::sdl
