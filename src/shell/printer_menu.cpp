#include "shell/printer_menu.h"

#include "common/keys.h"
#include "menus/menu_items.h"
#include "pc/console.h"
#include "screen/hotkey_screens.h"
#include "screen/menu_control.h"
#include "screen/text_window.h"
#include "shell/title_screen.h"

const std::array<const char*, 18> printer_names = {"Antex",        "Brother International",
                                                   "Centronics",   "Citizens America Corp",
                                                   "Copal",        "Digital",
                                                   "Epson",        "Genicom",
                                                   "HP Laser Jet", "IBM",
                                                   "Okidata",      "Olivetti",
                                                   "Panasonic",    "Seikosha",
                                                   "Smith-Corona", "Star-Micronics",
                                                   "Tandy",        "Toshiba"};

namespace {

constexpr int16_t item_width = 21;
constexpr int16_t rows_per_column = 11;
constexpr int16_t first_column_printers = 9;  // Antex .. HP Laser Jet
constexpr int16_t return_row = 21;

// Nine printers, a separator and a blank row end the first column; nine more, a separator and
// the way back fill the second.
MenuList printer_menu_items() {
  MenuList items;
  for (int16_t i = 0; i < first_column_printers; ++i) add_menu_item(items, 1, printer_names[i]);
  add_menu_item(items, -1);
  add_menu_item(items, 0);
  for (std::size_t i = first_column_printers; i < printer_names.size(); ++i) {
    add_menu_item(items, 1, printer_names[i]);
  }
  add_menu_item(items, -1);
  add_menu_item(items, 1, "Return to Main Menu");
  return items;
}

}  // namespace

int16_t printer_menu_row(int16_t printer_choice) {
  if (printer_choice < 0) return 0;
  if (printer_choice >= static_cast<int16_t>(printer_names.size())) return return_row;
  if (printer_choice >= first_column_printers) return static_cast<int16_t>(printer_choice + 2);
  return printer_choice;
}

void printer_menu(app_state& state) {
  MenuList items = printer_menu_items();

  Rect rect;
  rect_set(rect, state.window_left + 2, state.window_top + 2, state.window_left + 50,
           state.window_top + 14);
  static const char title[] = " Printer Selection Menu ";
  std::unique_ptr<TextWindow> window = dialog_open(state, rect, title, state.attr_frame);
  if (!window) return;

  int16_t selection = printer_menu_row(state.printer_choice);
  for (bool done = false; !done;) {
    const int key = menu_turn(state, items, item_width, rows_per_column, selection);
    switch (key) {
      case key::enter:
        if (selection != return_row) {
          state.printer_choice = static_cast<int16_t>(
              selection > first_column_printers + 1 ? selection - 2 : selection);
        }
        done = true;
        break;
      case key::escape:
        done = true;
        break;
      default:
        hotkey_open(state, key, hotkey_credits);  // F10 does nothing here
        break;
    }
  }
  menu_leave(state, items, std::move(window));
}
