#include "host/render/screen_text.h"

#include "host/render/cp437.h"
#include "host/render/render.h"

namespace render {
namespace {

const uint8_t* text_cells(const pc::Machine& m) { return m.display_memory() + m.text_base(); }

}  // namespace

std::string text_shot(const pc::Machine& m) {
  std::string out;
  const uint8_t* cells = text_cells(m);
  for (int row = 0; row < text_rows; ++row) {
    for (int col = 0; col < text_columns; ++col)
      append_cp437_utf8(out, cells[(row * text_columns + col) * 2]);
    out += '\n';
  }
  return out;
}

std::string attr_shot(const pc::Machine& m) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  const uint8_t* cells = text_cells(m);
  for (int row = 0; row < text_rows; ++row) {
    for (int col = 0; col < text_columns; ++col) {
      uint8_t a = cells[(row * text_columns + col) * 2 + 1];
      out += digits[a >> 4];
      out += digits[a & 15];
    }
    out += '\n';
  }
  return out;
}

std::vector<uint8_t> pbm_shot(const pc::Machine& m) {
  const pc::GraphicsPage* page = pc::graphics_page(m.screen_kind());
  if (!page) return {};
  std::string header =
      "P4\n" + std::to_string(page->width) + " " + std::to_string(page->height) + "\n";
  std::vector<uint8_t> out(header.begin(), header.end());
  const uint8_t* mem = m.display_memory();
  for (int y = 0; y < page->height; ++y) {
    uint32_t row = page->row_start(y);
    // Both widths are whole bytes, so a PBM row is the display row with its bits inverted.
    for (int i = 0; i < page->bytes_per_row; ++i)
      out.push_back(static_cast<uint8_t>(~mem[(row + i) % pc::display_memory_size]));
  }
  return out;
}

}  // namespace render
