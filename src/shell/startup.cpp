#include "shell/startup.h"

#include "display/page_draw.h"
#include "document/document.h"
#include "document/fmr.h"
#include "library/catalogue.h"
#include "library/file_location.h"
#include "pc/bios.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/graphics_library.h"
#include "raster/raster.h"
#include "shell/display_setup.h"
#include "shell/settings.h"
#include "shell/title_screen.h"
#include "viewer/animation.h"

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
  animation_script_read(state);
  catalogue_scan(state);
}

}  // namespace

void app_init(app_state& state) {
  state.saved_text_info = pc::con_get_info();
  reset_run_fields(state);
  shell_screens_register();
  drive_config_detect(state);
  load_settings(state);
  display_setup(state);
  pc::dos_change_dir("LESSON");  // a failure leaves the program in the current directory

  // The title page stays on the screen during the slow steps; disk prompts raised by them are
  // drawn over it. Without it the title screen is shown first.
  Document title;
  doc_init(title);
  if (pc::dos_file_exists("TITLE.FMR") && doc_load("TITLE.FMR", &title)) {
    doc_bind_display(title);
    graphics_mode_on();
    page_draw(title, 1, true);
    doc_free(title);
    load_library(state);
    show_title_screen(state);
  } else {
    show_title_screen(state);
    load_library(state);
  }
}

void app_shutdown(app_state& state) {
  if (state.home_directory) {
    pc::dos_change_dir(*state.home_directory);
    state.home_directory.reset();
  }
  state.lesson_catalogue.reset();
  if (state.animation_script) animation_script_free(state);
  pc::video_set_cursor_shape(0x00, 0x07);  // the cursor as a full block
  pc::close_graph();
  pc::con_text_mode(state.saved_text_info.video_mode);
  pc::con_text_attr(state.saved_text_info.attribute);
  pc::con_clear_window();
}
