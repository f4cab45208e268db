// Whether the system's GL is known, before any renderer is made, to rasterise on the CPU. A
// browser masks its WebGL's renderer name from SDL, and a GL renderer made and then dropped
// there leaves the window without its input; so the browser host asks the page first (a
// headless browser's SwiftShader), and the host then draws the window itself from the start. A
// desktop knows nothing beforehand (false) and asks the GL renderer it made instead. Internal to
// the SDL host.
#pragma once

namespace heartfill::sdl {

bool gl_known_on_cpu();

}  // namespace heartfill::sdl
