#pragma once
#include "host/terminal/frame.h"

// A frame for a terminal whose character set is not UTF-8 (LANG=C, an old serial console):
// every character as ASCII, frame lines as - | +, shades, blocks and mosaics as # or a blank,
// symbols as the letter or sign nearest them.
namespace term {

char32_t ascii_of(char32_t c);
void make_ascii(Frame& f);

}  // namespace term
