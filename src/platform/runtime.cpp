/*
 * Runs the app frame by frame. step() pumps the host, folds queued input into one touch state,
 * then runs tweens, timers, input, steps, async results and drawing over the shared element list.
 * Handlers may create or remove elements at almost any point, so removal only marks an element
 * dead, and collect_garbage() frees it between phases, when no loop still holds its pointer. Room
 * changes are likewise only noted and carried out after drawing. Drawing fills one command list
 * that stays readable until the next frame's drawing, which is what lets a frame be kept under an
 * overlay.
 */
#include "platform/runtime.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "platform/surface_fit.hpp"

namespace heartfill {

namespace {
// The most async results that wait for one deactivated element (run_async).
constexpr std::size_t held_async_cap = 256;
}  // namespace

// canvas_ is built from draw_list_ and sprites_, so both must stay declared before it in the
// class.
Runtime::Runtime(Host& host, SpriteTable sprites, std::vector<RoomDef> rooms,
                 std::unique_ptr<AppState> app)
    : host_(host),
      sprites_(std::move(sprites)),
      rooms_(std::move(rooms)),
      app_(std::move(app)),
      canvas_(draw_list_, sprites_, host.metrics()) {
  // The surface takes the first room's layout size; without rooms it keeps its default size.
  if (!rooms_.empty()) surface_ = {rooms_[0].width, rooms_[0].height};
}

Runtime::~Runtime() {
  // Elements go without their removal handlers: the app is over and handlers may reach for
  // services that are already gone.
  tweens_.clear();
  elements_.clear();
}

void Runtime::start() {
  // A repeated call does nothing, so step() can call this whenever the flag is unset.
  if (started_ || rooms_.empty()) return;
  started_ = true;
  // Setting the clock here makes the first step's tween time count from the start of the run.
  last_seconds_ = host_.seconds();
  enter_room(0);
  collect_garbage();
}

// --- elements ------------------------------------------------------------------------------

void Runtime::adopt(std::unique_ptr<Element> e, double x, double y, double depth) {
  // The runtime pointer, id and position are set before create() calls on_create(), so a creation
  // handler can already use them. Ids only count up, so a stored id of a removed element cannot
  // come to mean a newer one.
  e->rt_ = this;
  e->id_ = next_id_++;
  e->x = x;
  e->y = y;
  e->depth = depth;
  by_id_[e->id_] = e.get();
  elements_.push_back(std::move(e));
}

void Runtime::destroy(Element& e) {
  if (!e.alive_) return;
  // The mark comes before the handler: a handler that destroys its own element again returns at
  // the check above, and queries made from it no longer see the element. The object itself stays
  // in memory until collect_garbage().
  e.alive_ = false;
  e.on_destroy();
}

Element* Runtime::find(ElementId id) const {
  auto it = by_id_.find(id);
  // A removed element stays in the map until it is collected, so being found there is not enough.
  if (it == by_id_.end() || !it->second->alive_) return nullptr;
  return it->second;
}

Element* Runtime::first_of_kind(std::string_view kind) const {
  for (const auto& e : elements_)
    if (visible_to_queries(*e) && e->is_kind(kind)) return e.get();
  return nullptr;
}

std::vector<Element*> Runtime::all_elements() const {
  std::vector<Element*> out;
  for (const auto& e : elements_)
    if (e->alive_) out.push_back(e.get());
  return out;
}

void Runtime::deactivate_all_except(const Element& keep) {
  for (auto& e : elements_)
    if (e.get() != &keep) e->active_ = false;
}

void Runtime::activate_all() {
  for (auto& e : elements_) e->active_ = true;
  kept_frame_.clear();
}

void Runtime::keep_frame_under(const Element& top) {
  kept_frame_.clear();
  // A command past the end of drawn_by_ has no noted owner yet and is kept. Commands from an
  // earlier kept frame are noted under no_element, so they survive a second call although
  // kept_frame_ was just cleared.
  for (std::size_t i = 0; i < draw_list_.commands.size(); ++i)
    if (i >= drawn_by_.size() || drawn_by_[i] != top.id_)
      kept_frame_.push_back(draw_list_.commands[i]);
}

void Runtime::collect_garbage() {
  // The id leaves the map while the element still exists, so the map does not keep a pointer to
  // freed memory. remove_if keeps the survivors in order, and creation order depends on that. Call
  // this only where no loop holds element pointers or indices.
  auto dead = std::remove_if(elements_.begin(), elements_.end(), [this](const auto& e) {
    if (e->alive_) return false;
    by_id_.erase(e->id_);
    return true;
  });
  elements_.erase(dead, elements_.end());
}

// --- rooms and views -----------------------------------------------------------------------

void Runtime::goto_next_room() {
  if (room_ + 1 < room_count()) {
    // This is only a request, which step() carries out after drawing. If several are made in one
    // frame, the last one wins.
    pending_room_ = room_ + 1;
  } else {
    log("runtime: there is no room after '" + current_room().name + "'");
  }
}

void Runtime::restart_room() {
  pending_room_ = room_;
}

void Runtime::leave_room() {
  // All tweens stop here, those of persistent elements included.
  tweens_.clear();
  kept_frame_.clear();
  // The count is fixed first, so an element that a removal handler creates is not visited and
  // carries over into the next room.
  const std::size_t n = elements_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Element* e = elements_[i].get();
    if (e->alive_ && !e->persistent) destroy(*e);
  }
  collect_garbage();
}

