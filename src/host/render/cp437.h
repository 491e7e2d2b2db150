#pragma once
#include <cstdint>
#include <string>

// Code page 437, the character set of the PC's text modes, as Unicode.
namespace render {

// The Unicode code point shown for a character code. Code 0 shows as a space, as the screen
// shows it blank.
char32_t cp437_to_unicode(uint8_t code);

// Appends the character code as UTF-8.
void append_cp437_utf8(std::string& out, uint8_t code);

// Appends a code point as UTF-8.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace render
