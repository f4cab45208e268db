/*
 * Reads the running app and writes it as one line of JSON. Small helpers each turn one part of the
 * app into a finished JSON value, or null when its element does not exist, and state_json joins
 * these values into the outer object. Plain strings must go through json_string, while raw values
 * are inserted unchanged and so must be valid JSON already. Nothing is kept between calls.
 */
#include "app/state_json.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "ads/ads_gate.hpp"
#include "ads/house_app.hpp"
#include "core/number_text.hpp"
#include "platform/sprites.hpp"
#include "shell/bar_button.hpp"
#include "shell/init.hpp"
#include "state/globals.hpp"
#include "ui/center_heart.hpp"
#include "ui/dialog_window.hpp"
#include "ui/k_button.hpp"
#include "ui/keyboard.hpp"
#include "ui/text_field_her.hpp"
#include "ui/text_field_his.hpp"

namespace heartfill {

std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative, pass the test for control
    // characters below and be escaped. As unsigned values they reach the output unchanged.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // JSON demands escapes below 0x20 only; 0x7F is escaped as well, so no ASCII control
        // character appears raw.
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          // Byte 0x1B gives a backslash, u and 001b: six characters and the terminator, which fit
          // the buffer's 8 bytes.
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

namespace {

// Builds one JSON object key by key.
class JsonObject {
 public:
  // The first key brings the opening brace, later ones a comma. Only the key is escaped here, and
  // a repeated key is not detected. Returning the object lets calls be chained.
  JsonObject& raw(std::string_view key, std::string_view value) {
    out_ += first_ ? "{" : ",";
    first_ = false;
    out_ += json_string(key);
    out_ += ':';
    out_ += value;
    return *this;
  }
  // The temporary text lives until raw has copied it, so passing it as a view is sound.
  JsonObject& number(std::string_view key, double v) { return raw(key, core::number_to_text(v)); }
  JsonObject& text(std::string_view key, std::string_view v) { return raw(key, json_string(v)); }
  JsonObject& boolean(std::string_view key, bool v) { return raw(key, v ? "true" : "false"); }
  // With no key added the opening brace was never written, so the empty object is spelled out.
  std::string done() { return first_ ? "{}" : out_ + "}"; }

