#include "host/cells/screen_cells.h"

#include <algorithm>
#include <array>

#include "host/cells/font_symbols.h"
#include "host/render/cp437.h"

namespace cells {
namespace {

// The page's rows as display memory holds them, each with a byte of paper after it and paper
// rows below the last to make up a whole row of cells, so that a block can be read anywhere.
class PageBits {
 public:
  PageBits(const pc::Machine& m, const pc::GraphicsPage& l)
      : stride_(l.bytes_per_row + 1),
        bytes_(static_cast<std::size_t>(stride_) *
                   static_cast<std::size_t>((l.height + graphics_cell - 1) / graphics_cell *
                                            graphics_cell),
               0xFF) {
    const uint8_t* mem = m.display_memory();
    for (int y = 0; y < l.height; ++y) {
      const uint32_t row = l.row_start(y);
      for (int i = 0; i < l.bytes_per_row; ++i)
        bytes_[offset(y) + static_cast<std::size_t>(i)] =
            mem[(row + static_cast<uint32_t>(i)) % pc::display_memory_size];
    }
  }

  // The 8 x 8 block whose top-left pixel is (x, y).
  Block block(int x, int y) const {
    const int byte = x / 8;
    const unsigned shift = static_cast<unsigned>(x % 8);
    Block b = 0;
    for (int r = 0; r < graphics_cell; ++r) {
      const uint8_t* p = &bytes_[offset(y + r) + static_cast<std::size_t>(byte)];
      unsigned pair = (static_cast<unsigned>(p[0]) << 8) | p[1];
      b |= Block{static_cast<uint8_t>(pair >> (8 - shift))} << (8 * r);
    }
    return b;
  }

  bool ink(int x, int y) const {
    return !(bytes_[offset(y) + static_cast<std::size_t>(x / 8)] & (0x80 >> (x % 8)));
  }

