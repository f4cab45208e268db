/*
 * Keeps the open panels in opening order, the front one shown, and gives each input event to that
 * panel, the banner or the runtime. A panel ends by raising its own closed flag; drop_closed
 * erases it later, before the front is looked up and again after a handler that may have closed
 * it, which moves the next waiting panel up. press_owner_ carries the receiver of a press from one
 * route call to the next.
 */
#include "platform/modal_panels.hpp"

#include "platform/runtime.hpp"

namespace heartfill {

namespace {

// Whether the input's point lies on the banner the ads extension has placed (display pixels,
// which a desktop's window shares).
bool on_banner(Runtime& rt, const InputEvent& event) {
  const auto banner = rt.host().ads().placed_banner();
  return banner && banner->contains(event.x, event.y);
}

}  // namespace

void ModalPanels::open(std::unique_ptr<ModalPanel> panel) {
  if (panel) panels_.push_back(std::move(panel));
}

std::vector<ModalPanel*> ModalPanels::open_panels() const {
  std::vector<ModalPanel*> out;
  for (const auto& p : panels_) out.push_back(p.get());
  return out;
}

// Destroys the closed panels, so a pointer taken from shown() or open_panels() before this call
// may dangle after it.
void ModalPanels::drop_closed() {
  std::erase_if(panels_, [](const auto& p) { return p->closed(); });
}

void ModalPanels::route(Runtime& rt, const InputEvent& event) {
  drop_closed();
  ModalPanel* panel = shown();
  if (event.type == InputEvent::Type::key) {
    if (panel) {
      PanelContext ctx = context(rt.view_rect(), rt.host().metrics());
      // The comma expression counts back as taken whatever the panel did with it, while for
      // another key the panel's own return value decides.
      const bool taken =
          event.key == key_back ? (panel->back(ctx), true) : panel->key(ctx, event.key);
      drop_closed();
      if (taken) return;
    }
    rt.push_input(event);
    return;
  }

  if (event.type == InputEvent::Type::press) {
    // The receiver is settled once, at the press. If a panel opens before the release, the release
    // still finds Owner::runtime here and goes to push_input.
    press_owner_ = panel ? Owner::panel : on_banner(rt, event) ? Owner::banner : Owner::runtime;
  }
  Owner owner = press_owner_;
  // With no press down the receiver is chosen for this event alone; press_owner_ stays none, so a
  // stray move claims nothing.
  if (owner == Owner::none) owner = panel ? Owner::panel : Owner::runtime;
  // The local owner already holds the receiver, so this release still reaches it and the next
  // event starts with none.
  if (event.type == InputEvent::Type::release) press_owner_ = Owner::none;

  if (owner == Owner::banner) {
    // The banner is looked up afresh, so one that was removed or moved away during the press gets
    // no tap.
    if (event.type == InputEvent::Type::release && on_banner(rt, event))
      rt.host().ads().tap_banner();
    return;
  }
  if (owner == Owner::runtime) {
    rt.push_input(event);
    return;
  }
  // The panel that got the press may have closed since (the back key): the rest of its press
  // goes nowhere.
  if (!panel) return;
  double lx = 0, ly = 0;
  rt.window_to_layout(event.x, event.y, lx, ly);
  PanelContext ctx = context(rt.view_rect(), rt.host().metrics());
  switch (event.type) {
    case InputEvent::Type::press:
      panel->press(ctx, lx, ly);
      break;
    case InputEvent::Type::move:
      panel->move(ctx, lx, ly);
      break;
    case InputEvent::Type::release:
      panel->release(ctx, lx, ly);
      break;
    case InputEvent::Type::key:
      break;
  }
  drop_closed();
}

void ModalPanels::step(Runtime& rt) {
  drop_closed();
  if (ModalPanel* panel = shown()) {
    PanelContext ctx = context(rt.view_rect(), rt.host().metrics());
    panel->step(ctx);
    drop_closed();
  }
}

std::vector<DrawCmd> ModalPanels::draw(const Rect& view, TextMetrics& metrics) {
  std::vector<DrawCmd> out;
  drop_closed();
  if (ModalPanel* panel = shown()) {
    PanelContext ctx = context(view, metrics);
    panel->draw(ctx, out);
  }
  return out;
}

std::optional<LayoutPoint> ModalPanels::button(Runtime& rt, std::string_view name) {
  drop_closed();
  ModalPanel* panel = shown();
  if (!panel) return std::nullopt;
  PanelContext ctx = context(rt.view_rect(), rt.host().metrics());
  return panel->button(ctx, name);
}

void ModalPanels::ask_question(int id, std::string text) {
  open(std::make_unique<QuestionPanel>(id, std::move(text), question_style));
}

std::optional<std::string> ModalPanels::question_text() const {
  for (const auto& p : panels_)
    if (auto* q = dynamic_cast<const QuestionPanel*>(p.get()); q && !q->closed()) return q->text();
  return std::nullopt;
}

bool ModalPanels::answer_question(bool yes, TextMetrics& metrics) {
  for (const auto& p : panels_) {
    auto* q = dynamic_cast<QuestionPanel*>(p.get());
    if (!q || q->closed()) continue;
    // An empty view is enough because QuestionPanel::answer uses only the context's post and lays
    // nothing out.
    PanelContext ctx = context(Rect{}, metrics);
    const bool answered = q->answer(ctx, yes);
    // This destroys q and changes the vector being looped over, so the result is saved first and
    // the loop is left at once.
    drop_closed();
    return answered;
  }
  return false;
}

}  // namespace heartfill