void Runtime::enter_room(int index) {
  // The index changes before anything spawns, so creation handlers see the new room's view and
  // name.
  room_ = index;
  // Copy the list: a creation handler may touch the room table.
  const std::vector<Spawn> spawns = rooms_.at(static_cast<std::size_t>(index)).spawns;
  // Each creation handler runs at once, so it finds the elements spawned before it but not those
  // after it.
  for (const Spawn& s : spawns) s.make(*this, s.x, s.y, s.depth);
}

Rect Runtime::view_rect() const {
  const RoomDef& r = current_room();
  if (r.view0.has_rect) return r.view0.rect;
  return {0, 0, r.width, r.height};
}

Rect Runtime::port_rect() const {
  const RoomDef& r = current_room();
  if (r.view0.has_rect) return r.view0.port.rect;
  return {0, 0, r.width, r.height};
}

void Runtime::resize_surface(double w, double h) {
  // The host hears only of real changes, so calling this every frame with the same size costs
  // nothing.
  if (w == surface_.w && h == surface_.h) return;
  surface_ = {w, h};
  host_.surface_resized(surface_);
}

ViewTransform Runtime::view_transform() const {
  return ViewTransform{view_rect(), port_rect(), surface_};
}

// Undoes the fit, then the port, then the view. With fit.x 50 and scale 0.5, window x 150 is
// surface x 200; with a port 800 wide at 0 and a view 400 wide at 100, that is layout x 100 + 200
// * 0.5 = 200. A port without size uses the factor 1 instead of dividing by zero.
void Runtime::window_to_layout(double wx, double wy, double& lx, double& ly) const {
  const SurfaceFit fit = fit_surface(host_.window_size(), surface_);
  const double sx = (wx - fit.x) / fit.scale;
  const double sy = (wy - fit.y) / fit.scale;
  const Rect v = view_rect();
  const Rect p = port_rect();
  lx = v.x + (sx - p.x) * (p.w > 0 ? v.w / p.w : 1);
  ly = v.y + (sy - p.y) * (p.h > 0 ? v.h / p.h : 1);
}

// The same steps in reverse, so the two must change together. In the example above, layout x 200
// gives surface x 200 and window x 150 again.
void Runtime::layout_to_window(double lx, double ly, double& wx, double& wy) const {
  const SurfaceFit fit = fit_surface(host_.window_size(), surface_);
  const Rect v = view_rect();
  const Rect p = port_rect();
  const double sx = p.x + (lx - v.x) * (v.w > 0 ? p.w / v.w : 1);
  const double sy = p.y + (ly - v.y) * (v.h > 0 ? p.h / v.h : 1);
  wx = fit.x + sx * fit.scale;
  wy = fit.y + sy * fit.scale;
}

// --- input ---------------------------------------------------------------------------------