 private:
  std::size_t offset(int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_);
  }
  int stride_;
  std::vector<uint8_t> bytes_;
};

bool blank(Block b) { return b == paper_block || b == ink_block; }

// What a glyph counts for in the choice of a row's glyphs: one with ink far more than a blank,
// and both far more than standing on the cells, which only breaks ties.
constexpr int glyph_weight = 1000;
constexpr int blank_weight = 100;

// The glyphs that best cover one row of cells (top pixel row y): the set of non-overlapping
// glyphs with the most ink glyphs, then the most blanks, then the most on the cells. A glyph off
// the cells counts only in a run of them with at least two that have ink, so that a stray match
// inside a picture stays a picture.
std::vector<std::pair<int, Glyph>> glyphs_in_row(const PageBits& bits, const GlyphFont& font,
                                                 int width, int y) {
  const int last = width - graphics_cell;  // the last pixel a glyph can start at
  std::vector<std::optional<Glyph>> found(static_cast<std::size_t>(last) + 1);
  std::vector<bool> shown(found.size());  // the block is a glyph with ink and paper
  for (int x = 0; x <= last; ++x) {
    const Block b = bits.block(x, y);
    found[static_cast<std::size_t>(x)] = font.find(b);
    shown[static_cast<std::size_t>(x)] = found[static_cast<std::size_t>(x)] && !blank(b);
  }
  // Off the cells, a glyph counts in a run of glyphs at one offset (a word, or words parted by
  // blanks) that holds two or more with ink.
  std::vector<bool> in_run(found.size(), false);
  for (int phase = 1; phase < graphics_cell; ++phase) {
    for (int start = phase; start <= last;) {
      int end = start, inked = 0;
      for (; end <= last && found[static_cast<std::size_t>(end)]; end += graphics_cell)
        inked += shown[static_cast<std::size_t>(end)] ? 1 : 0;
      if (inked >= 2)
        for (int x = start; x < end; x += graphics_cell) in_run[static_cast<std::size_t>(x)] = true;
      start = end + graphics_cell;
    }
  }
  auto candidate = [&](int x) {
    const auto i = static_cast<std::size_t>(x);
    return found[i] && (x % graphics_cell == 0 || in_run[i]);
  };
  // best[x]: the most that glyphs starting at x or later can cover.
  std::vector<int> best(static_cast<std::size_t>(width) + graphics_cell + 1, 0);
  std::vector<bool> take(static_cast<std::size_t>(width), false);
  for (int x = width - 1; x >= 0; --x) {
    const auto i = static_cast<std::size_t>(x);
    best[i] = best[i + 1];
    if (x > last || !candidate(x)) continue;
    const int covered = (shown[i] ? glyph_weight : blank_weight) +
                        (x % graphics_cell == 0 ? 1 : 0) + best[i + graphics_cell];
    if (covered > best[i]) {
      best[i] = covered;
      take[i] = true;
    }
  }
  // Blanks off the cells only helped to cover the row: the cells they would take are blank
  // (or a picture) without them.
  std::vector<std::pair<int, Glyph>> out;
  for (int x = 0; x < width;) {
    const auto i = static_cast<std::size_t>(x);
    if (take[i]) {
      if (x % graphics_cell == 0 || shown[i]) out.emplace_back(x, *found[i]);
      x += graphics_cell;
    } else {
      ++x;
    }
  }
  return out;
}

// The cell each glyph of a row (in order across) is shown in. Glyphs on the cells keep theirs; a
// run of glyphs off the cells goes to the cells on its left or up to a few to its right, chosen
// so that text parted by pixels stays parted by a blank cell wherever the row has room (the key
// legend: "F2" and "Face Open" stay two words), and otherwise to the nearer ones. `columns`: the
// row's cells.
std::vector<int> columns_of(const std::vector<std::pair<int, Glyph>>& glyphs, int columns) {
  struct Run {
    std::size_t first, count;
    int x;      // its first glyph's pixel
    bool text;  // not only blanks
  };
  std::vector<Run> runs;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (!runs.empty() && glyphs[i].first == glyphs[i - 1].first + graphics_cell &&
        glyphs[i].first % graphics_cell != 0) {
      ++runs.back().count;
    } else {
      runs.push_back({i, 1, glyphs[i].first, false});
    }
    runs.back().text |= glyphs[i].second.code != ' ';
  }
  // Blanks stand on the cells and need no place of their own: the text is placed first, and a
  // blank keeps its cell where no text came to it.
  std::vector<Run> blanks;
  std::erase_if(runs, [&](const Run& r) {
    if (!r.text) blanks.push_back(r);
    return !r.text;
  });
  // score[r][k]: the best for runs 0..r with run r moved k cells right of the cells on its left
  // (a run on the cells stays); a blank kept between parted text counts most, each run at its
  // nearer cells a little, each cell moved beyond them costs a little more.
  constexpr int shifts = 4;
  constexpr int kept_gap = 100;  // between parted text
  constexpr int moved = 3;       // for each cell beyond the nearer two
  const int impossible = -1000000;
  auto start_column = [](const Run& r, int k) {
    return r.x / graphics_cell + (r.x % graphics_cell ? k : 0);
  };
  auto allowed = [&](const Run& r, int k) {
    return (r.x % graphics_cell != 0 || k == 0) &&
           start_column(r, k) + static_cast<int>(r.count) <= columns;
  };
  std::vector<std::array<int, shifts>> score(runs.size());
  std::vector<std::array<int, shifts>> from(runs.size());
  for (auto& s : score) s.fill(impossible);
  for (std::size_t r = 0; r < runs.size(); ++r) {
    for (int k = 0; k < shifts; ++k) {
      if (!allowed(runs[r], k)) continue;
      const int column = start_column(runs[r], k);
      const int own = ((runs[r].x + graphics_cell / 2) / graphics_cell == column ? 1 : 0) -
                      moved * std::max(0, k - 1);
      if (r == 0) {
        score[r][k] = own;
        continue;
      }
      const Run& before = runs[r - 1];
      const int before_end_pixel = glyphs[before.first + before.count - 1].first + graphics_cell;
      for (int j = 0; j < shifts; ++j) {
        if (score[r - 1][j] == impossible) continue;
        const int before_last = start_column(before, j) + static_cast<int>(before.count) - 1;
        if (column <= before_last) continue;
        const bool parted = runs[r].x > before_end_pixel;
        const int total =
            score[r - 1][j] + own + (parted && column > before_last + 1 ? kept_gap : 0);
        if (total > score[r][k]) {
          score[r][k] = total;
          from[r][k] = j;
        }
      }
    }
  }
  std::vector<int> out(glyphs.size(), -1);
  std::vector<bool> taken(static_cast<std::size_t>(columns) + 1, false);
  int k = 0;
  if (!runs.empty())
    for (int j = 1; j < shifts; ++j)
      if (score.back()[j] > score.back()[k]) k = j;
  for (std::size_t r = runs.size(); r-- > 0;) {
    const int column = start_column(runs[r], k);
    for (std::size_t i = 0; i < runs[r].count; ++i) {
      out[runs[r].first + i] = column + static_cast<int>(i);
      taken[static_cast<std::size_t>(column) + i] = true;
    }
    k = from[r][k];
  }
  for (const Run& b : blanks)
    for (std::size_t i = 0; i < b.count; ++i) {
      const int column = b.x / graphics_cell + static_cast<int>(i);
      if (!taken[static_cast<std::size_t>(column)]) out[b.first + i] = column;
    }
  return out;
}

