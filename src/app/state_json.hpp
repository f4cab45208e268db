// The `state` line of scripts: one JSON object that describes the app as it stands.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/runtime.hpp"

namespace heartfill {

// Writes `s` as a JSON string, quotes included. UTF-8 passes through as it is; quotes,
// backslashes and control characters are escaped.
std::string json_string(std::string_view s);

// Parts of the state that other layers own. Each gives the JSON value of its key, already
// written, or is empty, and the key then reads null.
struct StateSources {
  std::function<std::string(Runtime&)> rate;  // {"rate_enabled":..,"rate_count":..}
};

// The object with keys step, room, language, his, her, heart, keyboard, rewarded_ready,
// rewarded_displayed, bounds, rate, question, ads, bar_y, house, verdict_box, keyboard_box,
// bar_box and dialog, in that order; a key whose element does not exist is null. The boxes are
// layout rectangles {x, y, width, height}: the verdict's text, the keys, the bar buttons' art at
// rest; ads.banner holds the placed banner in display pixels and, as `layout`, in layout units.
// Numbers are written as the runtime holds them.
std::string state_json(Runtime& rt, const StateSources& sources = {});

}  // namespace heartfill