bool Runtime::hit(const Element& e, double lx, double ly) const {
  const SpriteInfo* s = sprites_.get(e.sprite_index);
  if (!s) return false;
  // Undo the rotation (counter-clockwise on a y-down screen), then the scale, then the origin.
  const double a = e.image_angle * std::numbers::pi / 180.0;
  const double dx = lx - e.x;
  const double dy = ly - e.y;
  // With an angle of 90, a point 10 above the origin (dx 0, dy -10) gives u 10 and v 0: it lies 10
  // to the right in the unrotated sprite.
  const double u = dx * std::cos(a) - dy * std::sin(a);
  const double v = dx * std::sin(a) + dy * std::cos(a);
  // A sprite scaled to nothing cannot be hit, and the divisions below need a scale other than
  // zero. A negative scale works and mirrors the point.
  if (e.image_xscale == 0 || e.image_yscale == 0) return false;
  const double px = u / e.image_xscale + s->xorigin;
  const double py = v / e.image_yscale + s->yorigin;
  // The far edges are excluded, so a point on the line between two adjoining sprites hits just one
  // of them.
  return px >= 0 && px < s->width && py >= 0 && py < s->height;
}

std::vector<Element*> Runtime::under_point(double lx, double ly) const {
  std::vector<Element*> out;
  for (const auto& e : elements_)
    if (visible_to_queries(*e) && hit(*e, lx, ly)) out.push_back(e.get());
  // Topmost first: lower depth is drawn later; at equal depth the later-created one is on top.
  std::stable_sort(out.begin(), out.end(), [](const Element* a, const Element* b) {
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->id_ > b->id_;
  });
  // The topmost element that catches taps stays in the list and everything below it is cut off.
  const auto catcher =
      std::find_if(out.begin(), out.end(), [](const Element* e) { return e->catches_taps; });
  if (catcher != out.end()) out.erase(catcher + 1, out.end());
  return out;
}

void Runtime::fold_input() {
  // These two flags hold for one step only, while down and the position carry over. A quick tap
  // whose press and release arrive together sets both flags with down ending false, and
  // run_input() then handles the press before the release.
  touch_.pressed = false;
  touch_.released = false;
  keys_this_step_.clear();
  while (!pending_input_.empty()) {
    const InputEvent ev = pending_input_.front();
    pending_input_.pop_front();
    if (ev.type == InputEvent::Type::key) {
      keys_this_step_.push_back(ev.key);
      continue;
    }
    window_to_layout(ev.x, ev.y, touch_.x, touch_.y);
    if (ev.type == InputEvent::Type::press) {
      touch_.down = true;
      touch_.pressed = true;
      // A new press ends any earlier take_touch() or claim_tap(), so neither can leak into the
      // next tap.
      touch_taken_ = false;
      tap_claim_ = nullptr;
    } else if (ev.type == InputEvent::Type::release) {
      touch_.down = false;
      touch_.released = true;
    }
  }
}

void Runtime::run_input() {
  // Handlers may create elements and make the vector reallocate, so the loops go by index up to a
  // count taken beforehand instead of using iterators.
  const std::size_t n = elements_.size();
  for (int code : keys_this_step_) {
    for (std::size_t i = 0; i < n; ++i) {
      Element* e = elements_[i].get();
      if (visible_to_queries(*e)) e->on_key(code);
    }
  }
  // The lists walked below are snapshots, so an earlier handler may have removed or deactivated an
  // element that is still in them.
  auto still_here = [](Element* e) { return e->alive_ && e->active_; };

  const std::vector<Element*> under = under_point(touch_.x, touch_.y);
  // The claim is read anew for each element, so one made in a pressed handler already holds for
  // the elements further down.
  auto claimed = [this](Element* e) { return !tap_claim_ || tap_claim_(*e); };
  if (touch_.pressed)
    for (Element* e : under)
      if (still_here(e) && claimed(e)) e->on_tap_pressed();

  std::vector<ElementId> now_under;
  for (Element* e : under) now_under.push_back(e->id_);
  // Ids are kept between frames, not pointers, because an element may have been freed since. An
  // element newly covered by one that catches taps also counts as left, since under_point() no
  // longer lists it.
  for (ElementId id : under_last_) {
    if (std::find(now_under.begin(), now_under.end(), id) != now_under.end()) continue;
    if (Element* e = find(id); e && e->active_) e->on_pointer_left();
  }
  under_last_ = std::move(now_under);

  // A taken touch skips both the released-over and the released-anywhere handlers.
  if (touch_.released && touch_taken_) {
    touch_taken_ = false;
  } else if (touch_.released) {
    // One tap, one action: an element that its own release removes (a key that closes the
    // keyboard) ends the tap there, so what lay under it does not act on the same tap.
    for (Element* e : under_point(touch_.x, touch_.y)) {
      if (!still_here(e) || !claimed(e)) continue;
      e->on_tap_released();
      if (!e->alive_) break;
    }
    // Counted again, so elements created by the handlers above do hear of this release.
    const std::size_t m = elements_.size();
    for (std::size_t i = 0; i < m; ++i) {
      Element* e = elements_[i].get();
      if (still_here(e)) e->on_global_released();
    }
  }
}

