#pragma once
#include <cstdint>

// The characters of the lesson library's 8 x 8 font as Unicode. Besides ASCII 32-126 the font
// draws small symbols at the control codes and 127 (arrows, the checklists' bullet, the degree
// sign, fractions); the lesson sources write them as \xNN and the font is built from the same
// table, so a page's text reads as the font shows it, not as code page 437 would.
namespace cells {

struct FontSymbol {
  uint8_t code;
  char32_t shown;  // the character the glyph shows
};

inline constexpr FontSymbol font_symbols[] = {
    {0x01, 0x2190}, {0x02, 0x2192}, {0x03, 0x2191}, {0x04, 0x2193}, {0x05, 0x2022}, {0x06, 0x00B0},
    {0x07, 0x00BD}, {0x08, 0x00BC}, {0x09, 0x00BE}, {0x0B, 0x221A}, {0x0C, 0x00D7}, {0x0D, 0x00B1},
    {0x0E, 0x25BA}, {0x0F, 0x25C4}, {0x10, 0x25B2}, {0x11, 0x25BC}, {0x12, 0x2195}, {0x13, 0x2194},
    {0x14, 0x25A0}, {0x15, 0x25CB}, {0x16, 0x25CF}, {0x17, 0x00A7}, {0x18, 0x2248}, {0x19, 0x2264},
    {0x1A, 0x2265}, {0x1B, 0x2022}, {0x1C, 0x2500}, {0x1D, 0x2502}, {0x1E, 0x2591}, {0x1F, 0x2593},
    {0x7F, 0x2302},
};

// The character a code of the font shows: ASCII as itself, a symbol as the table gives it, and
// codes 0 and 10 (which end a text and a line and are never drawn) as a space.
char32_t font_unicode(uint8_t code);

}  // namespace cells
