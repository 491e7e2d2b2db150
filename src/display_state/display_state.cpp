#include "display_state/display_state.h"

#include "pc/dos.h"
#include "pc/graphics_library.h"

namespace {
DisplayState the_display_state;
}  // namespace

DisplayState& display_state() { return the_display_state; }

void display_state_reset() { the_display_state = DisplayState{}; }

void set_draw_mode(int16_t mode) {
  DisplayState& ds = the_display_state;
  ds.draw_mode = mode;
  ds.inverse_byte = (mode & 4) ? 0xFF : 0x00;
}

void display_select(int16_t adapter) {
  DisplayState& ds = the_display_state;
  if (adapter == adapter_hercules) {
    ds.screen.video_memory = video_memory_b000;
    ds.screen.bytes_per_row = 90;
    rect_set(ds.screen.screen_rect, -48, -80, 672, 268);
    ds.text_mode = 7;
    ds.display_layout = layout_hercules;
  } else {
    // Also what a failed detection (a negative number) gets.
    ds.screen.video_memory = video_memory_b800;
    ds.screen.bytes_per_row = 80;
    rect_set(ds.screen.screen_rect, -8, -8, 632, 192);
    ds.text_mode = 3;
    ds.display_layout = layout_cga;
  }
  rect_set(ds.page_rect, 0, 0, 624, 184);
  ds.display_adapter = adapter;
}

std::unique_ptr<uint8_t[]> font_load(const std::string& name) {
  auto file = pc::dos_open(name, pc::OpenMode::read);
  if (!file) return nullptr;
  auto font = std::make_unique<uint8_t[]>(font_size);
  // One read of exactly the font's size: a shorter file gives no font at all.
  if (file->read(font.get(), font_size) != font_size) return nullptr;
  return font;
}

void graphics_start() {
  DisplayState& ds = the_display_state;
  int driver = 0;
  int mode = 0;
  pc::detect_graph(driver, mode);
  ds.display_adapter = static_cast<int16_t>(driver);
  ds.display_layout = static_cast<int16_t>(mode);
  display_select(ds.display_adapter);
  // Set directly: inverse_byte keeps the value it had (0 at start).
  ds.draw_mode = 1;
  ds.font = font_load("standard.fnt");
}