 private:
  // The object so far, without its closing brace, which done adds to a copy.
  std::string out_;
  bool first_ = true;
};

std::string rect_json(const Rect& r) {
  return JsonObject()
      .number("x", r.x)
      .number("y", r.y)
      .number("width", r.w)
      .number("height", r.h)
      .done();
}

// An absent box becomes null, which readers can tell from a rectangle of zeros.
std::string rect_json(const std::optional<Rect>& r) {
  return r ? rect_json(*r) : "null";
}

// The common bounds of the art of every element of kind T, unscaled and unrotated (at rest: a
// pressed button grows for a moment), or nothing when none exists.
template <class T>
std::optional<Rect> art_bounds(Runtime& rt) {
  std::optional<Rect> out;
  rt.each<T>([&](const T& e) {
    const SpriteInfo* s = rt.sprites().get(e.sprite_index);
    // An element without a sprite has no extent and leaves the bounds as they are.
    if (!s) return;
    // The element's position is where the sprite's origin lies: at x 100, with origin 20 and width
    // 50, the art covers 80 to 130.
    const double x1 = e.x - s->xorigin, y1 = e.y - s->yorigin;
    const double x2 = x1 + s->width, y2 = y1 + s->height;
    // The first box is taken whole; starting from a zero rectangle would stretch the result to the
    // layout's corner.
    if (!out) {
      out = Rect{x1, y1, x2 - x1, y2 - y1};
      return;
    }
    // All four edges are worked out before out is overwritten. Boxes covering 80 to 130 and 140 to
    // 190 give x 80 and width 110.
    const double left = std::min(out->x, x1), top = std::min(out->y, y1);
    const double right = std::max(out->x + out->w, x2), bottom = std::max(out->y + out->h, y2);
    out = Rect{left, top, right - left, bottom - top};
  });
  return out;
}

// An empty name gives an empty JSON string; null means that the field itself does not exist.
std::string field_text(const NameField* field) {
  return field ? json_string(field->myTXT) : "null";
}

std::string heart_json(Runtime& rt) {
  const o_center_heart* heart = rt.first<o_center_heart>();
  if (!heart) return "null";
  // The lookup can yield nothing, and face then reads null while the heart's other keys are still
  // written.
  const SpriteInfo* face = rt.sprites().get(heart->sprite_index);
  return JsonObject()
      .number("ready", heart->ready)
      .number("calculating", heart->calculating)
      .number("created", heart->created)
      .number("curr_val", heart->curr_val)
      .number("max_val", heart->max_val)
      .number("val", heart->val)
      .text("text", heart->text)
      .raw("face", face ? json_string(face->name) : "null")
      .done();
}

// The adverts: the extension's mode, the placed banner (display pixels), what shows, both
// statuses, and the ads timer's steps left (null without the start-up element).
std::string ads_json(Runtime& rt) {
  AdsExtension& ads = rt.host().ads();
  const auto banner = ads.placed_banner();
  const std::string showing = ads.showing();
  const VOKo_init* init = rt.first<VOKo_init>();
  std::string banner_value = "null";
  if (banner) {
    // A desktop's window is its display: the banner's pixels go through the window mapping.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    rt.window_to_layout(banner->x, banner->y, x1, y1);
    // Both corners are mapped and the size taken as their difference, so the mapping's scale
    // reaches width and height too.
    rt.window_to_layout(banner->x + banner->w, banner->y + banner->h, x2, y2);
    banner_value = JsonObject()
                       .number("x", banner->x)
                       .number("y", banner->y)
                       .number("width", banner->w)
                       .number("height", banner->h)
                       .raw("layout", rect_json(Rect{x1, y1, x2 - x1, y2 - y1}))
                       .done();
  }
  return JsonObject()
      .text("mode", ads.mode_name())
      .raw("banner", banner_value)
      .raw("showing", showing.empty() ? "null" : json_string(showing))
      .text("interstitial", ads.interstitial_status())
      .text("rewarded", ads.rewarded_status())
      .raw("timer", init ? core::number_to_text(init->timer(ads_gate::timer)) : "null")
      .done();
}

std::string house_json(Runtime& rt) {
  const o_HOUSE_APP* house = rt.first<o_HOUSE_APP>();
  if (!house) return "null";
  return JsonObject()
      .number("slot", house->current_check)
      .text("phase", house->phase())
      .number("delay", house->delay)
      .number("count", house->count)
      .done();
}

// The dialog panel: null, or its phase.
std::string dialog_json(Runtime& rt) {
  const VOKo_dialog_window* panel = rt.first<VOKo_dialog_window>();
  if (!panel) return "null";
  return JsonObject().text("phase", panel->phase()).done();
}

}  // namespace

std::string state_json(Runtime& rt, const StateSources& sources) {
  const Globals& g = globals(rt);
  // Calling an empty std::function throws, so it is tested first; an unset source and an empty
  // reply both end as null.
  const std::string rate = sources.rate ? sources.rate(rt) : std::string();
  const auto question = rt.host().panels().question_text();
  const BarButton* bar = rt.first<BarButton>();
  o_center_heart* heart = rt.first<o_center_heart>();
  return JsonObject()
      .number("step", static_cast<double>(rt.frame()))
      .text("room", rt.current_room().name)
      .number("language", g.language)
      .raw("his", field_text(rt.first<o_text_field_his>()))
      .raw("her", field_text(rt.first<o_text_field_her>()))
      .raw("heart", heart_json(rt))
      .boolean("keyboard", rt.exists<o_keyboard>())
      .number("rewarded_ready", g.rewarded_ready)
      .number("rewarded_displayed", g.rewarded_displayed)
      .raw("bounds", JsonObject()
                         .number("bLeftX", g.bLeftX)
                         .number("bRightX", g.bRightX)
                         .number("bUpY", g.bUpY)
                         .number("bDownY", g.bDownY)
                         .done())
      .raw("rate", rate.empty() ? "null" : rate)
      .raw("question", question ? json_string(*question) : "null")
      // The ads gate's part.
      .raw("ads", ads_json(rt))
      .raw("bar_y", bar ? core::number_to_text(bar->y) : "null")
      .raw("house", house_json(rt))
      .raw("verdict_box", rect_json(heart ? heart->verdict_box() : std::nullopt))
      .raw("keyboard_box", rect_json(art_bounds<o_k_button>(rt)))
      .raw("bar_box", rect_json(art_bounds<BarButton>(rt)))
      .raw("dialog", dialog_json(rt))
      .done();
}

}  // namespace heartfill
