// The console library: a text window, an attribute and a cursor, written as direct video into
// the text cells of the current mode.
#include "pc/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/bios.h"
#include "pc/machine_state.h"

namespace pc {

namespace {

Machine::Console& state(Machine& m) { return m.console_state(); }

uint8_t* cell(Machine& m, int column, int row) {  // 1-based screen coordinates
  return m.display_memory() + m.text_base() + 2 * ((row - 1) * text_columns + (column - 1));
}

// The hardware cursor follows the console's cursor.
void sync_cursor(Machine& m) {
  const Machine::Console& c = state(m);
  bios_set_cursor(m, c.left + c.x - 2, c.top + c.y - 2);
}

// Moves to the start of the next line, scrolling the window when the cursor is on its last line.
void new_line(Machine& m) {
  Machine::Console& c = state(m);
  c.x = 1;
  if (c.top + c.y - 1 < c.bottom) {
    ++c.y;
    return;
  }
  video_scroll_up(1, c.attribute, static_cast<uint8_t>(c.top - 1), static_cast<uint8_t>(c.left - 1),
                  static_cast<uint8_t>(c.bottom - 1), static_cast<uint8_t>(c.right - 1));
}

void put_char(Machine& m, char ch) {
  Machine::Console& c = state(m);
  switch (ch) {
    case '\n':
      new_line(m);
      break;
    case '\r':
      c.x = 1;
      break;
    case '\b':
      if (c.x > 1) --c.x;
      break;
    case '\a':
      break;
    default: {
      uint8_t* p = cell(m, c.left + c.x - 1, c.top + c.y - 1);
      p[0] = static_cast<uint8_t>(ch);
      p[1] = c.attribute;
      if (c.left + c.x - 1 < c.right) {
        ++c.x;
      } else {
        new_line(m);
      }
      break;
    }
  }
}

bool rect_on_screen(int left, int top, int right, int bottom) {
  return left >= 1 && top >= 1 && right <= text_columns && bottom <= text_rows && left <= right &&
         top <= bottom;
}

}  // namespace

void con_window(int left, int top, int right, int bottom) {
  Machine& m = current_machine();
  if (!rect_on_screen(left, top, right, bottom)) return;
  Machine::Console& c = state(m);
  c.left = left;
  c.top = top;
  c.right = right;
  c.bottom = bottom;
  c.x = 1;
  c.y = 1;
  sync_cursor(m);
}

void con_text_attr(uint8_t attribute) { state(current_machine()).attribute = attribute; }

void con_goto(int x, int y) {
  Machine& m = current_machine();
  Machine::Console& c = state(m);
  if (x < 1 || y < 1 || x > c.right - c.left + 1 || y > c.bottom - c.top + 1) return;
  c.x = x;
  c.y = y;
  sync_cursor(m);
}

int con_where_x() { return state(current_machine()).x; }
int con_where_y() { return state(current_machine()).y; }

void con_put_char(char c) {
  Machine& m = current_machine();
  put_char(m, c);
  sync_cursor(m);
}

void con_put_string(const char* text) {
  if (text == nullptr) return;
  Machine& m = current_machine();
  for (; *text != '\0'; ++text) put_char(m, *text);
  sync_cursor(m);
}

int con_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length < 0) {
    va_end(args);
    return length;
  }
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  Machine& m = current_machine();
  for (int i = 0; i < length; ++i) put_char(m, text[static_cast<std::size_t>(i)]);
  sync_cursor(m);
  return length;
}

void con_clear_window() {
  Machine& m = current_machine();
  Machine::Console& c = state(m);
  video_scroll_up(0, c.attribute, static_cast<uint8_t>(c.top - 1), static_cast<uint8_t>(c.left - 1),
                  static_cast<uint8_t>(c.bottom - 1), static_cast<uint8_t>(c.right - 1));
  c.x = 1;
  c.y = 1;
  sync_cursor(m);
}

void con_clear_to_line_end() {
  Machine& m = current_machine();
  const Machine::Console& c = state(m);
  int row = c.top + c.y - 1;
  for (int column = c.left + c.x - 1; column <= c.right; ++column) {
    uint8_t* p = cell(m, column, row);
    p[0] = ' ';
    p[1] = c.attribute;
  }
}

bool con_get_text(int left, int top, int right, int bottom, uint8_t* cells) {
  if (!rect_on_screen(left, top, right, bottom) || cells == nullptr) return false;
  Machine& m = current_machine();
  std::size_t row_bytes = static_cast<std::size_t>(2 * (right - left + 1));
  for (int row = top; row <= bottom; ++row, cells += row_bytes) {
    std::memcpy(cells, cell(m, left, row), row_bytes);
  }
  return true;
}

bool con_put_text(int left, int top, int right, int bottom, const uint8_t* cells) {
  if (!rect_on_screen(left, top, right, bottom) || cells == nullptr) return false;
  Machine& m = current_machine();
  std::size_t row_bytes = static_cast<std::size_t>(2 * (right - left + 1));
  for (int row = top; row <= bottom; ++row, cells += row_bytes) {
    std::memcpy(cell(m, left, row), cells, row_bytes);
  }
  return true;
}

ConsoleState con_get_info() {
  Machine& m = current_machine();
  const Machine::Console& c = state(m);
  ConsoleState info;
  info.win_left = static_cast<uint8_t>(c.left);
  info.win_top = static_cast<uint8_t>(c.top);
  info.win_right = static_cast<uint8_t>(c.right);
  info.win_bottom = static_cast<uint8_t>(c.bottom);
  info.attribute = c.attribute;
  info.normal_attribute = c.normal_attribute;
  info.video_mode = m.video().mode;
  info.screen_height = text_rows;
  info.screen_width = text_columns;
  info.cursor_x = static_cast<uint8_t>(c.x);
  info.cursor_y = static_cast<uint8_t>(c.y);
  return info;
}

void con_text_mode(uint8_t mode) {
  Machine& m = current_machine();
  video_set_mode(mode);
  Machine::Console& c = state(m);
  c.left = 1;
  c.top = 1;
  c.right = text_columns;
  c.bottom = text_rows;
  c.attribute = c.normal_attribute;
  c.x = 1;
  c.y = 1;
  sync_cursor(m);
}

void con_set_direct_video(bool on) { state(current_machine()).direct_video = on; }

}  // namespace pc
