#pragma once
#include <cstdint>
#include <memory>

#include "common/app_state.h"
#include "common/rect.h"
#include "pc/console_state.h"

// Stacked text-screen windows with double frames. For a window rectangle (text-screen cells,
// columns 1-80, rows 1-25) the interior is columns left .. right-1 and rows top .. bottom-1; the
// frame stands on columns left-1 and right and on row bottom; a titled window has its top border
// on row top-2 and its title line on row top-1, a frame without title its top border on row top-1.
// The saved area is columns left-1 .. right, rows top-2 .. bottom, for both kinds.

// Saved screen cells: (character, attribute) pairs of the saved area, row by row. Null when
// nothing was saved.
using CellBlock = std::unique_ptr<uint8_t[]>;

// One open window. The records form a stack through prev_window, whose top is
// app_state::top_window.
struct TextWindow {
  ConsoleState console;   // the console state when the window was opened
  CellBlock saved_cells;  // what the window covers
  int16_t prev_left = 0;  // app_state's window_left, window_top and top_window before
  int16_t prev_top = 0;
  TextWindow* prev_window = nullptr;
  Rect rect;
  const char* title = nullptr;  // not owned
};

// Saves the area, pushes the window, dims the covered window's frame, makes the interior the
// console window in attr_window and clears it. The new window's own frame is not drawn. Null
// (and nothing changed) when the area cannot be saved.
std::unique_ptr<TextWindow> window_open(app_state& state, const Rect& rect, const char* title);

// A dialog's window: window_open, then its frame and title drawn in `frame_attribute`. Null, with
// nothing drawn, when the window cannot be opened; the caller then leaves as if the dialog had
// been dismissed, since what it would cover could not be put back.
std::unique_ptr<TextWindow> dialog_open(app_state& state, const Rect& rect, const char* title,
                                        uint16_t frame_attribute);

// Restores the area, pops the window, restores the console state and lights the covered window's
// frame. Windows are closed in the reverse order of opening; a null window does nothing.
void window_close(app_state& state, std::unique_ptr<TextWindow> window);

// Draws a frame with a title line; the caller's console window and attribute are kept and the
// cursor is left on the top-left cell of that window.
void window_frame_draw(const Rect& rect, uint16_t attribute, const char* title);

// Draws a frame without a title line (top border on row top-1).
void box_frame_draw(const Rect& rect, uint16_t attribute);

// Copies the saved area of the rectangle into a new block; null when it cannot be had.
CellBlock cells_save(const Rect& rect);

// Puts a saved area back and releases its block; a null block does nothing.
void cells_restore(const Rect& rect, CellBlock saved);

// Makes the rectangle's interior the console window.
void console_to_rect(const Rect& rect);

// Sets the console attribute and window from the record (not the cursor).
void console_restore(const ConsoleState& console);

// Clears the console window in the current attribute, hides the cursor and turns on bright
// backgrounds.
void text_screen_clear();

// Inverts the pixels of a rectangle of page cells on the graphics page; twice restores it. The
// draw mode is left at 2.
void cells_invert(const Rect& cells);
