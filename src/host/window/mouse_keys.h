#pragma once
#include <chrono>
#include <vector>

// The mouse as cursor keys, as the mouse drivers of the day served keyboard-driven programs:
// movement adds up along each axis, and each time it passes a step in one direction that
// direction's cursor key is typed. A small jiggle never adds up to a step: movement that stops
// for a moment is forgotten, and a key typed along one axis forgets the other.
namespace window {

enum class MouseKey { up, down, left, right };

class MouseKeys {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds forget_after{300};

  // `step`: the movement, in the units fed, that types one key (at least 1).
  explicit MouseKeys(int step);
  void set_step(int step);
  int step() const { return step_; }

  // Movement by (dx, dy), down and right positive; the keys it types, in order.
  std::vector<MouseKey> move(int dx, int dy, Clock::time_point now);

 private:
  int step_;
  int x_ = 0, y_ = 0;
  Clock::time_point last_{};
};

}  // namespace window
