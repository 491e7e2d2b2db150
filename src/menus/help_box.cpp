#include "menus/help_box.h"

#include "pc/console.h"
#include "screen/key_input.h"
#include "screen/text_window.h"

void help_box(app_state& state, const char* text, const Rect& reference, int16_t row, int16_t lines,
              int16_t column) {
  const ConsoleState noted = pc::con_get_info();
  Rect box = reference;
  box.top = row;
  box.bottom = static_cast<int16_t>(row + lines);
  CellBlock saved = cells_save(box);
  console_to_rect(box);

  pc::con_text_attr(static_cast<uint8_t>(state.attr_item));
  pc::con_goto(column, 1);
  pc::con_clear_to_line_end();
  for (int line = 2; line <= lines; ++line) {
    pc::con_goto(1, line);
    pc::con_clear_to_line_end();
  }
  if (text != nullptr) {
    pc::con_goto(column, 1);
    pc::con_put_string(text);
  }
  box_frame_draw(box, state.attr_accent);

  key_read();
  cells_restore(box, std::move(saved));
  console_restore(noted);
}
