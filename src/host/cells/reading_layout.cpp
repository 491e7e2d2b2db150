#include "host/cells/reading_layout.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

#include "host/render/cp437.h"

namespace cells::layout {
namespace {

bool is_blank(char32_t c) { return c == U' ' || c == 0xA0; }

// Text screens' frames, lines, shades and blocks (B0-DF) and the small square FE are drawing.
bool drawing_code(uint8_t code) { return (code >= 0xB0 && code <= 0xDF) || code == 0xFE; }

struct Cut {
  bool found = false;
  bool across = true;  // a row of space (the parts above and below), else a column
  int at = 0, gap = -1;
};

// The widest space along one axis that no rectangle crosses: `lo` and `hi` give a rectangle's
// first and one-past-last row (or column).
template <typename Lo, typename Hi>
Cut widest_cut(const std::vector<CellRect>& rects, const std::vector<std::size_t>& ids, Lo lo,
               Hi hi, bool across) {
  std::vector<std::size_t> sorted = ids;
  std::sort(sorted.begin(), sorted.end(),
            [&](std::size_t a, std::size_t b) { return lo(rects[a]) < lo(rects[b]); });
  Cut best;
  int reach = hi(rects[sorted[0]]);
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    const int start = lo(rects[sorted[i]]);
    if (start >= reach && start - reach > best.gap) best = {true, across, start, start - reach};
    reach = std::max(reach, hi(rects[sorted[i]]));
  }
  return best;
}

void order_into(const std::vector<CellRect>& rects, std::vector<std::size_t> ids,
                std::vector<std::size_t>& out) {
  if (ids.size() <= 1) {
    out.insert(out.end(), ids.begin(), ids.end());
    return;
  }
  const Cut rows = widest_cut(
      rects, ids, [](const CellRect& r) { return r.row; },
      [](const CellRect& r) { return r.row + r.rows; }, true);
  const Cut columns = widest_cut(
      rects, ids, [](const CellRect& r) { return r.column; },
      [](const CellRect& r) { return r.column + r.columns; }, false);
  const Cut cut = !columns.found || (rows.found && rows.gap >= columns.gap) ? rows : columns;
  if (!cut.found) {
    // Overlapping blocks: top to bottom, then left to right.
    std::sort(ids.begin(), ids.end(), [&](std::size_t a, std::size_t b) {
      return std::pair(rects[a].row, rects[a].column) < std::pair(rects[b].row, rects[b].column);
    });
    out.insert(out.end(), ids.begin(), ids.end());
    return;
  }
  std::vector<std::size_t> before, after;
  for (std::size_t id : ids) {
    const int start = cut.across ? rects[id].row : rects[id].column;
    (start < cut.at ? before : after).push_back(id);
  }
  order_into(rects, std::move(before), out);
  order_into(rects, std::move(after), out);
}

}  // namespace

char32_t reading_char(const CellScreen& s, const Cell& c) {
  if (c.picture) return U' ';
  if (s.kind == pc::ScreenKind::text && (drawing_code(c.code) || c.code == 0)) return U' ';
  return s.shown(c);
}

std::vector<Segment> row_segments(const CellScreen& s, int row,
                                  const std::function<bool(int column)>& take, int gap) {
  std::vector<Segment> out;
  int blanks = 0;
  bool open = false;
  for (int column = 0; column <= s.columns; ++column) {
    const char32_t c =
        column < s.columns && take(column) ? reading_char(s, s.at(column, row)) : U' ';
    const bool allowed = column < s.columns && take(column);
    if (is_blank(c)) {
      ++blanks;
      if (open && (blanks >= gap || !allowed)) {
        open = false;
        while (!out.back().text.empty() && out.back().text.back() == ' ')
          out.back().text.pop_back();
      }
      continue;
    }
    if (!open) {
      out.push_back({row, column, column, {}});
      open = true;
    } else if (blanks > 0) {
      out.back().text += ' ';
    }
    blanks = 0;
    render::append_utf8(out.back().text, c);
    out.back().last = column;
  }
  return out;
}

std::vector<Segment> split_at_columns(const CellScreen& s, const std::vector<Segment>& segments,
                                      const std::function<bool(int column, int row)>& take) {
  std::set<int> starts;
  for (const Segment& seg : segments) starts.insert(seg.first);
  std::vector<Segment> out;
  for (const Segment& seg : segments) {
    const auto fine = row_segments(
        s, seg.row,
        [&](int column) {
          return column >= seg.first && column <= seg.last && take(column, seg.row);
        },
        2);
    for (std::size_t i = 0; i < fine.size(); ++i) {
      if (i == 0 || starts.count(fine[i].first)) {
        out.push_back(fine[i]);
        continue;
      }
      out.back().text += ' ' + fine[i].text;
      out.back().last = fine[i].last;
    }
  }
  return out;
}

std::vector<std::size_t> reading_order(const std::vector<CellRect>& rects) {
  std::vector<std::size_t> ids(rects.size());
  std::iota(ids.begin(), ids.end(), std::size_t{0});
  std::vector<std::size_t> out;
  order_into(rects, std::move(ids), out);
  return out;
}

std::vector<Block> blocks_of(std::vector<Segment> segments, bool from_left) {
  std::sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) {
    return std::pair(a.row, a.first) < std::pair(b.row, b.first);
  });
  std::map<int, int> row_start;  // each row's first segment's column
  for (const Segment& s : segments)
    if (!row_start.count(s.row)) row_start[s.row] = s.first;
  std::vector<Block> out;
  for (const Segment& s : segments) {
    const bool item = s.text.rfind("\xE2\x80\xA2", 0) == 0 || s.text.rfind("- ", 0) == 0;
    auto above = std::find_if(out.begin(), out.end(), [&](const Block& b) {
      return b.back().row == s.row - 1 && b.back().first == s.first;
    });
    // In a window only a definition runs on: a block that began beside words, continued by
    // a segment that has none beside it.
    const bool definition = above != out.end() &&
                            above->front().first > row_start[above->front().row] &&
                            s.first == row_start[s.row];
    if (above != out.end() && !item && (from_left || definition)) {
      above->push_back(s);
    } else {
      out.push_back({s});
    }
  }
  return out;
}

std::string joined(const std::vector<Segment>& lines) {
  std::string out;
  for (const Segment& s : lines) {
    if (!out.empty() && out.back() != '-') out += ' ';
    out += s.text;
  }
  return out;
}

CellRect bounds(const std::vector<Segment>& lines) {
  int first = lines[0].first, last = lines[0].last, top = lines[0].row, bottom = lines[0].row;
  for (const Segment& s : lines) {
    first = std::min(first, s.first);
    last = std::max(last, s.last);
    top = std::min(top, s.row);
    bottom = std::max(bottom, s.row);
  }
  return {first, top, last - first + 1, bottom - top + 1};
}

bool overlaps(const CellRect& a, const CellRect& b) {
  return a.column < b.column + b.columns && b.column < a.column + a.columns &&
         a.row < b.row + b.rows && b.row < a.row + a.rows;
}

CellRect united(const CellRect& a, const CellRect& b) {
  const int right = std::max(a.column + a.columns, b.column + b.columns);
  const int bottom = std::max(a.row + a.rows, b.row + b.rows);
  CellRect r{std::min(a.column, b.column), std::min(a.row, b.row), 0, 0};
  r.columns = right - r.column;
  r.rows = bottom - r.row;
  return r;
}

}  // namespace cells::layout
