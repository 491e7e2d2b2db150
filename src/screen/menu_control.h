#pragma once
#include <cstdint>
#include <vector>

// One row of a menu. `kind` 1 is a selectable item with its text, 0 a blank row, -1 a separator
// row; blank and separator rows are never selectable. The text is a constant of the program.
struct menu_item {
  int16_t kind = 0;
  const char* text = nullptr;
};

// The rows of a menu in display order.
using MenuList = std::vector<menu_item>;

// Draws the rows from the cursor position of the current console window (row i in column block
// i / rows, line i % rows, each block width + 2 wide), lets the user move the highlight with the
// arrow keys and returns the first other key: its character code, or the scan code of an extended
// key. Keys still waiting then are discarded. `selection` is the row highlighted first and, on
// return, the row highlighted last. The list must hold an item and the selection must be one.
int menu_run(const MenuList& list, int16_t width, int16_t rows, int16_t& selection,
             uint16_t normal_attribute, uint16_t highlight_attribute, uint16_t separator_attribute);
