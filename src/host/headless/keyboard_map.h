#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// How the PC keyboard gives keys: character code and scan code, as the BIOS stores them.
namespace headless {

struct Keystroke {
  uint8_t character = 0;  // 0 for an extended key
  uint8_t scan = 0;
  int keypad_digit = -1;  // 0..9: a numeric-keypad key, whose meaning depends on NUM-LOCK
};

// A printable ASCII character (space to '~') as typed on a US keyboard.
std::optional<Keystroke> keystroke_for_char(char c);

// A named key: RETURN ESC BACKSPACE F1..F10 UP DOWN LEFT RIGHT HOME END PGUP PGDN INS DEL, and
// KP0..KP9 for the numeric keypad. Names are matched ignoring case.
std::optional<Keystroke> keystroke_for_name(std::string_view name);

}  // namespace headless
