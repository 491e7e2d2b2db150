#pragma once
#include <cstdint>

#include "common/app_state.h"
#include "common/rect.h"

// Draws a help box over a menu and waits for a key. The box spans the columns of `reference`
// (left .. right-1) and `lines` rows from screen row `row`, framed without a title in
// attr_accent; its first line is cleared only from `column` on, so the highlighted item stays in
// view and `text` (in attr_item) reads on from it. Everything under the box comes back.
void help_box(app_state& state, const char* text, const Rect& reference, int16_t row, int16_t lines,
              int16_t column);
