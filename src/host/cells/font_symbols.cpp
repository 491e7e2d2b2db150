#include "host/cells/font_symbols.h"

namespace cells {

char32_t font_unicode(uint8_t code) {
  code &= 0x7F;
  if (code >= 0x20 && code < 0x7F) return code;
  for (const FontSymbol& s : font_symbols)
    if (s.code == code) return s.shown;
  return U' ';
}

}  // namespace cells