// --- the frame -----------------------------------------------------------------------------

void Runtime::step() {
  if (!started_) start();
  host_.pump(*this);
  fold_input();
  collect_garbage();

  const double now = host_.seconds();
  // A clock that goes backwards counts as no time passed, so tweens never run in reverse.
  const double dt = last_seconds_ < 0 ? 0 : std::max(0.0, now - last_seconds_);
  last_seconds_ = now;
  run_tweens(dt);
  collect_garbage();

  run_timers();
  collect_garbage();
  run_input();
  collect_garbage();
  run_steps();
  collect_garbage();
  run_async();
  collect_garbage();
  run_draw();
  collect_garbage();

  if (pending_room_ >= 0) {
    const int next = pending_room_;
    // Cleared before the handlers run, so a room change asked for by a removal or creation handler
    // is kept and happens at the end of the next frame.
    pending_room_ = -1;
    leave_room();
    enter_room(next);
    collect_garbage();
  }
  ++frame_;
}

void Runtime::run_tweens(double dt) {
  for (Tween& t : tweens_) {
    // find() also returns deactivated elements, so their tweens keep running.
    Element* e = find(t.target);
    if (!e) {
      t.target = no_element;  // dropped below
      continue;
    }
    double& value = t.property == TweenProperty::scale ? e->image_xscale : e->image_angle;
    if (!t.started) {
      t.started = true;
      // The start value is read on the tween's first run, not when tween() was called, so changes
      // made in between count.
      t.from = value;
      t.elapsed = 0;
    }
    t.elapsed += dt;
    // Elapsed time is a sum of frame times; a sum that misses the length only by rounding
    // (twelve sixtieths against 0.2 s) counts as the end, so a tween lasts its whole frames.
    double p = t.seconds > 0 ? t.elapsed / t.seconds : 1.0;
    if (p > 1.0 - 1e-9) p = 1.0;
    // From 1 to 1.5, a curve value of 0.5 gives 1.25. When two tweens drive the same property, the
    // later one in the list writes last and wins.
    value = t.from + curve_value(t.curve, p) * (t.to - t.from);
    if (t.property == TweenProperty::scale) e->image_yscale = e->image_xscale;
    if (p >= 1) t.target = no_element;
  }
  std::erase_if(tweens_, [](const Tween& t) { return t.target == no_element; });
}

void Runtime::tween(Element& e, TweenProperty property, double to, double seconds, Curve curve) {
  Tween t;
  t.target = e.id_;
  t.property = property;
  t.to = to;
  t.seconds = seconds;
  t.curve = curve;
  tweens_.push_back(t);
}

void Runtime::run_timers() {
  const std::size_t n = elements_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Element* e = elements_[i].get();
    for (int t = 0; t < timer_count; ++t) {
      // Checked before every timer, because a handler may have removed or deactivated its own
      // element.
      if (!e->alive_ || !e->active_) break;
      int& left = e->timers_[static_cast<std::size_t>(t)];
      // A timer set to 3 goes to 2, then 1, and fires on the third pass. Zero or less means idle.
      if (left > 0 && --left == 0) {
        // Set to idle before the handler runs, so that the handler can start the same timer again.
        left = -1;
        e->on_timer(t);
      }
    }
  }
}

