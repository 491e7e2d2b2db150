#pragma once
// A fixture for the text-mode screens: a machine with a step-by-step host, the run's state, and
// readers of the text cells.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/app_state.h"
#include "pc/machine.h"
#include "support/step_host.h"

namespace test_support {

class TextScreenTest : public ::testing::Test {
 protected:
  using Shot = std::vector<uint8_t>;

  TextScreenTest() : machine_(pc::MachineConfig{}), scope_(machine_) { machine_.set_host(&host_); }

  // The 80 x 25 cells (character, attribute) as they are now.
  Shot screen() const {
    const uint8_t* p = machine_.display_memory() + machine_.text_base();
    return {p, p + 4000};
  }
  static uint8_t ch(const Shot& s, int column, int row) {
    return s[2 * ((row - 1) * 80 + column - 1)];
  }
  static uint8_t attr(const Shot& s, int column, int row) {
    return s[2 * ((row - 1) * 80 + column - 1) + 1];
  }
  static std::string text(const Shot& s, int column, int row, int length) {
    std::string t;
    for (int i = 0; i < length; ++i) t += static_cast<char>(ch(s, column + i, row));
    return t;
  }
  // At the next wait for a key: keeps the screen in `shot` (when given), then types `keys`
  // (negative: an extended key).
  void then(Shot* shot, const std::vector<int>& keys) {
    host_.steps.push_back([this, shot, keys](pc::Machine& m) {
      if (shot != nullptr) *shot = screen();
      for (int k : keys) {
        if (k < 0) {
          m.type_extended(static_cast<uint8_t>(-k));
        } else {
          m.type_key(static_cast<uint8_t>(k), 0);
        }
      }
    });
  }

  StepHost host_;
  pc::Machine machine_;
  pc::MachineScope scope_;
  app_state state_;
};

}  // namespace test_support
