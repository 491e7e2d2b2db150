#include "screen/text_window.h"

#include <cstring>

#include "display_state/display_state.h"
#include "pc/console.h"
#include "raster/raster.h"
#include "screen/video_bios.h"

namespace {

constexpr int screen_columns = 80;
constexpr int screen_rows = 25;

// Frame characters of code page 437.
constexpr uint8_t frame_top_left = 0xC9;
constexpr uint8_t frame_horizontal = 0xCD;
constexpr uint8_t frame_top_right = 0xBB;
constexpr uint8_t frame_vertical = 0xBA;
constexpr uint8_t frame_bottom_left = 0xC8;
constexpr uint8_t frame_bottom_right = 0xBC;
constexpr uint8_t frame_title_left = 0xCC;
constexpr uint8_t frame_title_right = 0xB9;

// One cell of a frame. Cells off the screen are not drawn, so a frame that reaches past the edge
// (or a title column far out of range) never writes outside the text screen.
void put_cell(int column, int row, uint8_t character, uint8_t attribute) {
  if (column < 1 || column > screen_columns || row < 1 || row > screen_rows) return;
  const uint8_t cell[2] = {character, attribute};
  pc::con_put_text(column, row, column, row, cell);
}

// Columns from..to (inclusive) of a row filled with one character; empty when to < from.
void put_run(int from, int to, int row, uint8_t character, uint8_t attribute) {
  if (from < 1) from = 1;
  if (to > screen_columns) to = screen_columns;
  for (int column = from; column <= to; ++column) put_cell(column, row, character, attribute);
}

void put_border(int left, int right, int row, uint8_t first, uint8_t last, uint8_t attribute) {
  put_cell(left - 1, row, first, attribute);
  put_run(left, right - 1, row, frame_horizontal, attribute);
  put_cell(right, row, last, attribute);
}

void put_sides(const Rect& rect, uint8_t attribute) {
  for (int row = rect.top; row < rect.bottom; ++row)
    put_cell(rect.right, row, frame_vertical, attribute);
  for (int row = rect.top; row < rect.bottom; ++row)
    put_cell(rect.left - 1, row, frame_vertical, attribute);
}

// The frame is drawn as output over the whole screen; what the caller sees afterwards is its own
// window and attribute again, with the cursor on the window's top-left cell.
void restore_caller_console(const ConsoleState& caller) {
  pc::con_text_attr(caller.attribute);
  pc::con_window(caller.win_left, caller.win_top, caller.win_right, caller.win_bottom);
}

}  // namespace

void window_frame_draw(const Rect& rect, uint16_t attribute, const char* title) {
  const ConsoleState caller = pc::con_get_info();
  const uint8_t attr = static_cast<uint8_t>(attribute);
  if (title == nullptr) title = "";
  const uint16_t length = static_cast<uint16_t>(std::strlen(title));

  put_border(rect.left, rect.right, rect.top - 2, frame_top_left, frame_top_right, attr);

  // The title column is unsigned 16-bit arithmetic: a title wider than the columns left of the
  // frame gives a column far to the right, and the title is then not seen.
  const uint16_t title_column =
      static_cast<uint16_t>(static_cast<uint16_t>(rect.right + rect.left) - length) / 2;
  const int title_row = rect.top - 1;
  put_cell(rect.left - 1, title_row, frame_title_left, attr);
  put_run(rect.left, static_cast<int>(title_column) - 1, title_row, frame_horizontal, attr);
  uint16_t column = title_column;
  for (uint16_t i = 0; i < length; ++i, ++column) {
    put_cell(column, title_row, static_cast<uint8_t>(title[i]), attr);
  }
  put_run(column, rect.right - 1, title_row, frame_horizontal, attr);
  if (column < rect.right) column = static_cast<uint16_t>(rect.right);
  put_cell(column, title_row, frame_title_right, attr);

  put_sides(rect, attr);
  put_border(rect.left, rect.right, rect.bottom, frame_bottom_left, frame_bottom_right, attr);
  restore_caller_console(caller);
}

