#include "common/keys.h"
#include "pc/console.h"
#include "screen/key_input.h"
#include "screen/text_window.h"
#include "screen/video_bios.h"
#include "shell/title_screen.h"

int confirm_exit(app_state& state) {
  Rect rect;
  rect_set(rect, 24, 11, 57, 13);
  static const char title[] = " Exit Fore Mentor ";
  std::unique_ptr<TextWindow> window = dialog_open(state, rect, title, state.attr_frame);
  if (!window) return 0;  // as "No"
  pc::con_text_attr(static_cast<uint8_t>(state.attr_item));
  pc::con_goto(1, 2);
  pc::con_put_string(" Exit Fore Mentor (Yes or No)?  ");
  pc::con_goto(32, 2);  // on the last blank of the question
  cursor_block();

  int answer = -1;
  while (answer < 0) {
    const KeyPress key = key_read();
    if (key.extended) continue;  // its second code has been read with it
    if (key.code == 'Y' || key.code == 'y') answer = 1;
    if (key.code == 'N' || key.code == 'n' || key.code == key::escape) answer = 0;
  }
  cursor_hide();
  window_close(state, std::move(window));
  return answer;
}
