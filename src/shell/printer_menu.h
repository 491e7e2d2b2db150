#pragma once
#include <array>
#include <cstdint>

#include "common/app_state.h"

// The printers of the printer selection menu, indexed by printer_choice; the printing code
// turns the index into the printer's command set.
extern const std::array<const char*, 18> printer_names;

// The menu row that shows a printer choice: the choice for 0..8, the choice + 2 for 9..17.
// Choices out of range are clamped into the menu: below 0 to "Antex", above 17 to "Return to
// Main Menu".
int16_t printer_menu_row(int16_t printer_choice);

// The printer selection menu, two columns, opened two columns right and two rows below the
// window it is opened from.
void printer_menu(app_state& state);
