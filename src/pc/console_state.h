#pragma once
#include <cstdint>

// The console's text state, eleven bytes in the order the console services report them.
// Window and cursor are 1-based; the cursor is relative to the window.
struct ConsoleState {
  uint8_t win_left = 1;
  uint8_t win_top = 1;
  uint8_t win_right = 80;
  uint8_t win_bottom = 25;
  uint8_t attribute = 0x07;
  uint8_t normal_attribute = 0x07;
  uint8_t video_mode = 3;
  uint8_t screen_height = 25;
  uint8_t screen_width = 80;
  uint8_t cursor_x = 1;
  uint8_t cursor_y = 1;
};
static_assert(sizeof(ConsoleState) == 11);
