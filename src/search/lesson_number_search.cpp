#include "search/lesson_number_search.h"

#include <cstdio>
#include <memory>

#include "common/keys.h"
#include "pc/console.h"
#include "screen/hotkey_screens.h"
#include "screen/key_input.h"
#include "screen/text_window.h"
#include "viewer/lesson_viewer.h"

namespace {
constexpr int16_t first_lesson = 1;
constexpr int16_t last_lesson = 25;
}  // namespace

void lesson_number_search(app_state& state) {
  Rect rect;
  rect_set(rect, 5, 5, 57, 11);
  static const char title[] = " Search By Lesson Number ";
  std::unique_ptr<TextWindow> window = dialog_open(state, rect, title, state.attr_frame);
  if (!window) return;
  pc::con_text_attr(static_cast<uint8_t>(state.attr_item));
  pc::con_goto(1, 2);
  pc::con_put_string(
      " Use the arrow keys to select a lesson then press\n the RETURN key to view the lesson.  "
      "Press the ESC\n key to return to the Main Menu.");
  pc::con_text_attr(static_cast<uint8_t>(state.attr_highlight));
  pc::con_goto(20, 6);
  pc::con_put_string(" Lesson ");

  int16_t number = first_lesson;
  for (bool done = false; !done;) {
    // The viewer and the messages give the console back as they found it; set it all the same.
    pc::con_text_attr(static_cast<uint8_t>(state.attr_highlight));
    pc::con_goto(27, 6);
    pc::con_printf(" %-2d ", number);
    const KeyPress k = key_read();
    if (!k.extended) {
      if (k.code == key::enter) {
        char name[24];
        std::snprintf(name, sizeof name, "LESSON%i.FMR", number);
        view_document_by_name(state, name);
      } else if (k.code == key::escape) {
        done = true;
      }
      continue;
    }
    switch (k.code) {
      case key::up:
      case key::right:
        number = number == last_lesson ? first_lesson : static_cast<int16_t>(number + 1);
        break;
      case key::down:
      case key::left:
        number = number == first_lesson ? last_lesson : static_cast<int16_t>(number - 1);
        break;
      default:
        hotkey_open(state, k.code, hotkey_credits | hotkey_printer);
        break;
    }
  }
  window_close(state, std::move(window));
}
