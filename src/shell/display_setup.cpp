#include "shell/display_setup.h"

#include "display_state/display_state.h"
#include "pc/console.h"
#include "screen/video_bios.h"

const std::array<VideoTableRow, 10> video_table = {{
    {"Auto Detect", 0, 0},
    {"CGA Color", 1, 3},
    {"CGA Monochrome", 1, 2},
    {"MCGA Color", 2, 3},
    {"MCGA Monochrome", 2, 2},
    {"EGA Color", 3, 3},
    {"EGA Monochrome", 3, 2},
    {"VGA Color", 9, 3},
    {"VGA Monochrome", 9, 2},
    {"Hercules Monochrome", 7, 7},
}};

namespace {

bool is_monochrome_row(int choice) {
  return choice == 2 || choice == 4 || choice == 6 || choice == 8;
}

}  // namespace

void display_setup(app_state& state) {
  graphics_start();
  DisplayState& display = display_state();
  if (state.video_choice > 0) {
    // A choice above the table keeps the detected adapter.
    if (state.video_choice <= 9) display.display_adapter = video_table[state.video_choice].adapter;
    display_select(display.display_adapter);
  }
  if (is_monochrome_row(state.video_choice)) display.text_mode = 2;
  set_colour_attributes(state);
  set_cga_colour();
  state.in_graphics = 1;
  pc::con_set_direct_video(true);
}

void set_colour_attributes(app_state& state) {
  switch (display_state().text_mode) {
    case 3:
      state.attr_window = 0xF0;
      state.attr_dim = 0xF7;
      state.attr_frame = 0xF1;
      state.attr_item = 0xF2;
      state.attr_highlight = 0x2F;
      state.attr_accent = 0xF5;
      break;
    case 2:
    case 7:
      state.attr_window = 0xF0;
      state.attr_dim = 0xF8;
      state.attr_frame = 0xF0;
      state.attr_item = 0xF0;
      state.attr_highlight = 0x0F;
      state.attr_accent = 0xF0;
      break;
    default:
      break;
  }
}
