#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/cells/screen_cells.h"

// What a person who cannot see the screen should hear of it, in reading order: the kind of
// screen, its title, and its windows, panels and page text as words, with no box drawing and no
// picture cells. Every host that says the screen in words (the terminal's linear mode for
// screen readers, the browser page's text layer and reading view) takes it from here, so that
// all say the same words in the same order.
namespace cells {

// A rectangle of the screen's cells.
struct CellRect {
  int column = 0, row = 0, columns = 0, rows = 0;
  bool operator==(const CellRect&) const = default;
};

enum class ScreenRole {
  text,     // a text screen to read (no choice asked for)
  menu,     // a menu: its rows, one of them chosen
  message,  // a message box or a prompt that waits for an answer
  page,     // a lesson or illustration page
};

struct KeyLabel {
  std::string key;    // as the legend names it: "F1"
  std::string label;  // "9 Flights"
  bool operator==(const KeyLabel&) const = default;
};

struct ReadingItem {
  enum class Kind {
    heading,    // a page's heading
    line,       // one line as it stands (a text window's row, "Page 1 of 4")
    paragraph,  // lines that run on, joined
    menu_row,   // a row of a menu
    picture,    // a picture: `text` is its caption, else a short description
    keys,       // the key legend: `keys`
  };
  Kind kind = Kind::line;
  std::string text;                 // UTF-8
  bool chosen = false;              // menu_row: the highlighted row
  std::vector<KeyLabel> keys;       // keys
  std::vector<std::string> labels;  // picture: the words drawn in it
  CellRect where;                   // the cells it stands on
  bool operator==(const ReadingItem&) const = default;
};

// A window, a panel of text beside or below it, or a page.
struct ReadingPart {
  std::string title;
  bool active = false;  // the window the program now asks about (in front, or with the choice)
  bool behind = false;  // a window under the active one: only its title is read
  CellRect where;
  std::vector<ReadingItem> items;
  bool operator==(const ReadingPart&) const = default;
};

struct ScreenReading {
  ScreenRole role = ScreenRole::text;
  std::string title;               // the active window's title, or the page's heading
  std::vector<ReadingPart> parts;  // in reading order
  // Where the reader's attention is: the chosen menu row's first character, or the cursor of
  // a prompt; a terminal puts its cursor there.
  std::optional<std::pair<int, int>> focus;  // column, row
  bool operator==(const ScreenReading&) const = default;

  // The chosen menu row, if any.
  const ReadingItem* chosen() const;
};

// Reads a screen as cells::read_cells gave it.
ScreenReading read_screen(const CellScreen& s);

// The reading as plain lines for a terminal, a braille display or a test: a part's title, then
// its items one a line; the chosen row marked "> " and the others indented two spaces; a
// picture as "Picture: ..."; the legend as "Keys: F1 9 Flights, F2 Face Open".
std::vector<std::string> reading_lines(const ScreenReading& r);
// One item's line as reading_lines gives it.
std::string item_line(const ReadingItem& item);

// The reading as JSON for the browser page's script: {"role","title","focus","parts":[{"title",
// "active","behind","where","items":[{"kind","text","chosen","keys","labels","where"}]}]}.
std::string reading_json(const ScreenReading& r);

const char* role_name(ScreenRole role);
const char* kind_name(ReadingItem::Kind kind);

}  // namespace cells
