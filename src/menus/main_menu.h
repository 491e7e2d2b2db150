#pragma once
#include "common/app_state.h"

// Runs the main menu until the user leaves it: RETURN on "Exit Fore Mentor", or ESC answered
// with yes in the exit prompt.
void main_menu(app_state& state);
