#pragma once
// A host for screen tests: each time the program waits for a key with none typed it runs the
// next step (typing keys, looking at the screen); with no step left it ends the run.
#include <chrono>
#include <deque>
#include <functional>

#include "pc/machine.h"

namespace test_support {

class StepHost : public pc::Host {
 public:
  std::deque<std::function<void(pc::Machine&)>> steps;
  void present(const pc::Machine&) override {}
  void pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds) override {
    if (why != pc::WaitKind::key_read) return;
    if (steps.empty()) throw pc::PowerOff{3};
    auto step = std::move(steps.front());
    steps.pop_front();
    step(m);
  }
};

}  // namespace test_support