void box_frame_draw(const Rect& rect, uint16_t attribute) {
  const ConsoleState caller = pc::con_get_info();
  const uint8_t attr = static_cast<uint8_t>(attribute);
  put_border(rect.left, rect.right, rect.top - 1, frame_top_left, frame_top_right, attr);
  put_sides(rect, attr);
  put_border(rect.left, rect.right, rect.bottom, frame_bottom_left, frame_bottom_right, attr);
  restore_caller_console(caller);
}

CellBlock cells_save(const Rect& rect) {
  const int columns = rect.right - rect.left + 2;
  const int rows = rect.bottom - rect.top + 3;
  if (columns <= 0 || rows <= 0) return nullptr;
  // The size is a 16-bit byte count; an area whose count does not fit is refused rather than
  // copied into a block too small for it.
  const uint16_t bytes = static_cast<uint16_t>(columns * rows * 2);
  if (bytes != columns * rows * 2) return nullptr;
  CellBlock saved(new (std::nothrow) uint8_t[bytes]);
  if (!saved) return nullptr;
  if (!pc::con_get_text(rect.left - 1, rect.top - 2, rect.right, rect.bottom, saved.get())) {
    return nullptr;  // the area is not on the screen
  }
  return saved;
}

void cells_restore(const Rect& rect, CellBlock saved) {
  if (!saved) return;
  pc::con_put_text(rect.left - 1, rect.top - 2, rect.right, rect.bottom, saved.get());
  // The block is released here in every case.
}

void console_to_rect(const Rect& rect) {
  pc::con_window(rect.left, rect.top, rect.right - 1, rect.bottom - 1);
}

void console_restore(const ConsoleState& console) {
  pc::con_text_attr(console.attribute);
  pc::con_window(console.win_left, console.win_top, console.win_right, console.win_bottom);
}

void text_screen_clear() {
  pc::con_clear_window();
  cursor_hide();
  bright_backgrounds();
}

std::unique_ptr<TextWindow> window_open(app_state& state, const Rect& rect, const char* title) {
  std::unique_ptr<TextWindow> window(new (std::nothrow) TextWindow);
  if (!window) return nullptr;
  window->saved_cells = cells_save(rect);
  if (!window->saved_cells) return nullptr;
  window->prev_left = state.window_left;
  window->prev_top = state.window_top;
  window->prev_window = state.top_window;
  window->rect = rect;
  window->title = title;

  state.window_left = rect.left;
  state.window_top = rect.top;
  state.top_window = window.get();
  if (TextWindow* covered = window->prev_window) {
    window_frame_draw(covered->rect, state.attr_dim, covered->title);
  }

  window->console = pc::con_get_info();
  console_to_rect(rect);
  pc::con_text_attr(static_cast<uint8_t>(state.attr_window));
  text_screen_clear();
  return window;
}

std::unique_ptr<TextWindow> dialog_open(app_state& state, const Rect& rect, const char* title,
                                        uint16_t frame_attribute) {
  std::unique_ptr<TextWindow> window = window_open(state, rect, title);
  if (window) window_frame_draw(rect, frame_attribute, title);
  return window;
}

void window_close(app_state& state, std::unique_ptr<TextWindow> window) {
  if (!window) return;
  state.window_left = window->prev_left;
  state.window_top = window->prev_top;
  state.top_window = window->prev_window;
  cells_restore(window->rect, std::move(window->saved_cells));
  console_restore(window->console);
  if (TextWindow* covered = window->prev_window) {
    window_frame_draw(covered->rect, state.attr_frame, covered->title);
  }
}

void cells_invert(const Rect& cells) {
  Rect pixels;
  rect_set(pixels, (cells.left - 1) * 8, (cells.top - 1) * 8, (cells.right - 1) * 8,
           (cells.bottom - 1) * 8);
  set_draw_mode(2);
  rect_fill(pixels);
}
