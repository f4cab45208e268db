// The browser's frame loop and what the page reads of a run. The page's animation frames call
// `frame` once each; a release of the pointer (mouse or touch) or of a key also runs a frame at
// once, within the event, after SDL has taken it in, so that what the tap does happens inside
// the user's gesture: browsers open a link (window.open) only there. `frame` returns false once
// the program has ended, and no frame runs after that.
#pragma once

#include <functional>
#include <string>

#include "platform/types.hpp"

namespace heartfill::web {

void run_frames(std::function<bool()> frame);

// The run's exit status for the page (window.heartfillExit): 0, 1 or 2 as the desktop's.
void set_exit_status(int status);

// For the page's own figures: the time since navigation (ms) at the end of the frame in which
// `name` first happened is kept in window.heartfillMarks[name], and the number of frames before
// it in heartfillMarks[name + "Frame"]. Each frame's cost (ms) goes to window.heartfillFrames.
void mark(const char* name);

// What the page's tests read of the app at any moment: window.heartfillState() gives the
// app's `state` line, and window.heartfillKeys(text) where the on-screen keys that type TEXT lie,
// as the JSON `keys` writes (a script's `type` taps the same points).
struct AppShown;
void show_app(std::function<std::string()> state,
              std::function<std::string(const std::string& text)> keys);

// The page's viewport in device pixels: the display the app fits itself to.
Size viewport_pixels();

}  // namespace heartfill::web
