#include "raster/layout.h"
#include "raster/raster.h"

namespace {

using raster::Layout;

template <bool Or>
inline void combine(uint8_t& d, uint8_t b) {
  if constexpr (Or) {
    d |= b;
  } else {
    d &= b;
  }
}

// One glyph row of the string as a bit stream shifted right by s, paper shifted in at both ends:
// count bytes and the spill byte after them. Checked writes skip bytes outside display memory.
template <bool Or, bool Checked>
void glyph_row(const Layout& layout, uint8_t* mem, int32_t offset, const uint8_t* plane,
               const uint8_t* text, int count, unsigned s, uint8_t inverse) {
  // The carry of each glyph into the next byte, taken from the previous glyph byte: paper
  // (0xFF) before the first glyph and after the last.
  unsigned pair = 0xFF;
  for (int i = 0; i < count; ++i, ++offset) {
    pair = ((pair << 8) | plane[text[i] & 0x7F]) & 0xFFFF;
    uint8_t out = static_cast<uint8_t>((pair >> s) ^ inverse);
    if (!Checked || span_inside(layout, offset, 1)) combine<Or>(mem[offset], out);
  }
  pair = ((pair << 8) | 0xFF) & 0xFFFF;
  if (!Checked || span_inside(layout, offset, 1)) {
    combine<Or>(mem[offset], static_cast<uint8_t>((pair >> s) ^ inverse));
  }
}

template <bool Or>
void text_rows(const Layout& layout, const uint8_t* font, const uint8_t* text, int count,
               int16_t sx, int16_t sy, uint8_t inverse) {
  uint8_t* mem = raster::layout_memory(layout);
  unsigned s = static_cast<unsigned>(sx & 7);
  int32_t byte_x = sx >> 3;
  raster::RowCursor row(layout, sy);
  const uint8_t* plane = font;
  for (int r = 0; r < 8; ++r, row.next(), plane += font_plane) {
    int32_t offset = row.offset() + byte_x;
    if (span_inside(layout, offset, count + 1)) {
      glyph_row<Or, false>(layout, mem, offset, plane, text, count, s, inverse);
    } else {
      glyph_row<Or, true>(layout, mem, offset, plane, text, count, s, inverse);
    }
  }
}

}  // namespace

void text_draw(const uint8_t* text, int count, int16_t x, int16_t y) {
  const Layout* layout = raster::current_layout();
  const DisplayState& ds = display_state();
  // Without a font the text is simply not drawn.
  if (!layout || !ds.font || !text || count <= 0) return;
  int16_t sx = raster::screen_x(x);
  int16_t sy = raster::screen_y(y);
  if (ds.draw_mode & 2) {
    text_rows<true>(*layout, ds.font.get(), text, count, sx, sy, ds.inverse_byte);
  } else {
    text_rows<false>(*layout, ds.font.get(), text, count, sx, sy, ds.inverse_byte);
  }
}
