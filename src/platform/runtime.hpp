// The runtime: elements, the frame, rooms and views, input, tweens, timers, async events,
// randomness and the debug log. One Runtime per app; it owns every element.
//
// One frame (step), in this order:
//   1. host.pump(): OS input into the input state, async results queued
//   2. tweens advance by the real time since the last frame
//   3. timers count down; one reaching 0 runs its handler
//   4. input: key presses, then touch (pressed on each element under the point, topmost
//      first; pointer-left; released over each element under the point, topmost first, until
//      one is removed by its own release; released anywhere). A press may claim its tap for
//      one kind of element (claim_tap).
//   5. step handlers in creation order, then sprite animation
//   6. async events in arrival order (a deactivated element gets what it missed once active)
//   7. draw from the highest depth to the lowest (ties: creation order), then draw-end
//   Room changes asked during the frame happen at its end.
// Elements created during a phase take part from the next phase on.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/async.hpp"
#include "platform/canvas.hpp"
#include "platform/element.hpp"
#include "platform/host.hpp"
#include "platform/sprites.hpp"
#include "platform/tween.hpp"

namespace heartfill {

// Base of the app-wide state struct the app owns; elements reach it through Runtime::app<T>().
class AppState {
 public:
  virtual ~AppState() = default;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(Runtime& rt, ElementId id) : rt_(&rt), id_(id) {}
  T* get() const;  // nullptr once the element is gone
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  ElementId id() const { return id_; }
  void reset() { id_ = no_element; }

 private:
  Runtime* rt_ = nullptr;
  ElementId id_ = no_element;
};

struct Spawn {
  std::function<Element&(Runtime&, double, double, double)> make;
  double x = 0, y = 0, depth = 0;
};

struct Port {
  Rect rect;
  bool visible = true;
};
struct View {
  bool enabled = false;   // views on for the room
  bool has_rect = false;  // a view rectangle has been given
  Rect rect;
  Port port;
};

struct RoomDef {
  std::string name;
  double width = 800;
  double height = 1280;
  std::vector<Spawn> spawns;
  View view0;  // initial view 0; without a rect the room shows its whole layout
};

// The first touch as the elements see it, in layout units.
struct TouchState {
  bool down = false;
  bool pressed = false;   // went down in this step
  bool released = false;  // went up in this step
  double x = 0;
  double y = 0;
};

// The largest rendering surface a host makes, in pixels a side. The runtime's transform and the
// host's surface must agree, so a screen whose fit needs a larger surface is refused before the
// run starts (the command line checks --display against it).
inline constexpr double max_surface_side = 8192;

class Runtime {
 public:
  Runtime(Host& host, SpriteTable sprites, std::vector<RoomDef> rooms,
          std::unique_ptr<AppState> app = nullptr);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Enters room 0 (creating its list). Call once before the first step().
  void start();
  void step();
  std::uint64_t frame() const { return frame_; }
  bool ended() const { return host_.ended(); }

  Host& host() { return host_; }
  SpriteTable& sprites() { return sprites_; }
  const SpriteTable& sprites() const { return sprites_; }
  SpriteId sprite(std::string_view name) const { return sprites_.id(name); }

  template <class T>
  T& app() {
    return static_cast<T&>(*app_);
  }
  void set_app(std::unique_ptr<AppState> app) { app_ = std::move(app); }

  // --- elements -------------------------------------------------------------------------
  // Constructs the element, runs its creation handler and returns it.
  template <class T, class... Args>
  T& create(double x, double y, double depth, Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& e = *owned;
    adopt(std::move(owned), x, y, depth);
    e.on_create();
    return e;
  }
  // Runs the removal handler at once and hides the element from every query; the memory goes
  // after the current phase. Removing a removed element does nothing.
  void destroy(Element& e);
  Element* find(ElementId id) const;  // alive elements, active or not

  template <class T>
  Ref<T> ref(T& e) {
    return Ref<T>(*this, e.id());
  }

  // Queries: active, alive elements of kind T or derived, in creation order.
  template <class T>
  bool exists() const {
    for (const auto& e : elements_)
      if (visible_to_queries(*e) && dynamic_cast<const T*>(e.get())) return true;
    return false;
  }
  template <class T>
  T* first() const {
    for (const auto& e : elements_)
      if (visible_to_queries(*e))
        if (auto* t = dynamic_cast<T*>(e.get())) return t;
    return nullptr;
  }
  template <class T, class Fn>
  void each(Fn&& fn) {
    // Elements created by fn are not visited; removed ones are skipped.
    const std::size_t n = elements_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Element* e = elements_[i].get();
      if (visible_to_queries(*e))
        if (auto* t = dynamic_cast<T*>(e)) fn(*t);
    }
  }
  template <class T>
  int count() const {
    int c = 0;
    for (const auto& e : elements_)
      if (visible_to_queries(*e) && dynamic_cast<const T*>(e.get())) ++c;
    return c;
  }
  template <class T>
  void destroy_all() {
    each<T>([this](T& e) { destroy(e); });
  }
  // The first active element whose kind chain includes `kind` (scripts, state).
  Element* first_of_kind(std::string_view kind) const;
  std::vector<Element*> all_elements() const;  // alive, in creation order

  // A deactivated element neither steps, counts its timers, draws nor takes input; the async
  // results that come meanwhile wait for it and reach it once it is active again.
  void set_active(Element& e, bool active) { e.active_ = active; }
  void deactivate_all_except(const Element& keep);
  // Every element active again; a kept frame (keep_frame_under) is let go.
  void activate_all();
  // Keeps the frame last drawn, less what `top` drew in it, and draws it first in every frame
  // from now on, until activate_all() or a room change: for an element that deactivates all
  // the others and shows itself over the screen they left (the house advert), so that what it
  // dims stays what the user saw, not a blank surface.
  void keep_frame_under(const Element& top);

