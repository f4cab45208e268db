// Raw input as a host receives it from the system, in pixels of the window the host reports.
#pragma once

namespace heartfill {

struct InputEvent {
  enum class Type { press, move, release, key };
  Type type = Type::move;
  double x = 0, y = 0;
  int key = 0;  // key: the app's key code (key_back, key_s, key_r)
};

}  // namespace heartfill
