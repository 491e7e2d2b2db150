#include "host/cells/text_windows.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "host/cells/reading_layout.h"

namespace cells::windows {
namespace {

bool one_of(uint8_t c, std::initializer_list<uint8_t> codes) {
  return std::find(codes.begin(), codes.end(), c) != codes.end();
}

// Frame characters of code page 437, single and double lines.
bool top_left(uint8_t c) { return one_of(c, {0xC9, 0xDA, 0xD5, 0xD6}); }
bool top_right(uint8_t c) { return one_of(c, {0xBB, 0xBF, 0xB8, 0xB7}); }
bool bottom_left(uint8_t c) { return one_of(c, {0xC8, 0xC0, 0xD4, 0xD3}); }
bool bottom_right(uint8_t c) { return one_of(c, {0xBC, 0xD9, 0xBE, 0xBD}); }
bool across(uint8_t c) {
  return one_of(c, {0xCD, 0xC4, 0xD1, 0xCB, 0xC2, 0xD2, 0xCF, 0xCA, 0xC1, 0xD0});
}
bool left_side(uint8_t c) { return one_of(c, {0xBA, 0xB3, 0xCC, 0xC3, 0xC6, 0xC7}); }
bool right_side(uint8_t c) { return one_of(c, {0xBA, 0xB3, 0xB9, 0xB4, 0xB5, 0xB6}); }
bool left_tee(uint8_t c) { return one_of(c, {0xCC, 0xC3, 0xC6, 0xC7}); }

uint8_t code(const CellScreen& s, int column, int row) { return s.at(column, row).code; }

// A frame's top border may carry its title: words between its lines.
bool top_border(uint8_t c) { return across(c) || (c >= 0x20 && c < 0x7F); }

// Whether the cell at (column, row) is where the frame's border should be and shows it.
bool border_shown(const CellScreen& s, const CellRect& f, int column, int row) {
  const uint8_t c = code(s, column, row);
  const int right = f.column + f.columns - 1, bottom = f.row + f.rows - 1;
  if (row == f.row && column == f.column) return top_left(c);
  if (row == f.row && column == right) return top_right(c);
  if (row == bottom && column == f.column) return bottom_left(c);
  if (row == bottom && column == right) return bottom_right(c);
  if (row == f.row) return top_border(c);
  if (row == bottom) return across(c);
  if (column == f.column) return left_side(c);
  if (column == right) return right_side(c);
  return false;
}

bool on_border(const CellRect& f, int column, int row) {
  return row == f.row || row == f.row + f.rows - 1 || column == f.column ||
         column == f.column + f.columns - 1;
}

// A frame from its top-left corner: the top border to a top-right corner and the left side to
// a bottom-left corner, and most of the rest of the border there (a window in front may hide
// some of it).
std::optional<CellRect> frame_from_top_left(const CellScreen& s, int column, int row) {
  int right = column + 1;
  while (right < s.columns && top_border(code(s, right, row)) && !top_right(code(s, right, row)))
    ++right;
  if (right >= s.columns || !top_right(code(s, right, row)) || right - column < 3)
    return std::nullopt;
  int bottom = row + 1;
  while (bottom < s.rows && left_side(code(s, column, bottom))) ++bottom;
  if (bottom >= s.rows || !bottom_left(code(s, column, bottom)) || bottom - row < 2)
    return std::nullopt;
  return CellRect{column, row, right - column + 1, bottom - row + 1};
}

// The same from the bottom-right corner, for a window whose top-left corner is hidden.
std::optional<CellRect> frame_from_bottom_right(const CellScreen& s, int column, int row) {
  int left = column - 1;
  while (left >= 0 && across(code(s, left, row))) --left;
  if (left < 0 || !bottom_left(code(s, left, row)) || column - left < 3) return std::nullopt;
  int top = row - 1;
  while (top >= 0 && right_side(code(s, column, top))) --top;
  if (top < 0 || !top_right(code(s, column, top)) || row - top < 2) return std::nullopt;
  return CellRect{left, top, column - left + 1, row - top + 1};
}

// How much of a frame's border shows, out of how much there is.
std::pair<int, int> border_count(const CellScreen& s, const CellRect& f) {
  int shown = 0, all = 0;
  for (int row = f.row; row < f.row + f.rows; ++row)
    for (int column = f.column; column < f.column + f.columns; ++column) {
      if (!on_border(f, column, row)) continue;
      ++all;
      shown += border_shown(s, f, column, row) ? 1 : 0;
    }
  return {shown, all};
}

// The words of a frame's top border, or of its title bar: the row below the top border that
// starts with a tee on the left side.
void read_title(const CellScreen& s, Window& w, int index, const std::vector<int>& owner) {
  const CellRect& f = w.frame;
  auto words = [&](int row) {
    std::string text;
    for (const auto& seg : layout::row_segments(s, row, [&](int column) {
           return column > f.column && column < f.column + f.columns - 1 &&
                  owner[static_cast<std::size_t>(row * s.columns + column)] == index;
         })) {
      if (!text.empty()) text += ' ';
      text += seg.text;
    }
    return text;
  };
  w.title = words(f.row);
  w.first_row = f.row + 1;
  if (f.rows > 3 && left_tee(code(s, f.column, f.row + 1))) {
    std::string bar = words(f.row + 1);
    if (w.title.empty()) w.title = bar;
    w.first_row = f.row + 2;
  }
}

// Whether `a` lies in front of `b` where they overlap: more of a's border shows there than of
// b's, counting each border cell in the other's frame.
bool in_front(const CellScreen& s, const CellRect& a, const CellRect& b) {
  auto shown_inside = [&](const CellRect& f, const CellRect& other) {
    int shown = 0, all = 0;
    for (int row = std::max(f.row, other.row);
         row < std::min(f.row + f.rows, other.row + other.rows); ++row)
      for (int column = std::max(f.column, other.column);
           column < std::min(f.column + f.columns, other.column + other.columns); ++column) {
        if (!on_border(f, column, row)) continue;
        ++all;
        shown += border_shown(s, f, column, row) ? 1 : 0;
      }
    return all == 0 ? 1.0 : static_cast<double>(shown) / all;
  };
  return shown_inside(a, b) > shown_inside(b, a);
}

}  // namespace

std::vector<Window> find_windows(const CellScreen& s) {
  std::set<std::tuple<int, int, int, int>> seen;
  std::vector<Window> out;
  auto add = [&](const std::optional<CellRect>& f) {
    if (!f || !seen.insert({f->column, f->row, f->columns, f->rows}).second) return;
    const auto [shown, all] = border_count(s, *f);
    if (2 * shown < all) return;
    Window w;
    w.frame = *f;
    out.push_back(std::move(w));
  };
  for (int row = 0; row < s.rows; ++row)
    for (int column = 0; column < s.columns; ++column) {
      const uint8_t c = code(s, column, row);
      if (top_left(c)) add(frame_from_top_left(s, column, row));
      if (bottom_right(c)) add(frame_from_bottom_right(s, column, row));
    }
  for (std::size_t i = 0; i < out.size(); ++i)
    for (std::size_t j = 0; j < out.size(); ++j) {
      if (i == j || !layout::overlaps(out[i].frame, out[j].frame)) continue;
      if (in_front(s, out[i].frame, out[j].frame)) {
        ++out[i].depth;
        out[j].behind = true;
      }
    }
  const std::vector<int> owner = cell_owners(s, out);
  for (std::size_t i = 0; i < out.size(); ++i) read_title(s, out[i], static_cast<int>(i), owner);
  return out;
}

std::vector<int> cell_owners(const CellScreen& s, const std::vector<Window>& windows) {
  std::vector<int> owner(static_cast<std::size_t>(s.columns * s.rows), -1);
  std::vector<std::size_t> by_depth(windows.size());
  for (std::size_t i = 0; i < windows.size(); ++i) by_depth[i] = i;
  std::stable_sort(by_depth.begin(), by_depth.end(), [&](std::size_t a, std::size_t b) {
    return windows[a].depth < windows[b].depth;
  });
  for (std::size_t i : by_depth) {
    const CellRect& f = windows[i].frame;
    for (int row = f.row; row < f.row + f.rows; ++row)
      for (int column = f.column; column < f.column + f.columns; ++column)
        owner[static_cast<std::size_t>(row * s.columns + column)] = static_cast<int>(i);
  }
  return owner;
}

}  // namespace cells::windows
