// The Host: everything the runtime and the elements need from the system. Every host is built
// on the host core (host_core.hpp), which implements the part they share; the headless host
// (tests) and the SDL host (the program) supply the rest. Nothing above platform/ knows which
// one runs.
#pragma once

#include <string>
#include <vector>

#include "platform/ads_extension.hpp"
#include "platform/canvas.hpp"
#include "platform/input_event.hpp"
#include "platform/modal_panels.hpp"
#include "platform/storage.hpp"
#include "platform/types.hpp"

namespace heartfill {

class Runtime;

// A picture save_png took that could not be written.
struct PictureFailure {
  std::string path;
  std::string reason;  // the failed step and the system's reason
};

class Host {
 public:
  virtual ~Host() = default;

  // Called at the start of every frame: advance the clock, send the input (the system's and the
  // injected) through panels().route, step the shown panel, and deliver finished async work
  // through Runtime::post_async.
  virtual void pump(Runtime& rt) = 0;
  // Input as if it came from the system, in pixels of the reported window: taken in at the next
  // pump and routed exactly as the system's own input, so an open modal panel takes its part.
  // Scripts and tests drive the app through this, never through Runtime::push_input.
  virtual void inject(const InputEvent& event) = 0;
  // The modal panels the host shows over the app (modal_panel.hpp states their contract). The
  // host draws the shown one over every frame it presents.
  virtual ModalPanels& panels() = 0;
  // Monotonic real time in seconds; tweens run on it.
  virtual double seconds() = 0;

  virtual Size window_size() = 0;   // pixels; 0 x 0 until the window has a size
  virtual Size display_size() = 0;  // pixels; on a desktop the window is the display
  virtual OsType os_type() = 0;

  virtual Storage& storage() = 0;
  virtual TextMetrics& metrics() = 0;
  virtual void log(const std::string& line) = 0;

  // Non-blocking services; results arrive later as async events whose record "id" is the
  // returned handle.
  virtual int http_post(const std::string& url, const std::string& body) = 0;
  // Loads a picture from an address into the run-time picture `into` (already registered in
  // the sprite table); the image_loaded record carries "id" = into and "status" (0 ok, -1 not).
  virtual void load_image(const std::string& url, SpriteId into) = 0;
  virtual void free_picture(SpriteId /*id*/) {}
  // Asks a yes/no question as a modal QuestionPanel (panels().ask_question); the dialog record
  // carries "id" (the returned handle) and "status" (1 yes, 0 no). The back key answers "no".
  // The open question's text is panels().question_text().
  virtual int ask_question(const std::string& text) = 0;

  // The mobile-ads extension (ads_extension.hpp); its events arrive as AsyncKind::ads records.
  virtual AdsExtension& ads() = 0;

  virtual void open_url(const std::string& url) = 0;
  virtual void end_app() = 0;
  virtual bool ended() const = 0;

  // Renders the frame's draw list (SDL) or keeps it (headless).
  virtual void present(const DrawList& list) = 0;
  // The app set the rendering surface's size (w x h pixels); frames at that size follow. A host
  // may make ahead of them what they will need.
  virtual void surface_resized(Size /*size*/) {}
  // Takes the last presented frame of the rendering surface as a PNG for the file `path` (the
  // S key's screenshot passes storage().path_of(name)). A host may write it later, off the frame
  // loop, pictures in the order taken; each file is then replaced whole or not at all. False
  // (logged) when no picture was taken, as before the first frame.
  virtual bool save_png(const std::string& path) = 0;
  // Waits until every picture save_png took is written. The pictures that could not be written
  // since the last call, each also logged with its reason when it failed.
  virtual std::vector<PictureFailure> finish_pictures() { return {}; }
  // Writes, within what a frame spares, pictures save_png took that still wait; true once none
  // waits. A host that writes them off the frame loop (or at once) has none waiting here.
  virtual bool write_pictures_a_frame() { return true; }
};

}  // namespace heartfill
