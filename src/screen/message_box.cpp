#include "screen/message_box.h"

#include <algorithm>
#include <new>
#include <string>

#include "display_state/display_state.h"
#include "pc/console.h"
#include "raster/raster.h"
#include "screen/key_input.h"

namespace {

constexpr int16_t mode_ink = 1;
constexpr int16_t mode_paper = 7;

Rect inset(const Rect& r, int horizontal, int vertical) {
  Rect shrunk;
  rect_set(shrunk, r.left + horizontal, r.top + vertical, r.right - horizontal,
           r.bottom - vertical);
  return shrunk;
}

}  // namespace

Rect graphics_box_rect(const Rect& rect) {
  Rect r;
  rect_set(r, (rect.left - 2) * 8, (rect.top - 2) * 8, rect.right * 8, rect.bottom * 8);
  return r;
}

CellBlock text_box_show(const Rect& rect, const char* text, uint16_t attribute) {
  if (text == nullptr) return nullptr;
  CellBlock saved = cells_save(rect);
  console_to_rect(rect);
  pc::con_text_attr(static_cast<uint8_t>(attribute));
  text_screen_clear();
  box_frame_draw(rect, attribute);
  pc::con_goto(1, 1);
  pc::con_put_string(text);
  return saved;
}

ImageBlock graphics_box_show(const Rect& rect, const char* text) {
  if (text == nullptr) return nullptr;
  const Rect r = graphics_box_rect(rect);
  // Room for the worst case of the packed format: each row one byte longer than its raw bytes.
  const std::size_t rows = static_cast<std::size_t>(std::max(0, r.bottom - r.top));
  const std::size_t row_bytes = static_cast<std::size_t>(std::max(0, (r.right - r.left) / 8 + 1));
  const std::size_t capacity = std::max<std::size_t>(rows * (row_bytes + 1), image_packed_max(r));
  ImageBlock saved(new (std::nothrow) std::vector<uint8_t>);
  if (!saved) return nullptr;
  saved->resize(capacity);
  saved->resize(image_save(r, saved->data(), saved->size(), true));

  struct Fill {
    int16_t mode;
    int horizontal;
    int vertical;
  };
  // White box, then an outer and an inner black line one pixel wide, two white pixels apart at
  // the sides and one at the top and bottom.
  constexpr Fill fills[] = {{mode_paper, 0, 0},
                            {mode_ink, 2, 2},
                            {mode_paper, 3, 3},
                            {mode_ink, 5, 4},
                            {mode_paper, 6, 5}};
  for (const Fill& fill : fills) {
    set_draw_mode(fill.mode);
    rect_fill(inset(r, fill.horizontal, fill.vertical));
  }

  set_draw_mode(mode_ink);
  // Lines are split at line feeds; a run of line feeds is one break, so no line is empty.
  const std::string copy(text);
  int line = 0;
  std::size_t start = 0;
  while (start < copy.size()) {
    std::size_t end = copy.find('\n', start);
    if (end == std::string::npos) end = copy.size();
    if (end > start) {
      text_draw(reinterpret_cast<const uint8_t*>(copy.data() + start),
                static_cast<int>(end - start), static_cast<int16_t>(r.left + 8),
                static_cast<int16_t>(r.top + 8 + 8 * line));
      ++line;
    }
    start = end + 1;
  }
  return saved;
}

void graphics_box_hide(const Rect& rect, ImageBlock saved) {
  if (!saved) return;
  const Rect r = graphics_box_rect(rect);
  // The image is ANDed back, so the area must be paper first for it to come back exactly.
  set_draw_mode(mode_paper);
  rect_fill(r);
  image_restore(r, saved->data(), saved->size(), true);
}

void message_box(app_state& state, const Rect& rect, const char* text) {
  if (state.in_graphics) {
    ImageBlock saved = graphics_box_show(rect, text);
    key_read();
    graphics_box_hide(rect, std::move(saved));
    return;
  }
  const ConsoleState noted = pc::con_get_info();
  CellBlock saved = text_box_show(rect, text, state.attr_window);
  key_read();
  cells_restore(rect, std::move(saved));
  pc::con_window(noted.win_left, noted.win_top, noted.win_right, noted.win_bottom);
  pc::con_text_attr(noted.attribute);
  pc::con_goto(noted.cursor_x, noted.cursor_y);
}
