#include "menus/main_menu.h"

#include <array>

#include "common/keys.h"
#include "menus/help_box.h"
#include "menus/menu_items.h"
#include "menus/problem_menus.h"
#include "pc/console.h"
#include "screen/hotkey_screens.h"
#include "screen/menu_control.h"
#include "screen/text_window.h"
#include "search/lesson_number_search.h"
#include "search/text_search.h"
#include "viewer/lesson_viewer.h"

namespace {

constexpr int16_t item_width = 36;
constexpr int16_t rows_per_column = 10;
constexpr int16_t help_column = 40;  // the first column after the highlighted item's cell

enum class Action { none, exit };

struct MainMenuRow {
  int16_t kind;
  const char* text;
  const char* help;  // continues the item's own text as one sentence
  int16_t help_lines;
};

constexpr int exit_row = 9;

// The three leading blanks of the problem and search rows belong to their texts.
constexpr std::array<MainMenuRow, 10> main_menu_rows = {{
    {1, "A Guide To Fore Mentor",
     " provides complete\n instructions for using the Fore Mentor tutorial.", 2},
    {1, "How You Will Be Taught",
     " details the methods\n used by the Fore Mentor tutorial to correct problems\n with your "
     "golf swing.",
     3},
    {1, "Impact Factors You Should Understand",
     " explains the basic\n concept in the Fore Mentor tutorial: how club - ball\n impact "
     "conditions determine your shots' flight patterns.",
     3},
    {-1, nullptr, nullptr, 0},
    {1, "   Specific Full-Shot Problems",
     " relate to your\n full-swing shots with a wood or iron.  Selecting this menu\n option will "
     "display the Full-Shot Problem menu which will\n allow you to view lessons relating to "
     "specific bad shots.",
     4},
    {1, "   Specific Short-Game Problems",
     " relate to your\n putting, chipping, pitching, and sand shots.  Selecting\n this menu "
     "option will display the Short-Game problem menu.",
     3},
    {1, "   Search By Lesson Number",
     " With this menu\n option you can quickly view a particular lesson from the\n Fore Mentor "
     "tutorial.  Use the arrow keys to select the\n lesson you wish to view and then press "
     "RETURN to proceed.",
     4},
    {1, "   Search For Text",
     " With this menu\n option you can quickly search all lessons in the Fore\n Mentor tutorial "
     "for a particular word or phrase.  Enter\n the word or phrase and press RETURN to begin "
     "the search.\n The word or phrase will appear highlighted.  Press RETURN\n again to search "
     "further in the tutorial.",
     6},
    {-1, nullptr, nullptr, 0},
    {1, "Exit Fore Mentor",
     " This menu\n option allows you to exit the Fore Mentor tutorial and\n return to DOS.  "
     "Pressing ESC performs the same function.",
     3},
}};

// RETURN on a row: the screen it opens, or leaving the menu.
Action row_action(app_state& state, int row) {
  switch (row) {
    case 0:
      view_document_by_name(state, "guide.fmr");
      break;
    case 1:
      view_document_by_name(state, "intro.fmr");
      break;
    case 2:
      impact_factors_menu(state);
      break;
    case 4:
      full_shot_menu(state);
      break;
    case 5:
      short_game_menu(state);
      break;
    case 6:
      lesson_number_search(state);
      break;
    case 7:
      search_text_dialog(state);
      break;
    case exit_row:
      return Action::exit;
    default:
      break;
  }
  return Action::none;
}

void main_menu_help(app_state& state, int16_t selection) {
  if (selection < 0 || selection >= static_cast<int16_t>(main_menu_rows.size())) return;
  const MainMenuRow& row = main_menu_rows[static_cast<std::size_t>(selection)];
  if (row.kind <= 0) return;
  Rect reference;
  rect_set(reference, 3, 3, 63, 3);
  help_box(state, row.help, reference, static_cast<int16_t>(3 + selection + 1), row.help_lines,
           help_column);
}

}  // namespace

void main_menu(app_state& state) {
  MenuList items;
  for (const MainMenuRow& row : main_menu_rows) add_menu_item(items, row.kind, row.text);

  Rect rect;
  rect_set(rect, 3, 3, 43, 14);
  static const char title[] = " Main Menu ";
  std::unique_ptr<TextWindow> window = dialog_open(state, rect, title, state.attr_frame);
  if (!window) return;

  int16_t selection = 0;
  for (bool done = false; !done;) {
    const int key = menu_turn(state, items, item_width, rows_per_column, selection);
    switch (key) {
      case key::enter:
        done = row_action(state, selection) == Action::exit;
        break;
      case key::escape:
        done = hotkey_confirm_exit(state) == 1;
        break;
      case key::f1:
        main_menu_help(state, selection);
        break;
      default:
        // Among the menus only this one answers F3 as well.
        hotkey_open(state, key, hotkey_credits | hotkey_video | hotkey_printer);
        break;
    }
  }
  menu_leave(state, items, std::move(window));
}
