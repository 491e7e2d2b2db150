#pragma once

// The small video BIOS operations of the text screens and the adapters.

// On a CGA, sets the colour-select register to 15 so the page's paper is white.
void set_cga_colour();

// On an MCGA or a VGA, enables default palette loading on a mode set.
void set_default_palette_loading();

// Hides the hardware cursor (start line after end line).
void cursor_hide();

// Shows the hardware cursor as a full block.
void cursor_block();

// Makes attribute bit 7 select a bright background instead of blinking, by adapter.
void bright_backgrounds();

// Leaves the graphics mode for the text mode of the display state.
void text_mode_on();
