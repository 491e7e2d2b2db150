#include "common/keys.h"
#include "pc/bios.h"
#include "pc/console.h"
#include "screen/key_input.h"
#include "screen/text_window.h"
#include "shell/title_screen.h"

namespace {

constexpr uint8_t numlock_flag = 0x20;

bool numlock_on() { return (pc::keyboard_shift_flags() & numlock_flag) != 0; }

bool is_cursor_key(int scan) {
  return scan == key::up || scan == key::left || scan == key::right || scan == key::down;
}

}  // namespace

void numlock_notice(app_state& state) {
  if (!numlock_on()) return;

  Rect rect;
  rect_set(rect, 19, 9, 61, 17);
  static const char title[] = " Turn NUM-LOCK Off ";
  std::unique_ptr<TextWindow> window = dialog_open(state, rect, title, state.attr_frame);
  if (!window) return;
  pc::con_text_attr(static_cast<uint8_t>(state.attr_item));
  pc::con_goto(1, 2);
  pc::con_put_string(
      " Fore Mentor requires you to use the cur-\n"
      " sor control keys for navigating through\n"
      " the tutorial.  To use the cursor control\n"
      " keys on your numeric keypad you should\n"
      " now press the NUM-LOCK key.  If you are\n"
      " using a mouse for cursor control, simply\n"
      " move your mouse to proceed.");

  // The separate cursor keys (and a mouse standing in for them) end the notice as well as
  // NUM-LOCK itself; the keypad's digits and every other key are consumed.
  while (numlock_on()) {
    if (!pc::con_key_waiting()) continue;
    if (pc::con_get_key() == 0 && is_cursor_key(pc::con_get_key())) break;
  }
  keys_discard();
  window_close(state, std::move(window));
}
