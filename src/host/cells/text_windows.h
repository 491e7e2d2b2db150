#pragma once
#include <string>
#include <vector>

#include "host/cells/screen_cells.h"
#include "host/cells/screen_reading.h"

// The framed windows of a text screen, found by their frames, with which lies in front where
// they overlap.
namespace cells::windows {

struct Window {
  CellRect frame;       // the frame's cells, border included
  int first_row = 0;    // the first row of its contents (below a title bar)
  std::string title;    // the words in its top border or its title bar
  int depth = 0;        // how many windows it lies in front of
  bool behind = false;  // another window lies in front of it
};

std::vector<Window> find_windows(const CellScreen& s);

// For each cell (row by row), the window it shows (the front one where they overlap), or -1.
std::vector<int> cell_owners(const CellScreen& s, const std::vector<Window>& windows);

}  // namespace cells::windows
