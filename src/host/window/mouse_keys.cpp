#include "host/window/mouse_keys.h"

#include <algorithm>
#include <cstdlib>

namespace window {

MouseKeys::MouseKeys(int step) : step_(std::max(step, 1)) {}

void MouseKeys::set_step(int step) { step_ = std::max(step, 1); }

std::vector<MouseKey> MouseKeys::move(int dx, int dy, Clock::time_point now) {
  if (now - last_ > forget_after) x_ = y_ = 0;
  last_ = now;
  x_ += dx;
  y_ += dy;
  std::vector<MouseKey> keys;
  // The axis with more movement goes first, so a slanting stroke gives its main direction.
  for (int pass = 0; pass < 2; ++pass) {
    bool vertical = (std::abs(y_) >= std::abs(x_)) == (pass == 0);
    int& along = vertical ? y_ : x_;
    int& other = vertical ? x_ : y_;
    while (std::abs(along) >= step_) {
      keys.push_back(vertical ? (along > 0 ? MouseKey::down : MouseKey::up)
                              : (along > 0 ? MouseKey::right : MouseKey::left));
      along += along > 0 ? -step_ : step_;
      other = 0;
    }
  }
  return keys;
}

}  // namespace window
