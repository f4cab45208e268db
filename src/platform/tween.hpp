// Tween curves and the tween list: uniform scale and angle of elements moved to a target over
// seconds of real time.
#pragma once

#include <vector>

#include "platform/element.hpp"

namespace heartfill {

enum class Curve { elastic, expo_out, linear };
double curve_value(Curve curve, double p);

enum class TweenProperty { scale, angle };

struct Tween {
  ElementId target = no_element;
  TweenProperty property = TweenProperty::scale;
  Curve curve = Curve::linear;
  double to = 0;
  double seconds = 0;
  double from = 0;
  double elapsed = 0;
  bool started = false;  // the start value is read at the first update after the request
};

}  // namespace heartfill
