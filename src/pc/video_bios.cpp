// Interrupt 10h: the video services the program calls.
#include <algorithm>
#include <cstring>

#include "pc/bios.h"
#include "pc/machine_state.h"

namespace pc {

namespace {

void put_word(Machine& m, uint16_t offset, uint16_t value) {
  m.bios_data()[offset] = static_cast<uint8_t>(value);
  m.bios_data()[offset + 1] = static_cast<uint8_t>(value >> 8);
}

bool is_text_mode(uint8_t mode) { return mode == 2 || mode == 3 || mode == 7; }

// Fills a rectangle of text cells (0-based, inclusive) with blanks in `attribute`.
void blank_cells(Machine& m, int top, int left, int bottom, int right, uint8_t attribute) {
  uint8_t* cells = m.display_memory() + m.text_base();
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      uint8_t* cell = cells + 2 * (row * text_columns + col);
      cell[0] = ' ';
      cell[1] = attribute;
    }
  }
}

void copy_row(Machine& m, int from_row, int to_row, int left, int right) {
  uint8_t* cells = m.display_memory() + m.text_base();
  std::memmove(cells + 2 * (to_row * text_columns + left),
               cells + 2 * (from_row * text_columns + left), 2 * (right - left + 1));
}

// Clips a scroll window to the screen; false when nothing of it is left.
bool clip_window(uint8_t& top, uint8_t& left, uint8_t& bottom, uint8_t& right) {
  bottom = std::min<uint8_t>(bottom, text_rows - 1);
  right = std::min<uint8_t>(right, text_columns - 1);
  return top <= bottom && left <= right;
}

}  // namespace

void bios_set_cursor(Machine& m, int column, int row) {
  m.bios_data()[0x50] = static_cast<uint8_t>(column);
  m.bios_data()[0x51] = static_cast<uint8_t>(row);
}

void video_set_mode(uint8_t mode) {
  Machine& m = current_machine();
  if (mode != 2 && mode != 3 && mode != 6 && mode != 7) return;
  VideoState& v = m.video();
  uint8_t* memory = m.display_memory();
  if (mode == 7) {
    for (std::size_t i = 0; i < 0x1000; i += 2) {
      memory[i] = ' ';
      memory[i + 1] = 0x07;
    }
  } else if (mode == 6) {
    std::memset(memory + segment_b800, 0, 0x4000);
  } else {
    for (std::size_t i = 0; i < 0x4000; i += 2) {
      memory[segment_b800 + i] = ' ';
      memory[segment_b800 + i + 1] = 0x07;
    }
  }

  // Mode-control values as the BIOS's table writes them to the adapter.
  uint8_t mode_control = mode == 2 ? 0x2D : mode == 6 ? 0x1E : 0x29;
  v.mode = mode;
  v.cursor_start = mode == 7 ? 11 : 6;
  v.cursor_end = mode == 7 ? 12 : 7;
  v.blink = true;
  v.hercules_graphics = false;
  v.colour_select = mode == 6 ? 0x3F : 0x30;
  if (mode == 7) {
    v.port_3b8 = mode_control;
  } else {
    v.port_3d8 = mode_control;
  }

  auto& bda = m.bios_data();
  bda[0x49] = mode;
  put_word(m, 0x4A, 80);
  put_word(m, 0x4C, mode == 6 ? 0x4000 : 0x1000);
  put_word(m, 0x4E, 0);
  std::fill(bda.begin() + 0x50, bda.begin() + 0x60, 0);
  bda[0x60] = v.cursor_end;
  bda[0x61] = v.cursor_start;
  bda[0x62] = 0;
  put_word(m, 0x63, mode == 7 ? 0x3B4 : 0x3D4);
  bda[0x65] = mode_control;
  bda[0x66] = v.colour_select;
}

uint8_t video_get_mode() { return current_machine().video().mode; }

void video_set_cursor_shape(uint8_t start, uint8_t end) {
  Machine& m = current_machine();
  m.video().cursor_start = start;
  m.video().cursor_end = end;
  m.bios_data()[0x60] = end;
  m.bios_data()[0x61] = start;
}

void video_colour_select(uint8_t bh, uint8_t bl) {
  Machine& m = current_machine();
  VideoState& v = m.video();
  if (bh == 0) {
    // Background / border colour and intensity: the low five bits of the register.
    v.colour_select = static_cast<uint8_t>((v.colour_select & 0xE0) | (bl & 0x1F));
  } else if (bh == 1) {
    // Palette choice: bit 5 of the register.
    v.colour_select = static_cast<uint8_t>((v.colour_select & ~0x20) | ((bl & 1) << 5));
  }
  m.bios_data()[0x66] = v.colour_select;
}

void video_blink_control(uint8_t bl) { current_machine().video().blink = (bl & 1) != 0; }

void video_palette_loading(uint8_t al) {
  current_machine().video().default_palette_loading = al == 0;
}

void video_scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                     uint8_t right) {
  Machine& m = current_machine();
  if (!is_text_mode(m.video().mode) || !clip_window(top, left, bottom, right)) return;
  int height = bottom - top + 1;
  if (lines == 0 || lines >= height) {
    blank_cells(m, top, left, bottom, right, attribute);
    return;
  }
  for (int row = top; row + lines <= bottom; ++row) copy_row(m, row + lines, row, left, right);
  blank_cells(m, bottom - lines + 1, left, bottom, right, attribute);
}

void video_scroll_down(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                       uint8_t right) {
  Machine& m = current_machine();
  if (!is_text_mode(m.video().mode) || !clip_window(top, left, bottom, right)) return;
  int height = bottom - top + 1;
  if (lines == 0 || lines >= height) {
    blank_cells(m, top, left, bottom, right, attribute);
    return;
  }
  for (int row = bottom; row - lines >= top; --row) copy_row(m, row - lines, row, left, right);
  blank_cells(m, top, left, top + lines - 1, right, attribute);
}

}  // namespace pc
