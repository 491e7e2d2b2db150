#include "shell/startup.h"

#include "pc/bios.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/graphics_library.h"
#include "shell/display_setup.h"
#include "shell/settings.h"

namespace {

void reset_run_fields(app_state& state) {
  state.return_lesson = nullptr;
  state.start_at_first_page = 1;
  state.highlight_active = 0;
  state.search_text.reset();
  state.home_directory.reset();
  state.top_window = nullptr;
  state.in_graphics = 0;
  state.printer_choice = 0;
  state.video_choice = 0;
}

// The slow steps of the start, shown behind the title page or the title screen.
void load_library(app_state& state) {
  // [start-up: read the animation script here]
  // [start-up: scan the lesson catalogue here]
  // Until the catalogue scan is in, no lesson documents are found: the catalogue is empty.
  state.lesson_catalogue = std::make_shared<LessonCatalogue>();
}

}  // namespace

void app_init(app_state& state) {
  state.saved_text_info = pc::con_get_info();
  reset_run_fields(state);
  // [start-up: drive_config_detect here]
  load_settings(state);
  display_setup(state);
  pc::dos_change_dir("LESSON");  // a failure leaves the program in the current directory

  // [start-up: the title page "TITLE.FMR": when it loads, draw its page 1, then load_library,
  //  then show the title screen; otherwise the title screen first, then load_library]
  // [start-up: show the title text screen here]
  load_library(state);
}

void app_shutdown(app_state& state) {
  if (state.home_directory) {
    pc::dos_change_dir(*state.home_directory);
    state.home_directory.reset();
  }
  state.lesson_catalogue.reset();
  state.animation_script.reset();
  pc::video_set_cursor_shape(0x00, 0x07);  // the cursor as a full block
  pc::close_graph();
  pc::con_text_mode(state.saved_text_info.video_mode);
  pc::con_text_attr(state.saved_text_info.attribute);
  pc::con_clear_window();
}
