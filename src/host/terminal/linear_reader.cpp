#include "host/terminal/linear_reader.h"

#include <algorithm>

#include "host/render/cp437.h"
#include "host/render/render.h"
#include "host/terminal/ascii_frame.h"

namespace term {
namespace {

// A line broken between words into rows the terminal has room for (one column to spare, so
// that no row leaves the cursor waiting at the margin).
std::vector<std::string> wrapped(const std::string& line, int columns) {
  const std::size_t width = static_cast<std::size_t>(std::max(8, columns - 1));
  std::u32string rest = render::decode_utf8(line);
  std::vector<std::string> rows;
  do {
    std::size_t cut = rest.size();
    if (cut > width) {
      cut = rest.rfind(U' ', width);
      if (cut == std::u32string::npos || cut == 0) cut = width;
    }
    std::string row;
    for (std::size_t i = 0; i < cut; ++i) render::append_utf8(row, rest[i]);
    rows.push_back(std::move(row));
    rest = cut < rest.size() ? rest.substr(cut + (rest[cut] == U' ' ? 1 : 0)) : U"";
  } while (!rest.empty());
  return rows;
}

// A line as the terminal is sent it: control characters shown as "?", so that no text steers it.
std::string printable(const std::string& line, bool ascii) {
  std::string out;
  for (const char32_t c : render::decode_utf8(line))
    render::append_utf8(out, c < 0x20 || (c >= 0x7F && c < 0xA0) ? U'?' : ascii ? ascii_of(c) : c);
  return out;
}

// Whether two readings are the same screen with only the choice moved.
bool only_choice_moved(const cells::ScreenReading& a, const cells::ScreenReading& b) {
  if (a.role != b.role || a.title != b.title || a.parts.size() != b.parts.size()) return false;
  for (std::size_t p = 0; p < a.parts.size(); ++p) {
    const auto& x = a.parts[p];
    const auto& y = b.parts[p];
    if (x.title != y.title || x.items.size() != y.items.size()) return false;
    for (std::size_t i = 0; i < x.items.size(); ++i)
      if (x.items[i].text != y.items[i].text || x.items[i].kind != y.items[i].kind) return false;
  }
  return true;
}

}  // namespace

std::string LinearReader::lines_for(const cells::ScreenReading& now,
                                    const std::optional<cells::ScreenReading>& before, int columns,
                                    int& rows_below, bool ascii) {
  std::string out;
  // Back to the end of what was printed, below the row the cursor was put on.
  if (rows_below > 0) out += "\x1b[" + std::to_string(rows_below) + "B";
  out += "\r";
  rows_below = 0;
  std::vector<std::string> lines;
  int chosen_line = -1;
  if (before && only_choice_moved(now, *before)) {
    if (const cells::ReadingItem* c = now.chosen()) {
      lines.push_back(cells::item_line(*c));
      chosen_line = 0;
    }
  } else {
    // A new screen, or parts of it new: those parts (all of them when none is kept).
    // The active part last, nearest the cursor: in a small terminal what the program asks
    // stays in sight, and the cursor can go back up to the chosen row.
    std::vector<const cells::ReadingPart*> parts;
    for (const bool active : {false, true})
      for (const auto& p : now.parts)
        if (p.active == active && (!before || std::find(before->parts.begin(), before->parts.end(),
                                                        p) == before->parts.end()))
          parts.push_back(&p);
    if (parts.empty()) return {};
    cells::ScreenReading changed = now;
    changed.parts.clear();
    for (const auto* p : parts) changed.parts.push_back(*p);
    lines.push_back("");  // a blank line parts one screen from the next
    const cells::ReadingItem* c = now.chosen();
    for (const auto& p : changed.parts) {
      const auto part_lines = cells::reading_lines([&] {
        cells::ScreenReading one = changed;
        one.parts = {p};
        return one;
      }());
      for (const auto& l : part_lines) {
        if (c && p.active && l == cells::item_line(*c) && chosen_line < 0)
          chosen_line = static_cast<int>(lines.size());
        lines.push_back(l);
      }
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto rows = wrapped(lines[i], columns);
    for (const auto& row : rows) out += printable(row, ascii) + "\r\n";
    if (chosen_line >= 0 && i >= static_cast<std::size_t>(chosen_line))
      rows_below += static_cast<int>(rows.size());
  }
  if (chosen_line >= 0) out += "\x1b[" + std::to_string(rows_below) + "A\r";
  return out;
}

std::string LinearReader::update(const pc::Machine& m, int columns) {
  columns_ = columns;
  const uint64_t signature = render::screen_signature(m);
  if (have_signature_ && signature == signature_) return {};
  if (!font_ && m.screen_kind() != pc::ScreenKind::text) font_ = cells::load_home_font(m);
  signature_ = signature;
  have_signature_ = true;
  cells::ScreenReading now = cells::read_screen(cells::read_cells(m, font_ ? &*font_ : nullptr));
  if (shown_ && now == *shown_) return {};
  std::string out = lines_for(now, shown_, columns, rows_below_, ascii_);
  shown_ = std::move(now);
  return out;
}

std::string LinearReader::aside(const std::vector<std::string>& lines) {
  std::string out = rows_below_ > 0 ? "\x1b[" + std::to_string(rows_below_) + "B\r" : "\r";
  rows_below_ = 0;
  out += "\r\n";
  for (const auto& l : lines)
    for (const auto& row : wrapped(l, columns_)) out += printable(row, ascii_) + "\r\n";
  return out;
}

void LinearReader::forget() {
  shown_.reset();
  have_signature_ = false;  // where the cursor stands is kept: what follows goes below
}

}  // namespace term
