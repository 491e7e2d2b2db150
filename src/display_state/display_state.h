#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/rect.h"
#include "pc/adapters.h"

// The display values every drawing operation reads: memory layout, where the page lies on the
// screen, the clip rectangle, the drawing mode and the character font.

// Memory layouts, by the graphics library's mode numbers of the two modes in use: the virtual
// PC's two graphics pages (pc/adapters.h).
constexpr int16_t layout_hercules = 0;  // pc::hercules_page
constexpr int16_t layout_cga = 4;       // pc::cga_page

// The adapter number of the Hercules monochrome card; every other number uses the CGA layout.
constexpr int16_t adapter_hercules = pc::adapter::hercules;

// Where display memory starts, as an offset into pc::display_memory().
constexpr uint32_t video_memory_b000 = pc::hercules_page.base;
constexpr uint32_t video_memory_b800 = pc::cga_page.base;

// The 8 x 8 font: eight planes of 128 bytes, byte r * 128 + c is row r of the glyph for code c.
constexpr std::size_t font_size = 1024;
constexpr std::size_t font_plane = 128;

// Where the screen is and how it is addressed; a document's display snapshot copies it whole.
struct ScreenDescriptor {
  uint32_t video_memory = 0;  // offset into pc::display_memory()
  uint16_t bytes_per_row = 0;
  Rect screen_rect;  // the whole screen in page coordinates
};

struct DisplayState {
  int16_t draw_mode = 0;  // bits 0-1: fill operation; bit 1: glyphs ORed; bit 2: glyphs inverted
  int16_t display_layout = 0;       // layout_hercules or layout_cga
  std::unique_ptr<uint8_t[]> font;  // font_size bytes; null when loading failed
  Rect page_rect;                   // the page in page coordinates; also the clip of fills
  ScreenDescriptor screen;
  int16_t display_adapter = 0;  // 1 CGA, 2 MCGA, 3 EGA, 7 Hercules, 9 VGA ...
  int16_t text_mode = 0;        // BIOS video mode of the text screens
  uint8_t inverse_byte = 0;     // XORed into every glyph byte: 0xFF when draw_mode bit 2 is set
};

// The one display state of the program; every field is zero until graphics_start.
DisplayState& display_state();
// Puts every field back to zero and releases the font (for tests and tools).
void display_state_reset();

// Stores the drawing mode and the glyph inversion byte that goes with it.
void set_draw_mode(int16_t mode);

// Fills the display state for an adapter number; it does not change the video mode.
void display_select(int16_t adapter);

// Detects the adapter, selects its display values, sets draw mode 1 and loads "standard.fnt"
// from the current directory (font stays null when the file is missing or short).
void graphics_start();

// Reads the first font_size bytes of a DOS file; null when it cannot be opened or is shorter.
std::unique_ptr<uint8_t[]> font_load(const std::string& name);
