#include "shell/video_menu.h"

#include "common/keys.h"
#include "display_state/display_state.h"
#include "menus/menu_items.h"
#include "pc/console.h"
#include "screen/hotkey_screens.h"
#include "screen/menu_control.h"
#include "screen/text_window.h"
#include "shell/display_setup.h"
#include "shell/printer_menu.h"
#include "shell/title_screen.h"

namespace {

constexpr int16_t item_width = 19;
constexpr int16_t rows_per_column = 12;
constexpr int16_t auto_detect_row = 0;
constexpr int16_t last_adapter_row = 9;
constexpr int16_t return_row = 11;

MenuList video_menu_items() {
  MenuList items;
  for (const VideoTableRow& row : video_table) add_menu_item(items, 1, row.text);
  add_menu_item(items, -1);
  add_menu_item(items, 1, "Return to Main Menu");
  return items;
}

bool is_monochrome_row(int row) { return row == 2 || row == 4 || row == 6 || row == 8; }

// After a new adapter the whole screen has been drawn again, so the menu's window is dropped
// without putting back what it covered; the window it was opened from gets its frame back.
void window_drop(app_state& state, std::unique_ptr<TextWindow> window) {
  state.window_left = window->prev_left;
  state.window_top = window->prev_top;
  state.top_window = window->prev_window;
  window->saved_cells.reset();
  console_restore(window->console);
  if (TextWindow* covered = window->prev_window) {
    window_frame_draw(covered->rect, state.attr_frame, covered->title);
  }
}

void select_adapter(app_state& state, int16_t row) {
  DisplayState& display = display_state();
  display.display_adapter = video_table[static_cast<std::size_t>(row)].adapter;
  display_select(display.display_adapter);
  if (is_monochrome_row(row)) display.text_mode = 2;
  state.video_choice = row;
  set_colour_attributes(state);
  show_title_screen(state);
}

}  // namespace

int video_menu(app_state& state) {
  MenuList items = video_menu_items();

  Rect rect;
  rect_set(rect, state.window_left + 2, state.window_top + 2, state.window_left + 25,
           state.window_top + 15);
  static const char title[] = " Video Selection Menu ";
  std::unique_ptr<TextWindow> window = dialog_open(state, rect, title, state.attr_frame);
  if (!window) return 0;  // nothing drawn again

  // A choice above the table (from the settings file) opens on the last row, never on the
  // separator row.
  int16_t selection = state.video_choice > last_adapter_row ? return_row : state.video_choice;
  int redrawn = 0;
  for (bool done = false; !done;) {
    const int key = menu_turn(state, items, item_width, rows_per_column, selection);
    switch (key) {
      case key::enter:
        if (selection == auto_detect_row) {
          // Automatic detection again from the next start; the display stays as it is.
          state.video_choice = 0;
        } else if (selection <= last_adapter_row) {
          select_adapter(state, selection);
          if (window) window_drop(state, std::move(window));
          redrawn = 1;
        }
        done = true;
        break;
      case key::escape:
        done = true;
        break;
      default:
        hotkey_open(state, key, hotkey_credits | hotkey_printer);
        break;
    }
  }
  menu_leave(state, items, std::move(window));
  return redrawn;
}
