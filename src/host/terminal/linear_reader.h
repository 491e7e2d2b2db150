#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/cells/glyph_font.h"
#include "host/cells/screen_reading.h"
#include "pc/machine.h"

// The screen as plain lines for a screen reader or a braille display (the terminal's --reader
// mode): what cells::read_screen hears, printed one line after another with no box drawing and
// no picture cells, again when the screen changes and then only what changed (a menu's new
// chosen row, a message box come up). The cursor is put on a menu's chosen row.
namespace term {

class LinearReader {
 public:
  // The bytes that print what changed since the last call; empty when nothing did. `m` is the
  // current machine (the font is read from its home drive). `columns`: the terminal's width.
  std::string update(const pc::Machine& m, int columns);
  // The next update prints the whole screen.
  void forget();
  // The bytes that print lines of the host's own below what was printed (the list of keys).
  std::string aside(const std::vector<std::string>& lines);
  // The terminal's width, for lines printed aside.
  void set_columns(int columns) { columns_ = columns; }
  // Only ASCII is sent (a terminal whose character set is not UTF-8).
  void set_ascii(bool ascii) { ascii_ = ascii; }

  // The bytes for a reading, given the one printed before (none: the whole screen), leaving
  // the cursor on the chosen row; `rows_below` says how far that is above the end of what was
  // printed, and is updated.
  static std::string lines_for(const cells::ScreenReading& now,
                               const std::optional<cells::ScreenReading>& before, int columns,
                               int& rows_below, bool ascii = false);

 private:
  std::optional<cells::ScreenReading> shown_;
  std::optional<cells::GlyphFont> font_;
  uint64_t signature_ = 0;
  bool have_signature_ = false;
  int rows_below_ = 0;
  bool ascii_ = false;
  int columns_ = 80;
};

}  // namespace term
