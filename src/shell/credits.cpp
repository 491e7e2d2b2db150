#include "pc/console.h"
#include "screen/key_input.h"
#include "screen/text_window.h"
#include "shell/title_screen.h"

void show_credits(app_state& state) {
  Rect rect;
  rect_set(rect, 15, 9, 65, 21);
  static const char title[] = " Fore Mentor V1.2.1 ";
  std::unique_ptr<TextWindow> window = dialog_open(state, rect, title, state.attr_window);
  if (!window) return;

  // Eleven lines fill the column exactly, so the last ends without a line feed (which would
  // scroll it).
  pc::con_text_attr(static_cast<uint8_t>(state.attr_dim));
  pc::con_window(20, 10, 64, 20);
  pc::con_put_string(
      "Tutorial Content\n"
      "\n"
      "Software Development\n"
      "Product Design\n"
      "Illustrations\n"
      "Text Conversion\n"
      "\n"
      "Image Conversion\n"
      "\n"
      "\n"
      "Made at the Fore Mentor Studio");

  pc::con_text_attr(static_cast<uint8_t>(state.attr_frame));
  pc::con_window(45, 10, 64, 20);
  pc::con_put_string(
      "Lesson Author\n"
      "Golf Professional\n"
      "Programmer\n"
      "Product Designer\n"
      "Illustrator\n"
      "Text Editor\n"
      "Proofreader\n"
      "Image Scanner\n"
      "Test Pilot");

  key_read();
  window_close(state, std::move(window));
}
