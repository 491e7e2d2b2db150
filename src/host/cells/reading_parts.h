#pragma once
#include "host/cells/screen_reading.h"

// The two readings read_screen chooses between.
namespace cells::detail {

ScreenReading read_text_screen(const CellScreen& s);
ScreenReading read_page(const CellScreen& s);

}  // namespace cells::detail
