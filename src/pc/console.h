#pragma once
#include <cstdint>

#include "pc/console_state.h"

// The console library: a current text window (1-based screen coordinates; output and clearing
// are confined to it), a current attribute, a cursor relative to the window, character output in
// which a line feed moves to the start of the next line of the window and output past its bottom
// line scrolls it; cell rectangles saved and restored; keys read without echo. Written straight
// into display memory, as "direct video".
namespace pc {

void con_window(int left, int top, int right,
                int bottom);  // ignored when it does not fit; cursor to 1,1
void con_text_attr(uint8_t attribute);
void con_goto(int x, int y);  // window-relative, ignored outside it
int con_where_x();
int con_where_y();
void con_put_char(char c);
void con_put_string(const char* text);
int con_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void con_clear_window();  // in the current attribute, cursor to 1,1
void con_clear_to_line_end();
// Copies the cells (character, attribute) of the screen rectangle, 1-based and inclusive, to or
// from `cells`, row by row. A rectangle off the screen does nothing and answers false.
bool con_get_text(int left, int top, int right, int bottom, uint8_t* cells);
bool con_put_text(int left, int top, int right, int bottom, const uint8_t* cells);
ConsoleState con_get_info();
void con_text_mode(uint8_t mode);  // sets the video mode, whole-screen window
void con_set_direct_video(bool on);

// A key without echo: the character code, or 0 and then the scan code for an extended key.
int con_get_key();
// Whether a key is waiting. Counts as a keyboard poll.
bool con_key_waiting();

}  // namespace pc
