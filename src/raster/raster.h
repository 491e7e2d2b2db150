#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "common/rect.h"

// Drawing straight into display memory in the CGA 640 x 200 and Hercules 720 x 348 layouts.
// Positions are page coordinates; each operation converts them with the display state's
// screen_rect and works in the layout that display_layout names (any other layout draws
// nothing). Pixels: 1 is paper, 0 is ink, bit 7 of a display byte the leftmost pixel.

struct Picture;

// Entry i: pixels 0 .. i-1 of a word 0, pixels i .. 15 set; pixel 0 is bit 7 of the low byte.
extern const std::array<uint16_t, 16> edge_masks;

// Switches the adapter to its graphics mode and clears the whole screen to paper.
void graphics_mode_on();
// Programs the Hercules card for 720 x 348 graphics; display memory is left as it is.
void hercules_graphics_on();

// Clears, inverts or sets the rectangle by draw_mode & 3, clipped to page_rect.
void rect_fill(const Rect& rect);
// Sets the whole screen to paper; page_rect is kept, draw_mode is left at 7.
void screen_clear();

// Draws `count` characters of the font with their top-left pixel at (x, y), 8 pixels apart:
// glyph bytes are XORed with inverse_byte, then ANDed in (draw_mode bit 1 clear) or ORed in.
// Not clipped; bytes that would fall outside display memory are skipped.
void text_draw(const uint8_t* text, int count, int16_t x, int16_t y);
inline void text_draw(const char* text, int count, int16_t x, int16_t y) {
  text_draw(reinterpret_cast<const uint8_t*>(text), count, x, y);
}

// Bytes of a raw saved image of the rectangle: (((right - left) >> 3) + 1) * (bottom - top),
// low 16 bits.
uint16_t image_size(const Rect& rect);
// The largest packed image of the rectangle.
uint32_t image_packed_max(const Rect& rect);
// Copies the rectangle of the screen (left edge on a display byte) into `buffer`, raw or one
// packed row after another, and answers the bytes stored. Stops before a row that would not
// fit into `capacity`.
uint32_t image_save(const Rect& rect, uint8_t* buffer, std::size_t capacity, bool packed);
// ANDs a saved image back with its top-left at the rectangle's top-left, at any pixel
// position when packed (raw images only at byte positions). Reads no further than `length`.
void image_restore(const Rect& rect, const uint8_t* buffer, std::size_t length, bool packed);

// Puts a packed image of `rows` rows of `row_bytes` bytes back at page (x, y), as
// image_restore does; an empty or null image draws nothing.
void picture_draw_image(int16_t x, int16_t y, uint16_t row_bytes, int16_t rows,
                        const uint8_t* image, uint16_t image_length);
// Draws a document picture at its place on the page: cell (rect.left, rect.top) moved by
// x_offset and y_offset, image_rect.bottom rows of row_bytes bytes.
void picture_draw(const Picture& picture);
