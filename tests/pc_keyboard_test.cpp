#include <gtest/gtest.h>

#include <vector>

#include "common/keys.h"
#include "pc/bios.h"
#include "pc/console.h"
#include "pc/machine.h"

namespace {

TEST(PcKeyboard, PlainAndExtendedKeys) {
  pc::Machine m({});
  pc::MachineScope scope(m);
  m.type_key('a', 0x1E);
  m.type_extended(key::f1);
  m.type_key(0xE0, key::up);  // the enhanced keyboard's separate arrow keys
  m.type_key(key::enter, 0x1C);
  EXPECT_EQ(pc::con_get_key(), 'a');
  EXPECT_EQ(pc::con_get_key(), 0);
  EXPECT_TRUE(pc::con_key_waiting());  // the scan code is still to come
  EXPECT_FALSE(m.keyboard_empty());
  EXPECT_EQ(pc::con_get_key(), key::f1);
  EXPECT_EQ(pc::con_get_key(), 0);
  EXPECT_EQ(pc::con_get_key(), key::up);
  EXPECT_EQ(pc::con_get_key(), key::enter);
  EXPECT_FALSE(pc::con_key_waiting());
  EXPECT_TRUE(m.keyboard_empty());
}

TEST(PcKeyboard, KeypadFollowsNumLock) {
  // digit: the cursor key with NUM-LOCK off (0: none)
  const int cursor_key[10] = {key::insert, key::end,   key::down, key::page_down, key::left,
                              0,           key::right, key::home, key::up,        key::page_up};
  pc::Machine m({});
  pc::MachineScope scope(m);
  for (int digit = 0; digit < 10; ++digit) {
    SCOPED_TRACE(digit);
    m.set_numlock(true);
    m.type_keypad(digit);
    EXPECT_EQ(pc::con_get_key(), '0' + digit);
    m.set_numlock(false);
    m.type_keypad(digit);
    if (cursor_key[digit] == 0) {
      EXPECT_TRUE(m.keyboard_empty());
    } else {
      EXPECT_EQ(pc::con_get_key(), 0);
      EXPECT_EQ(pc::con_get_key(), cursor_key[digit]);
    }
  }
}

TEST(PcKeyboard, ShiftFlagsCarryNumLock) {
  pc::MachineConfig config;
  config.numlock = true;
  pc::Machine m(config);
  pc::MachineScope scope(m);
  EXPECT_TRUE(m.numlock());
  EXPECT_EQ(pc::keyboard_shift_flags() & 0x20, 0x20);
  m.set_numlock(false);
  EXPECT_EQ(pc::keyboard_shift_flags() & 0x20, 0);
  EXPECT_EQ(m.quiet_polls(), 2);  // each read counts as a poll
}

TEST(PcKeyboard, FullBufferDropsKeys) {
  pc::Machine m({});
  pc::MachineScope scope(m);
  for (int i = 0; i < 20; ++i) m.type_key(static_cast<uint8_t>('a' + i), 0);
  std::vector<int> read;
  while (!m.keyboard_empty()) read.push_back(pc::con_get_key());
  ASSERT_EQ(read.size(), 15u);  // the BIOS ring holds fifteen keystrokes
  EXPECT_EQ(read.front(), 'a');
  EXPECT_EQ(read.back(), 'a' + 14);
}

// Types a key when the program blocks on an empty buffer.
struct TypingHost : pc::Host {
  int reads = 0;
  void present(const pc::Machine&) override {}
  void pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds) override {
    if (why == pc::WaitKind::key_read && ++reads == 3) m.type_key(key::escape, 0x01);
  }
};

TEST(PcKeyboard, BlockingReadWaitsForTheHost) {
  pc::Machine m({});
  pc::MachineScope scope(m);
  TypingHost host;
  m.set_host(&host);
  EXPECT_EQ(pc::con_get_key(), key::escape);
  EXPECT_EQ(host.reads, 3);
}

}  // namespace