// A cell no glyph was given: blank if its pixels are all paper once the glyphs are taken out
// (the gap beside text off the cells); the edge of an ink bar around inverted text beside it (a
// heading, emphasis, a key name) if its ink is whole columns towards that side, blank when narrow
// and inverted blank when wide; a picture otherwise.
void settle_leftover(CellScreen& s, int column, int row) {
  Cell& c = s.cells[static_cast<std::size_t>(row * s.columns + column)];
  if (!c.picture) return;
  const int x0 = column * graphics_cell, y0 = row * graphics_cell;
  const int y1 = std::min(y0 + graphics_cell, s.height);
  // Which of the cell's pixel columns are all ink, all paper, or mixed.
  int all_ink[graphics_cell];
  int inked_columns = 0;
  bool mixed = false;
  for (int x = 0; x < graphics_cell; ++x) {
    int ink = 0;
    for (int y = y0; y < y1; ++y) ink += s.ink_at(x0 + x, y) ? 1 : 0;
    all_ink[x] = ink == y1 - y0;
    mixed |= ink != 0 && !all_ink[x];
    inked_columns += all_ink[x];
  }
  if (inked_columns == 0 && !mixed) {
    c.picture = false;
    return;
  }
  if (mixed) return;
  auto inverse_text = [&](int col) {
    if (col < 0 || col >= s.columns) return false;
    const Cell& n = s.at(col, row);
    return !n.picture && n.inverse;
  };
  // The ink must be one block of whole columns, nearer the inverted neighbour's side.
  int first = -1, last = -1;
  for (int x = 0; x < graphics_cell; ++x) {
    if (!all_ink[x]) continue;
    if (first < 0) first = x;
    last = x;
  }
  if (last - first + 1 != inked_columns) return;
  const bool towards_right = inverse_text(column + 1) && first + last >= graphics_cell - 1;
  const bool towards_left = inverse_text(column - 1) && first + last <= graphics_cell - 1;
  // A sliver (the bar's edge where its text was moved a cell over to keep a gap) beside
  // inverted text on either side is blank too.
  const bool sliver = inked_columns <= 3 && (inverse_text(column + 1) || inverse_text(column - 1));
  if (!towards_right && !towards_left && !sliver) return;
  const int run = inked_columns;
  c.picture = false;
  c.code = ' ';
  c.inverse = 2 * run > graphics_cell;
  for (int y = y0; y < y1; ++y)
    std::fill_n(s.picture_ink.begin() + y * s.width + x0, graphics_cell, uint8_t{0});
}

CellScreen read_text(const pc::Machine& m) {
  CellScreen s;
  s.kind = pc::ScreenKind::text;
  s.columns = render::text_columns;
  s.rows = render::text_rows;
  const uint8_t* mem = m.display_memory() + m.text_base();
  s.cells.resize(static_cast<std::size_t>(s.columns * s.rows));
  for (std::size_t i = 0; i < s.cells.size(); ++i) {
    s.cells[i].code = mem[2 * i];
    s.cells[i].attribute = mem[2 * i + 1];
  }
  s.cursor_column = m.cursor_column();
  s.cursor_row = m.cursor_row();
  s.cursor_visible = m.cursor_visible() && s.cursor_column >= 0 && s.cursor_row >= 0 &&
                     s.cursor_column < s.columns && s.cursor_row < s.rows;
  return s;
}

CellScreen read_graphics(const pc::Machine& m, const GlyphFont* font) {
  CellScreen s;
  s.kind = m.screen_kind();
  const pc::GraphicsPage& l = *pc::graphics_page(s.kind);
  s.width = l.width;
  s.height = l.height;
  s.columns = l.width / graphics_cell;
  s.rows = (l.height + graphics_cell - 1) / graphics_cell;
  s.paper = s.kind == pc::ScreenKind::hercules_graphics
                ? render::hercules_lit
                : render::pc_palette()[static_cast<std::size_t>(m.cga_paper_colour() & 15)];
  const PageBits bits(m, l);
  s.picture_ink.resize(static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.height));
  for (int y = 0; y < l.height; ++y)
    for (int x = 0; x < l.width; ++x)
      s.picture_ink[static_cast<std::size_t>(y * l.width + x)] = bits.ink(x, y) ? 1 : 0;

  s.cells.assign(static_cast<std::size_t>(s.columns * s.rows), Cell{' ', 0x07, true, false});
  for (int row = 0; row < s.rows; ++row) {
    const int y = row * graphics_cell;
    if (font) {
      const auto glyphs = glyphs_in_row(bits, *font, l.width, y);
      const std::vector<int> columns = columns_of(glyphs, s.columns);
      for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const auto& [x, glyph] = glyphs[i];
        const int column = columns[i];
        if (column < 0) continue;  // a blank whose cell text took
        Cell& c = s.cells[static_cast<std::size_t>(row * s.columns + column)];
        c.code = glyph.code;
        c.inverse = glyph.inverse;
        c.picture = false;
        for (int r = y; r < std::min(y + graphics_cell, l.height); ++r)
          std::fill_n(s.picture_ink.begin() + r * l.width + x, graphics_cell, uint8_t{0});
      }
    }
    for (int column = 0; column < s.columns; ++column) settle_leftover(s, column, row);
  }
  return s;
}

}  // namespace

std::string CellScreen::row_text(int row) const {
  std::string out;
  for (int column = 0; column < columns; ++column) {
    const Cell& c = at(column, row);
    render::append_utf8(out, c.picture ? U' ' : shown(c));
  }
  return out;
}

char32_t CellScreen::shown(const Cell& c) const {
  return kind == pc::ScreenKind::text ? render::cp437_to_unicode(c.code) : font_unicode(c.code);
}

CellScreen read_cells(const pc::Machine& m, const GlyphFont* font) {
  if (m.screen_kind() == pc::ScreenKind::text) return read_text(m);
  return read_graphics(m, font);
}

}  // namespace cells
