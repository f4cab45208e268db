#include "platform/tween.hpp"

#include <algorithm>
#include <cmath>

namespace heartfill {

double curve_value(Curve curve, double p) {
  p = std::clamp(p, 0.0, 1.0);
  switch (curve) {
    case Curve::elastic: {
      // 33p^5 - 106p^4 + 126p^3 - 67p^2 + 15p, in Horner form.
      return p * (15 + p * (-67 + p * (126 + p * (-106 + p * 33))));
    }
    case Curve::expo_out:
      return 1 - std::pow(2.0, -10 * p);
    case Curve::linear:
      return p;
  }
  return p;
}

}  // namespace heartfill
