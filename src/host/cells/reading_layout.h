#pragma once
#include <functional>
#include <string>
#include <vector>

#include "host/cells/screen_reading.h"

// The pieces the screen reading is made of: the words of a row of cells, the order in which
// blocks of a screen are read, and lines that run on joined as paragraphs.
namespace cells::layout {

// Words of one row standing together: parted from the next by three blank cells or more (two
// spaces part sentences, not columns).
struct Segment {
  int row = 0, first = 0, last = 0;  // the cells from first to last
  std::string text;                  // UTF-8, its blanks between words one space each
  CellRect rect() const { return {first, row, last - first + 1, 1}; }
};

// The character a cell shows for reading, or nothing (U' ') where it shows no word: box
// drawing, shades and blocks on a text screen, picture cells on a page.
char32_t reading_char(const CellScreen& s, const Cell& c);

// The segments of `row` among the cells `take` allows, parted by `gap` blank cells or more.
constexpr int part_gap = 3;
std::vector<Segment> row_segments(const CellScreen& s, int row,
                                  const std::function<bool(int column)>& take, int gap = part_gap);

// Segments parted further where two blanks stand before a column another segment starts in
// (a table's columns, a term and its definition).
std::vector<Segment> split_at_columns(const CellScreen& s, const std::vector<Segment>& segments,
                                      const std::function<bool(int column, int row)>& take);

// The order to read rectangles in: the screen is cut again and again along the widest row or
// column of space no rectangle crosses (rows first where they are as wide), so that panels
// side by side are read one after the other, and a column of text from top to bottom.
std::vector<std::size_t> reading_order(const std::vector<CellRect>& rects);

// Segments gathered into blocks of lines that run on: a segment continues the block above it
// where it starts in the same column on the next row, unless it starts a list item (a bullet)
// or, with `from_left` false, unless the block began beside other words and the segment stands
// alone on its row (in a window only a definition beside its term runs on; a menu's rows and a
// table's cells are each their own). Blocks come top to bottom, then left to right.
using Block = std::vector<Segment>;
std::vector<Block> blocks_of(std::vector<Segment> segments, bool from_left);

// Lines joined as one text: a space between them, none after a hyphen.
std::string joined(const std::vector<Segment>& lines);

CellRect bounds(const std::vector<Segment>& lines);
bool overlaps(const CellRect& a, const CellRect& b);
CellRect united(const CellRect& a, const CellRect& b);

}  // namespace cells::layout
