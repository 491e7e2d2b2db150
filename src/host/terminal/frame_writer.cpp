#include "host/terminal/frame_writer.h"

#include <algorithm>

#include "host/render/cp437.h"

namespace term {
namespace {

// Unchanged cells in the current style up to this many are written again rather than jumped
// over: a cursor move costs about as many bytes.
constexpr int longest_rewrite = 4;

void append_number(std::string& out, int n) { out += std::to_string(n); }

void append_colour(std::string& out, const Colour& c, bool background) {
  switch (c.kind) {
    case Colour::Kind::default_colour:
      out += background ? "49" : "39";
      return;
    case Colour::Kind::ansi:
      if (c.index >= 16) {  // the 256-colour palette's cube and greys
        out += background ? "48;5;" : "38;5;";
        append_number(out, c.index);
        return;
      }
      append_number(
          out, (c.index < 8 ? (background ? 40 : 30) : (background ? 100 : 90)) + (c.index & 7));
      return;
    case Colour::Kind::rgb:
      out += background ? "48;2;" : "38;2;";
      append_number(out, c.r);
      out += ';';
      append_number(out, c.g);
      out += ';';
      append_number(out, c.b);
      return;
  }
}

bool same_flags(const Style& a, const Style& b) {
  return a.bold == b.bold && a.underline == b.underline && a.blink == b.blink &&
         a.reverse == b.reverse && a.invisible == b.invisible;
}

// The shortest change of style from `from` (nothing: unknown) to `to`.
std::string style_change(const std::optional<Style>& from, const Style& to) {
  if (!from || !same_flags(*from, to)) return FrameWriter::style_sequence(to);
  std::string out = "\x1b[";
  if (!(from->foreground == to.foreground)) append_colour(out, to.foreground, false);
  if (!(from->background == to.background)) {
    if (out.size() > 2) out += ';';
    append_colour(out, to.background, true);
  }
  return out + 'm';
}

void move_to(std::string& out, int column, int row) {
  out += "\x1b[";
  append_number(out, row + 1);
  if (column > 0) {
    out += ';';
    append_number(out, column + 1);
  }
  out += 'H';
}

}  // namespace

std::string FrameWriter::style_sequence(const Style& s) {
  std::string out = "\x1b[0";
  if (s.bold) out += ";1";
  if (s.underline) out += ";4";
  if (s.blink) out += ";5";
  if (s.reverse) out += ";7";
  if (s.invisible) out += ";8";
  if (s.foreground.kind != Colour::Kind::default_colour) {
    out += ';';
    append_colour(out, s.foreground, false);
  }
  if (s.background.kind != Colour::Kind::default_colour) {
    out += ';';
    append_colour(out, s.background, true);
  }
  return out + 'm';
}

void FrameWriter::forget_cells(int column, int row, int columns, int rows) {
  if (!shown_) return;
  for (int r = std::max(0, row); r < std::min(shown_->rows, row + rows); ++r)
    for (int c = std::max(0, column); c < std::min(shown_->columns, column + columns); ++c)
      shown_->at(c, r).character = U'\uFFFF';  // no cell of a frame holds it
}

std::string FrameWriter::update(const Frame& next) {
  std::string out;
  const bool whole = !shown_ || shown_->columns != next.columns || shown_->rows != next.rows;
  std::optional<Style> sgr = whole ? std::nullopt : sgr_;
  bool cursor_shown = whole ? true : shown_->cursor_visible;
  if (whole) {
    // A blank screen in the plain style; the cells below are written where they differ from it.
    out += "\x1b[0m\x1b[H\x1b[2J";
    sgr = Style{};
    shown_ = Frame(next.columns, next.rows);
    shown_->cursor_visible = true;  // not known: told again below
  }
  const Frame& old = *shown_;

  int column_at = whole ? 0 : column_at_, row_at = whole ? 0 : row_at_;  // the terminal's cursor
  bool hidden_for_drawing = false;
  for (int row = 0; row < next.rows; ++row) {
    for (int column = 0; column < next.columns; ++column) {
      const TermCell& cell = next.at(column, row);
      if (cell == old.at(column, row)) continue;
      if (cursor_shown && !hidden_for_drawing) {
        out += "\x1b[?25l";  // no cursor running over the screen while it is drawn
        hidden_for_drawing = true;
      }
      if (row != row_at || column != column_at) {
        const int gap = column - column_at;
        bool rewrite = row == row_at && gap > 0 && gap <= longest_rewrite && sgr;
        for (int c = column_at; rewrite && c < column; ++c) rewrite = next.at(c, row).style == *sgr;
        if (rewrite) {
          for (int c = column_at; c < column; ++c)
            render::append_utf8(out, next.at(c, row).character);
        } else {
          move_to(out, column, row);
        }
      }
      if (!sgr || !(cell.style == *sgr)) {
        out += style_change(sgr, cell.style);
        sgr = cell.style;
      }
      render::append_utf8(out, cell.character);
      row_at = row;
      column_at = column + 1;
      if (column_at >= next.columns) row_at = column_at = -1;  // the last column: not known
    }
  }

  if (next.cursor_visible) {
    if (next.cursor_row != row_at || next.cursor_column != column_at)
      move_to(out, next.cursor_column, next.cursor_row);
    if (whole || next.cursor_shape != old.cursor_shape)
      out += next.cursor_shape == CursorShape::block ? "\x1b[2 q" : "\x1b[4 q";
    if (!cursor_shown || hidden_for_drawing || whole) out += "\x1b[?25h";
  } else if (cursor_shown && !hidden_for_drawing) {
    out += "\x1b[?25l";
  }
  if (next.cursor_visible) {
    column_at = next.cursor_column;
    row_at = next.cursor_row;
  }
  *shown_ = next;
  sgr_ = sgr;
  column_at_ = column_at;
  row_at_ = row_at;
  return out;
}

}  // namespace term
