// A modal panel: something the host itself shows over the app and that takes the input while it
// is open (the yes/no question, a shown advert). Panels are part of the Host contract and behave
// the same in every host; ModalPanels (modal_panels.hpp) holds the open ones and routes input.
//
// The contract, for whoever writes a panel:
// - A panel is opened with host.panels().open(std::make_unique<MyPanel>(...)). The first panel
//   opened is shown and takes the input; one opened while another is open waits its turn.
// - While it is shown, every tap (press, moves, release) and the back key go to it and never to
//   the app; the app keeps stepping and drawing under it. Other keys reach the app unless the
//   panel's key() takes them (a shown advert takes every key).
// - Coordinates are layout units of the view the app shows (`PanelContext::view`); a panel
//   lays itself out in that rectangle and draws there with DrawCmds, which the host renders over
//   the app's frame (the SDL host draws them, the headless host appends them to its kept list).
// - `back` is the back key's meaning for the panel, and each panel states it (the question
//   answers "no"). It must not be a no-op that leaves the user stuck, unless the panel says why.
// - A panel reports its outcome as an async record through `PanelContext::post` (delivered to
//   the app's async handlers in this frame or the next) and ends itself with close().
// - `button(name)` gives the middle of a named button, so that scripts press it through the
//   same input path as a finger would (`answer yes|no` presses "yes"/"no").
// - `step` runs once a frame while the panel is shown (countdowns count these steps).
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/async.hpp"
#include "platform/canvas.hpp"
#include "platform/types.hpp"

namespace heartfill {

// What a panel may use while it handles an event.
struct PanelContext {
  Rect view;  // the layout rectangle the app's view shows
  TextMetrics& metrics;
  const std::function<void(AsyncKind, AsyncRecord)>& post;
};

class ModalPanel {
 public:
  virtual ~ModalPanel() = default;
  // A short name of the panel's kind ("question", ...), for logs and the state line.
  virtual std::string_view kind() const = 0;

  // Handlers, in event order: step, taps, keys, draw.
  virtual void step(PanelContext& /*ctx*/) {}
  virtual void press(PanelContext& /*ctx*/, double /*lx*/, double /*ly*/) {}
  virtual void move(PanelContext& /*ctx*/, double /*lx*/, double /*ly*/) {}
  virtual void release(PanelContext& /*ctx*/, double /*lx*/, double /*ly*/) {}
  virtual void back(PanelContext& ctx) = 0;
  // A key other than back; true when the panel takes it, so that it does not reach the app.
  virtual bool key(PanelContext& /*ctx*/, int /*code*/) { return false; }
  virtual void draw(PanelContext& ctx, std::vector<DrawCmd>& out) const = 0;

  // The middle of the named button, or nothing when the panel has no such button.
  virtual std::optional<LayoutPoint> button(PanelContext& /*ctx*/,
                                            std::string_view /*name*/) const {
    return std::nullopt;
  }

  bool closed() const { return closed_; }

 protected:
  // Ends the panel; the next waiting panel, if any, is shown from the next event on.
  void close() { closed_ = true; }

 private:
  bool closed_ = false;
};

}  // namespace heartfill
