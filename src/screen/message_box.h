#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "common/app_state.h"
#include "common/rect.h"
#include "screen/text_window.h"

// Message boxes over the text-mode menus or over a lesson page. A box is given as a rectangle of
// text-screen cells in both modes. In text mode its interior is that rectangle with a frame
// without title around it. In graphics mode it is the page-pixel rectangle top (top-2)*8, left
// (left-2)*8, bottom bottom*8, right right*8. Texts are lines separated by line feeds, formatted
// by the caller.

// The packed page image under a graphics box; null when nothing was saved.
using ImageBlock = std::unique_ptr<std::vector<uint8_t>>;

// Shows the box in the mode in_graphics says is showing, waits for any key (an extended key is
// read whole) and puts the screen back. Without a text nothing is shown but the key is awaited.
// In text mode the console window, attribute and cursor are as before afterwards.
void message_box(app_state& state, const Rect& rect, const char* text);

// Draws the text-mode box and answers what it covers (take it back with cells_restore); null
// when there is no text or the cells could not be saved (the box is drawn all the same then).
CellBlock text_box_show(const Rect& rect, const char* text, uint16_t attribute);

// Draws the graphics-mode box: white, with a double black line, each text line from the top
// (empty lines dropped). Answers the page image under it, or null (nothing drawn) without text
// or memory. The draw mode is left at 1.
ImageBlock graphics_box_show(const Rect& rect, const char* text);

// Puts the page under a graphics box back, bit for bit, and releases the image. The draw mode is
// left at 7.
void graphics_box_hide(const Rect& rect, ImageBlock saved);

// The page-pixel rectangle of a graphics box.
Rect graphics_box_rect(const Rect& rect);
