#pragma once
#include <array>
#include <cstdint>

#include "common/app_state.h"

// One row of the video table: what a video choice selects.
struct VideoTableRow {
  const char* text;   // its row in the video selection menu
  int16_t adapter;    // display adapter; 0 in row 0: as detected
  int16_t text_mode;  // text mode of the menus; 0 in row 0: by the detected adapter
};

// Rows 0 ("Auto Detect") to 9 of the video table, indexed by video_choice.
extern const std::array<VideoTableRow, 10> video_table;

// Start-up display set-up: detects the adapter and loads the font, applies a forced adapter
// choice, fills the colour attributes and switches console output to display memory.
void display_setup(app_state& state);

// Fills the six text attributes from the text mode: colour set for mode 3, monochrome set for
// modes 2 and 7; any other mode changes nothing.
void set_colour_attributes(app_state& state);
