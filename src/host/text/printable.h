#pragma once
#include <string>
#include <string_view>

// Text the program shows outside its own screen (messages on standard error, a window's title)
// may hold names from the command line, folders and documents, and those may hold anything: an
// escape sequence in a path would steer the terminal that shows the message. So every control
// character (C0, DEL, C1) and every byte that is not part of UTF-8 is shown as "?".
namespace host {

// `text` made printable: one "?" for each control character or stray byte.
std::string printable(std::string_view text);

// From now on, everything written to std::cerr is made printable as it goes, line ends kept.
void make_standard_error_printable();

}  // namespace host
