#include "shell/up_scale2_land.hpp"

#include <cmath>

#include "platform/runtime.hpp"
#include "state/debug_print.hpp"
#include "state/globals.hpp"

namespace heartfill {

Fit compute_fit(double layout_w, double layout_h, double display_w, double display_h) {
  Fit f;
  f.portrait = display_w < display_h;
  if (f.portrait) {
    f.device_aspect = display_h / display_w;
    const double logic_aspect = layout_h / layout_w;
    f.extends_length = f.device_aspect >= logic_aspect;
    if (f.extends_length) {
      f.width = layout_w;
      f.height = std::round(f.width * f.device_aspect);
    } else {
      f.height = layout_h;
      f.width = std::round(f.height / f.device_aspect);
    }
  } else {
    f.device_aspect = display_w / display_h;
    const double logic_aspect = layout_w / layout_h;
    f.extends_length = f.device_aspect >= logic_aspect;
    if (f.extends_length) {
      f.height = layout_h;
      f.width = f.height * f.device_aspect;
    } else {
      f.width = layout_w;
      f.height = f.width / f.device_aspect;
    }
  }
  // std::round takes halves away from zero, so -225.5 becomes -226.
  f.x = std::round((layout_w - f.width) / 2);
  f.y = std::round((layout_h - f.height) / 2);
  return f;
}

void o_up_scale2_land::on_create() {
  set_timer(0, wait_steps);
  Globals& g = globals(rt());
  g.bLeftX = 0;
  g.bRightX = 0;
  g.bUpY = 0;
  g.bDownY = 0;
}

void o_up_scale2_land::on_timer(int n) {
  if (n != 0) return;
  const Size window = rt().host().window_size();
  if (window.w == 0 || window.h == 0) {
    set_timer(0, wait_steps);
    return;
  }
  fit();
}

namespace {

// The fit's plain debug lines: one value a line, as it is, without the two blanks that the
// debug print scr_sdm appends (only the "dw " and "dh " lines go through it).
template <class Value>
void say(Runtime& r, const Value& v) {
  r.log(debug_text(v));
}

}  // namespace

void o_up_scale2_land::fit() {
  Runtime& r = rt();
  Host& host = r.host();

  // On Windows the app's window is measured; elsewhere the display (a desktop host reports its
  // window as the display).
  Size measured;
  if (host.os_type() == OsType::windows) {
    measured = host.window_size();
    say(r, "windows");
  } else {
    measured = host.display_size();
    say(r, "other");
  }
  scr_sdm(r, "dw ", measured.w);
  scr_sdm(r, "dh ", measured.h);

  const double layout_w = r.current_room().width;
  const double layout_h = r.current_room().height;
  const Fit f = compute_fit(layout_w, layout_h, measured.w, measured.h);
  say(r, f.portrait ? "portrait" : "landscape");
  say(r, f.device_aspect);
  say(r, f.extends_length ? 1111 : 2222);
  say(r, f.width);
  say(r, f.height);

  // A port and the surface have whole sizes; the landscape view's fraction is rounded off
  // there, while the view and the visible bounds keep it.
  const double port_w = std::round(f.width);
  const double port_h = std::round(f.height);
  View& v = r.view();
  v.enabled = true;
  v.has_rect = true;
  v.rect = Rect{f.x, f.y, f.width, f.height};
  v.port = Port{Rect{0, 0, port_w, port_h}, true};

  const Rect seen = r.view_rect();
  if (r.surface_exists()) r.resize_surface(std::round(seen.w), std::round(seen.h));
  say(r, seen.x);
  say(r, seen.y);
  say(r, seen.w);
  say(r, seen.h);
  say(r, r.surface_size().w);
  say(r, r.surface_size().h);

  Globals& g = globals(r);
  g.bLeftX = seen.x;
  g.bRightX = seen.x + seen.w;
  g.bUpY = seen.y;
  g.bDownY = seen.y + seen.h;
  g.bWidth = g.bRightX - g.bLeftX;
  g.bHeight = g.bDownY - g.bUpY;

  // Every later room shows the same rectangle in a port at the surface's origin; a view it had
  // before is replaced.
  for (int i = r.room_index() + 1; i < r.room_count(); ++i) {
    View& later = r.room_mut(i).view0;
    later.enabled = true;
    later.has_rect = true;
    later.rect = seen;
    later.port = Port{Rect{0, 0, port_w, port_h}, true};
  }
  r.goto_next_room();
}

}  // namespace heartfill
