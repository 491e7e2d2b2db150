#pragma once
#include <cstdint>

#include "screen/menu_control.h"

// Adds a row to a menu's item list: an item (kind 1) with its text, a blank row (0) or a
// separator row (-1). The text is a constant of the program and is not owned by the row.
void add_menu_item(MenuList& list, int16_t kind, const char* text = nullptr);
