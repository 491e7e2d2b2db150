#pragma once
#include <cstdint>
#include <span>
#include <string_view>

// The character rule of the text search: a search character c matches a text byte t when
// ((t AND 7Fh) XOR c) AND DFh is 0. The emphasis bit of the text is ignored, and bit 5 on both
// sides, so letters match whatever their case and a blank in the search text matches a zero byte;
// a search character of 128 or above matches nothing.
inline bool char_matches(uint8_t search, uint8_t text) {
  return (((text & 0x7F) ^ search) & 0xDF) == 0;
}

// The offset of the first match of `search` whose start lies in text[0 .. count-1], or -1. A
// match may run on past text[count-1] into the rest of `text`, but never past its end: `text` is
// every byte that may be read (for a frame, the story text up to and with its terminating zero).
// A null or empty text, a count of 0 or less, or an empty search text give -1.
int text_match(std::span<const uint8_t> text, int count, std::string_view search);
