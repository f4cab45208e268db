/*
 * Sets timers, any step count below 1 becoming -1, and passes default drawing to the canvas.
 */
#include "platform/element.hpp"

#include "platform/canvas.hpp"

namespace heartfill {

void Element::set_timer(int n, int steps) {
  timers_.at(static_cast<std::size_t>(n)) = steps > 0 ? steps : -1;
}

void Element::on_draw(Canvas& canvas) {
  canvas.self(*this);
}

}  // namespace heartfill
