#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/cells/glyph_font.h"
#include "host/render/render.h"
#include "pc/machine.h"

// What the screen shows as character cells: a text screen as its characters and attributes; a
// graphics page as the characters of the program's font wherever its text stands, and picture
// cells everywhere else. Hosts that show text (a terminal, the browser's text layer for screen
// readers) draw from this.
namespace cells {

struct Cell {
  uint8_t code = ' ';        // the PC character code (code page 437)
  uint8_t attribute = 0x07;  // text screens: the cell's attribute
  bool picture = false;      // graphics pages: no character of the font stands here
  bool inverse = false;      // graphics pages: the character paper on ink (emphasis, a key bar)
  bool operator==(const Cell&) const = default;
};

struct CellScreen {
  pc::ScreenKind kind = pc::ScreenKind::text;
  int columns = 0;
  int rows = 0;
  std::vector<Cell> cells;  // row by row
  // Text screens: the cursor, when the program shows it.
  bool cursor_visible = false;
  int cursor_column = 0, cursor_row = 0;
  // Graphics pages: the page in pixels, one byte a pixel (1 ink, 0 paper), with the pixels of
  // the characters found taken out, so that what remains is the pictures; and the colour of
  // paper (ink is black).
  int width = 0, height = 0;
  std::vector<uint8_t> picture_ink;
  render::Rgb paper;

  const Cell& at(int column, int row) const {
    return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                 static_cast<std::size_t>(column)];
  }
  bool ink_at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           picture_ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)];
  }
  // The character a cell shows: a text screen's in code page 437, a page's in the program's
  // font, whose symbols stand at the control codes.
  char32_t shown(const Cell& c) const;
  // A row's characters as UTF-8, picture cells as spaces.
  std::string row_text(int row) const;
};

// Graphics pages' cells are 8 x 8 pixels: 80 x 25 on the 640 x 200 page, 90 x 44 on the
// 720 x 348 one (its last row four pixels high).
constexpr int graphics_cell = 8;

// Reads the screen as it is now. On a graphics page without a font every cell with ink is a
// picture.
//
// A page's text stands on the 8 x 8 cells, except where the program draws it at any pixel
// across (the key legend below a lesson page): a row of cells is read as the run of glyphs that
// covers most of it, glyphs off the cells only two or more side by side, and each such glyph
// is given the cell nearest to it.
CellScreen read_cells(const pc::Machine& m, const GlyphFont* font);

}  // namespace cells
