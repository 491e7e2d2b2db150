#pragma once
#include <cstdint>

// The 8 x 16 code page 437 text font, made at build time from a console font. Row 0 is the top
// scan line of a cell; bit 7 of a row is its leftmost pixel.
namespace render {

extern const uint8_t cp437_font[256][16];

inline const uint8_t* cp437_glyph(uint8_t code) { return cp437_font[code]; }

}  // namespace render
