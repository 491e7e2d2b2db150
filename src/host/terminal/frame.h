#pragma once
#include <cstdint>
#include <vector>

// What the terminal is to show: a grid of characters, each with its colours and style, and
// the cursor. The terminal host composes one from the machine's screen; the frame writer sends
// a terminal the difference between two of them.
namespace term {

// A colour as the terminal is told it: its own default, one of its 16 colours (0-7 the ANSI
// colours black, red, green, yellow, blue, magenta, cyan, white; 8-15 their bright forms) or of
// its 256 (16-255: the colour cube and the greys), or an exact 24-bit colour.
struct Colour {
  enum class Kind : uint8_t { default_colour, ansi, rgb };
  Kind kind = Kind::default_colour;
  uint8_t index = 0;
  uint8_t r = 0, g = 0, b = 0;
  static Colour ansi(int n) { return {Kind::ansi, static_cast<uint8_t>(n), 0, 0, 0}; }
  static Colour rgb(uint8_t r, uint8_t g, uint8_t b) { return {Kind::rgb, 0, r, g, b}; }
  bool operator==(const Colour&) const = default;
};

struct Style {
  Colour foreground;
  Colour background;
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;
  bool invisible = false;
  bool operator==(const Style&) const = default;
};

struct TermCell {
  char32_t character = U' ';
  Style style;
  bool operator==(const TermCell&) const = default;
};

// Cursor shapes the terminal can take (DECSCUSR): a block, or an underline.
enum class CursorShape : uint8_t { block, underline };

struct Frame {
  int columns = 0;
  int rows = 0;
  std::vector<TermCell> cells;  // row by row
  bool cursor_visible = false;
  int cursor_column = 0, cursor_row = 0;
  CursorShape cursor_shape = CursorShape::underline;

  Frame() = default;
  Frame(int c, int r) : columns(c), rows(r), cells(static_cast<std::size_t>(c * r)) {}
  TermCell& at(int column, int row) {
    return cells[static_cast<std::size_t>(row * columns + column)];
  }
  const TermCell& at(int column, int row) const {
    return cells[static_cast<std::size_t>(row * columns + column)];
  }
};

}  // namespace term
