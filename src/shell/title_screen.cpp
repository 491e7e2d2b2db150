#include "shell/title_screen.h"

#include "pc/console.h"
#include "screen/hotkey_screens.h"
#include "screen/text_window.h"
#include "screen/video_bios.h"
#include "shell/printer_menu.h"
#include "shell/video_menu.h"

namespace {

constexpr char authors_line[] = "By Lesson Author and Programmer";

constexpr char introduction[] =
    "Fore Mentor is a computer-based\ntutorial designed to help golfers\nidentify and correct "
    "problems\nwith their golf game.  The sec-\ntions of Fore Mentor titled \"How\nYou Will Be "
    "Taught\" and \"Impact\nFactors You Should Understand\"\nintroduce the basic concepts\nfound "
    "in the tutorial and should\nbe read first.\n";

constexpr char instructions[] =
    " MENUS    Scroll through menu options using the four arrow keys.  To choose\n"
    "          a menu option, press RETURN.  To find out more about a menu\n"
    "          option, press F1.  To return to the previous menu, press ESC.\n"
    " LESSONS  Page through lessons using the left & right arrow keys.  To view\n"
    "          an illustration referred to in a lesson, press the function key\n"
    "          associated with that illustration as listed at the bottom of the\n"
    "          screen.  To return to the menus from a lesson, press ESC.";

}  // namespace

void show_title_screen(app_state& state) {
  text_mode_on();
  state.in_graphics = 0;

  pc::con_text_attr(static_cast<uint8_t>(state.attr_window));
  pc::con_window(1, 1, 80, 25);
  text_screen_clear();

  const ConsoleState saved = pc::con_get_info();
  pc::con_window(46, 1, 80, 25);
  pc::con_text_attr(static_cast<uint8_t>(state.attr_accent));
  pc::con_goto(12, 2);
  pc::con_put_string("FORE MENTOR");
  pc::con_goto(3, 3);
  pc::con_put_string(authors_line);
  pc::con_put_string("\n\n");
  pc::con_text_attr(static_cast<uint8_t>(state.attr_dim));
  pc::con_put_string(introduction);

  Rect box;
  rect_set(box, 3, 17, 79, 25);
  console_to_rect(box);
  window_frame_draw(box, state.attr_dim, " Instructions ");
  pc::con_text_attr(static_cast<uint8_t>(state.attr_dim));
  pc::con_goto(1, 2);
  pc::con_put_string(instructions);

  console_restore(saved);
}

void shell_screens_register() {
  HotkeyScreens& screens = hotkey_screens();
  screens.show_credits = show_credits;
  screens.video_menu = video_menu;
  screens.printer_menu = printer_menu;
  screens.confirm_exit = confirm_exit;
}
