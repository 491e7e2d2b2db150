#pragma once
#include "common/app_state.h"

// The fixed text screens that frame the tutorial.

// Switches to the text mode of the display and draws the title screen that stays behind the
// menus (its left part, columns 1-45 and rows 1-14, stays empty for the main menu).
void show_title_screen(app_state& state);

// When NUM-LOCK is on, asks the user to switch it off and waits until it is off or a cursor key
// arrives; every key typed meanwhile is consumed.
void numlock_notice(app_state& state);

// The credits window; any key closes it.
void show_credits(app_state& state);

// Asks whether to leave the program: 1 for "Y" or "y", 0 for "N", "n" or ESC.
int confirm_exit(app_state& state);

// Makes the credits window, the exit prompt and the two selection menus reachable from the
// screens below the shell (their function keys).
void shell_screens_register();
