#pragma once
#include <optional>
#include <unordered_map>
#include <utility>

#include "host/keys/pc_keys.h"

// The terminal's keys, as ncurses reads them through terminfo, as the PC keyboard: every key the
// program reads, and the keys the terminal host keeps for itself.
namespace term {

// Keys the terminal keeps; the program never sees them.
enum class HostKey {
  none,
  quit,             // Ctrl+F9: ends the run at once
  interrupt,        // Ctrl+C: ends the run at once, as SIGINT does (and with its status)
  next_diskette_a,  // Ctrl+F4, Ctrl+N
  next_diskette_b,  // Ctrl+Shift+F4, Ctrl+O
  numlock,          // Ctrl+K: the program's NUM-LOCK (terminals do not send the key itself)
  redraw,           // Ctrl+L: the whole screen drawn again
  reader,           // Ctrl+R: the linear reading for screen readers on and off
  key_list,         // F12, Ctrl+G: the list of the keys over the screen
};

struct KeyEvent {
  HostKey host = HostKey::none;
  std::optional<hostkeys::Keystroke> key;
};

// ncurses' key codes of the keys that give codes of their own, with their modifiers.
class KeyTable {
 public:
  // The keys ncurses knows by name, the function keys with Shift, Ctrl and Alt as the xterm
  // family numbers them (F13 is Shift+F1), and, read from the terminal's terminfo or made known
  // to ncurses here, the cursor keys with modifiers and the keypad's keys in application mode.
  // Needs ncurses started.
  static KeyTable for_terminal();
  // Only the keys ncurses knows by name and the function keys (for tests, without a terminal).
  static KeyTable named_keys();

  // A key code (wget_wch's KEY_CODE_YES) with the program's NUM-LOCK as it is.
  KeyEvent code(int key_code, bool numlock) const;

 private:
  std::unordered_map<int, std::pair<hostkeys::Key, hostkeys::Modifiers>> keys_;
};

// A character typed (wget_wch's OK): control characters, printable text, and characters of the
// code page's upper half; `alt` when it came right after an ESC, as terminals send Alt. ESC or
// Alt with a digit is a function key: 1-9 F1-F9, 0 F10.
KeyEvent key_for_character(char32_t c, bool alt);

}  // namespace term
