#include "host/terminal/ascii_frame.h"

#include <utility>

namespace term {
namespace {

constexpr std::pair<char32_t, char> symbols[] = {
    {U'\u2190', '<'}, {U'\u2192', '>'}, {U'\u2191', '^'}, {U'\u2193', 'v'}, {U'\u2022', '*'},
    {U'\u00B0', 'o'}, {U'\u00D7', 'x'}, {U'\u00B1', '+'}, {U'\u25BA', '>'}, {U'\u25C4', '<'},
    {U'\u25B2', '^'}, {U'\u25BC', 'v'}, {U'\u2195', '|'}, {U'\u2194', '-'}, {U'\u25A0', '#'},
    {U'\u25CB', 'o'}, {U'\u25CF', '@'}, {U'\u00A7', 'S'}, {U'\u2248', '~'}, {U'\u2264', '<'},
    {U'\u2265', '>'}, {U'\u221A', 'v'}, {U'\u00BD', '/'}, {U'\u00BC', '/'}, {U'\u00BE', '/'},
    {U'\u2302', '^'}, {U'\u2026', '.'}, {U'\u00A0', ' '},
};

// Lines of the box-drawing block (U+2500-257F) that run across only, or down only.
bool across_only(char32_t c) {
  return c == U'\u2500' || c == U'\u2501' || c == U'\u2550' || c == U'\u2504' || c == U'\u2505' ||
         c == U'\u2508' || c == U'\u2509' || c == U'\u254C' || c == U'\u254D';
}
bool down_only(char32_t c) {
  return c == U'\u2502' || c == U'\u2503' || c == U'\u2551' || c == U'\u2506' || c == U'\u2507' ||
         c == U'\u250A' || c == U'\u250B' || c == U'\u254E' || c == U'\u254F';
}

}  // namespace

char32_t ascii_of(char32_t c) {
  if (c < 0x80) return c;
  if (c >= 0x2500 && c <= 0x257F) return across_only(c) ? U'-' : down_only(c) ? U'|' : U'+';
  // Shades, blocks and the mosaic's sextants: ink shows as #.
  if ((c >= 0x2580 && c <= 0x259F) || (c >= 0x1FB00 && c <= 0x1FB3B)) return U'#';
  for (const auto& [symbol, letter] : symbols)
    if (symbol == c) return static_cast<char32_t>(letter);
  return U'?';
}

void make_ascii(Frame& f) {
  for (int row = 0; row < f.rows; ++row)
    for (int column = 0; column < f.columns; ++column) {
      TermCell& c = f.at(column, row);
      c.character = ascii_of(c.character);
    }
}

}  // namespace term