  // Runs user event n of the element at once.
  void user_event(Element& e, int n) { e.on_user(n); }

  // --- rooms and views --------------------------------------------------------------------
  int room_index() const { return room_; }
  int room_count() const { return static_cast<int>(rooms_.size()); }
  const RoomDef& room(int i) const { return rooms_.at(static_cast<std::size_t>(i)); }
  RoomDef& room_mut(int i) { return rooms_.at(static_cast<std::size_t>(i)); }
  const RoomDef& current_room() const { return room(room_); }
  void goto_next_room();
  void restart_room();
  // View 0 of the current room (the rect it shows and its port).
  View& view() { return rooms_.at(static_cast<std::size_t>(room_)).view0; }
  // The rectangle of the layout that view 0 shows: its rect, or the whole layout without one.
  Rect view_rect() const;
  Rect port_rect() const;
  Size surface_size() const { return surface_; }
  bool surface_exists() const { return surface_exists_; }
  void resize_surface(double w, double h);
  ViewTransform view_transform() const;
  // Window pixel -> layout unit (through the letterboxed surface, the port and the view), and
  // back. Hosts and scripts use the same mapping.
  void window_to_layout(double wx, double wy, double& lx, double& ly) const;
  void layout_to_window(double lx, double ly, double& wx, double& wy) const;

  // --- input ------------------------------------------------------------------------------
  // Input for the elements, folded in at the next step. Only a host's input path calls this
  // (ModalPanels::route): everything else injects through Host::inject, so that an open modal
  // panel takes what is its own.
  void push_input(const InputEvent& ev) { pending_input_.push_back(ev); }
  const TouchState& touch() const { return touch_; }
  // The touch that is down is the caller's whole: its release reaches no element (neither
  // released-over nor released-anywhere). For an element that reads the touch itself and ends
  // on its press, so that the elements it leaves behind do not act on the same tap. Does
  // nothing when no touch is down.
  void take_touch() { touch_taken_ = touch_.down; }
  // From a tap-pressed handler: the tap now down belongs to elements of kind T. The press goes
  // no further down to elements of other kinds, and its release over elements reaches only
  // those of kind T (released-anywhere still reaches every element, so that press looks
  // settle). The next press is everyone's again. For a group of controls drawn over the screen
  // (the keyboard's keys): a tap that began on one of them acts on one of them or on nothing.
  template <class T>
  void claim_tap() {
    tap_claim_ = [](const Element& e) { return dynamic_cast<const T*>(&e) != nullptr; };
  }
  // Whether the layout point lies in the element's sprite rectangle (origin, scale, angle).
  bool hit(const Element& e, double lx, double ly) const;

  // --- async --------------------------------------------------------------------------------
  void post_async(AsyncKind kind, AsyncRecord record) {
    pending_async_.push_back({kind, std::move(record)});
  }

  // --- tweens -----------------------------------------------------------------------------
  void tween(Element& e, TweenProperty property, double to, double seconds, Curve curve);
  std::size_t tween_count() const { return tweens_.size(); }

  // --- randomness and log -----------------------------------------------------------------
  void seed(std::uint64_t s) { rng_.seed(s); }
  void reseed_from_system();
  long long irandom(long long n);  // whole number from 0 to n, both included
  double random(double x);         // real from 0 to x, x excluded
  void log(const std::string& line) { host_.log(line); }

  // The draw list of the last frame.
  const DrawList& last_draw_list() const { return draw_list_; }

 private:
  void adopt(std::unique_ptr<Element> e, double x, double y, double depth);
  bool visible_to_queries(const Element& e) const { return e.alive_ && e.active_; }
  void enter_room(int index);
  void leave_room();
  void collect_garbage();
  void fold_input();
  void run_tweens(double dt);
  void run_timers();
  void run_input();
  void run_steps();
  void run_async();
  void run_draw();
  std::vector<Element*> under_point(double lx, double ly) const;  // topmost first

  Host& host_;
  SpriteTable sprites_;
  std::vector<RoomDef> rooms_;
  std::unique_ptr<AppState> app_;
  std::vector<std::unique_ptr<Element>> elements_;
  std::unordered_map<ElementId, Element*> by_id_;
  ElementId next_id_ = 1;
  std::uint64_t frame_ = 0;
  int room_ = 0;
  int pending_room_ = -1;
  bool started_ = false;
  Size surface_{800, 1280};
  bool surface_exists_ = true;
  std::deque<InputEvent> pending_input_;
  std::vector<int> keys_this_step_;
  TouchState touch_;
  bool touch_taken_ = false;                       // take_touch(): the touch down is no element's
  std::function<bool(const Element&)> tap_claim_;  // claim_tap(): whose the touch down is
  std::vector<ElementId> under_last_;
  std::deque<std::pair<AsyncKind, AsyncRecord>> pending_async_;
  std::vector<Tween> tweens_;
  double last_seconds_ = -1;
  std::mt19937_64 rng_{0x4845415254ULL};
  DrawList draw_list_;
  std::vector<ElementId> drawn_by_;  // the element each command of draw_list_ came from
  std::vector<DrawCmd> kept_frame_;  // keep_frame_under(): drawn first in every frame
  Canvas canvas_;                    // persists: the drawing state carries over from frame to frame
};

template <class T>
Spawn spawn(double x, double y, double depth) {
  return Spawn{[](Runtime& rt, double xx, double yy, double d) -> Element& {
                 return rt.template create<T>(xx, yy, d);
               },
               x, y, depth};
}

template <class T>
T* Ref<T>::get() const {
  if (!rt_ || id_ == no_element) return nullptr;
  return dynamic_cast<T*>(rt_->find(id_));
}

}  // namespace heartfill
