#pragma once
#include "common/app_state.h"

// The " Search By Lesson Number " window: the arrow keys pick a number from 1 to 25 (wrapping
// both ways), RETURN views the catalogued document named "LESSON<n>.FMR", ESC closes the window.
void lesson_number_search(app_state& state);