void Runtime::run_steps() {
  const std::size_t n = elements_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Element* e = elements_[i].get();
    if (visible_to_queries(*e)) e->on_step();
  }
  // Animation waits for all step handlers, so a sprite or speed set by any of them counts in this
  // frame.
  for (std::size_t i = 0; i < n; ++i) {
    Element* e = elements_[i].get();
    if (!visible_to_queries(*e) || e->image_speed == 0) continue;
    const int frames = sprites_.frame_count(e->sprite_index);
    if (frames <= 1) continue;
    // The index wraps both ways. With 4 frames, 3.5 + 1 becomes 0.5, while 0.25 - 0.5 gives -0.25,
    // which the next line lifts to 3.75.
    e->image_index = std::fmod(e->image_index + e->image_speed, frames);
    if (e->image_index < 0) e->image_index += frames;
  }
}

void Runtime::run_async() {
  // Results posted while these run are delivered in the next frame.
  std::deque<std::pair<AsyncKind, AsyncRecord>> now;
  now.swap(pending_async_);
  const std::size_t n = elements_.size();
  // A deactivated element misses no result (an answer to the question while a full-screen
  // overlay has deactivated the rest, an advert's outcome): what came meanwhile waits for it
  // and reaches it first once it is active again, as it arrived. Only the newest
  // `held_async_cap` wait, so an element left inactive for good holds bounded memory.
  for (std::size_t i = 0; i < n && i < elements_.size(); ++i) {
    Element* e = elements_[i].get();
    // Tested again for each result: if a handler deactivates its element, the rest stay queued in
    // order.
    while (visible_to_queries(*e) && !e->held_async_.empty()) {
      const auto held = std::move(e->held_async_.front());
      e->held_async_.pop_front();
      e->on_async(held.first, held.second);
    }
  }
  for (const auto& [kind, record] : now) {
    for (std::size_t i = 0; i < n && i < elements_.size(); ++i) {
      Element* e = elements_[i].get();
      if (visible_to_queries(*e)) {
        e->on_async(kind, record);
      } else if (e->alive_) {
        // At the cap the oldest result makes room for the new one.
        if (e->held_async_.size() == held_async_cap) e->held_async_.pop_front();
        e->held_async_.emplace_back(kind, record);
      }
    }
  }
}

void Runtime::run_draw() {
  draw_list_.commands = kept_frame_;
  draw_list_.transform = view_transform();
  // Kept commands belong to no element, so drawn_by_ stays in line with the command list.
  drawn_by_.assign(kept_frame_.size(), no_element);
  std::vector<Element*> order;
  for (const auto& e : elements_)
    if (visible_to_queries(*e) && e->visible) order.push_back(e.get());
  std::stable_sort(order.begin(), order.end(),
                   [](const Element* a, const Element* b) { return a->depth > b->depth; });
  // Each command is noted with the element that drew it (keep_frame_under leaves one out).
  auto by = [this](Element* e) { drawn_by_.resize(draw_list_.commands.size(), e->id_); };
  for (Element* e : order)
    if (e->alive_ && e->active_) {
      e->on_draw(canvas_);
      by(e);
    }
  // A second pass over the same order, so whatever is drawn here lies above everything from the
  // first pass.
  for (Element* e : order)
    if (e->alive_ && e->active_) {
      e->on_draw_end(canvas_);
      by(e);
    }
  host_.present(draw_list_);
}

// --- randomness ----------------------------------------------------------------------------

void Runtime::reseed_from_system() {
  std::random_device rd;
  const auto t = static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  // Two draws fill the 64 bits. The clock is mixed in because a random_device is allowed to return
  // the same sequence on every run.
  rng_.seed((static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^ t);
}

long long Runtime::irandom(long long n) {
  // The bounds must be in order, so a negative n gives the range from n to 0: -3 yields -3 to 0.
  std::uniform_int_distribution<long long> d(std::min(0LL, n), std::max(0LL, n));
  return d(rng_);
}

double Runtime::random(double x) {
  // Returns without drawing from the generator, so the sequence of later numbers does not move.
  if (x == 0) return 0;
  std::uniform_real_distribution<double> d(0.0, 1.0);
  return d(rng_) * x;
}

}  // namespace heartfill
