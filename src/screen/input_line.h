#pragma once
#include <string>

#include "common/app_state.h"

// A one-line text field, always inserting, at the cursor of the current text window in the
// current attribute. `text` is the initial text (cut to `width` characters) and, on return, the
// edited text, also after ESC. F2 (credits) and F10 (printer menu) stay live while typing.
// Answers 0 after RETURN, 1 after ESC. The cursor is a block while editing and hidden after.
int line_input(app_state& state, std::string& text, int width);
