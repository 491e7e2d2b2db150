#include <algorithm>
#include <cstring>
#include <utility>

#include "raster/layout.h"
#include "raster/raster.h"

const std::array<uint16_t, 16> edge_masks = {0xFFFF, 0xFF7F, 0xFF3F, 0xFF1F, 0xFF0F, 0xFF07,
                                             0xFF03, 0xFF01, 0xFF00, 0x7F00, 0x3F00, 0x1F00,
                                             0x0F00, 0x0700, 0x0300, 0x0100};

namespace {

using raster::Layout;

// A word operation d -> (d AND keep) XOR flip; clear, invert and set are all of this form.
struct WordOp {
  uint16_t keep, flip;
};

// Words are read and written at even addresses, the low byte being the left one on the screen.
inline void apply(uint8_t* p, WordOp op) {
  uint16_t d = static_cast<uint16_t>(p[0] | (p[1] << 8));
  d = static_cast<uint16_t>((d & op.keep) ^ op.flip);
  p[0] = static_cast<uint8_t>(d);
  p[1] = static_cast<uint8_t>(d >> 8);
}

// The fill of whole rows when every word lies in display memory: the inner words of clear and
// set are plain byte stores, those of invert a byte-wise XOR.
void fill_rows(uint8_t* mem, raster::RowCursor row, int32_t rows, int32_t first_byte, int32_t words,
               WordOp first, WordOp inner, WordOp last, WordOp single) {
  if (words == 1) {
    for (int32_t y = 0; y < rows; ++y, row.next()) apply(mem + row.offset() + first_byte, single);
    return;
  }
  std::size_t inner_bytes = static_cast<std::size_t>(2 * (words - 2));
  int32_t last_byte = 2 * (words - 1);
  for (int32_t y = 0; y < rows; ++y, row.next()) {
    uint8_t* p = mem + row.offset() + first_byte;
    apply(p, first);
    if (inner.keep == 0) {
      std::memset(p + 2, inner.flip & 0xFF, inner_bytes);
    } else {
      for (std::size_t i = 0; i < inner_bytes; ++i) p[2 + i] ^= 0xFF;
    }
    apply(p + last_byte, last);
  }
}

// Word by word, skipping the words that fall outside display memory.
void fill_rows_checked(const Layout& layout, uint8_t* mem, raster::RowCursor row, int32_t rows,
                       int32_t first_byte, int32_t words, WordOp first, WordOp inner, WordOp last,
                       WordOp single) {
  for (int32_t y = 0; y < rows; ++y, row.next()) {
    for (int32_t w = 0; w < words; ++w) {
      int32_t at = row.offset() + first_byte + 2 * w;
      if (!span_inside(layout, at, 2)) continue;
      WordOp op = words == 1 ? single : w == 0 ? first : w == words - 1 ? last : inner;
      apply(mem + at, op);
    }
  }
}

}  // namespace

void rect_fill(const Rect& rect) {
  const Layout* layout = raster::current_layout();
  if (!layout) return;
  const DisplayState& ds = display_state();
  int mode = ds.draw_mode & 3;
  if (mode == 0) return;

  // Ordered before clipping, so that a reversed rectangle is cut at the page edges as well and
  // one wholly outside the page draws nothing.
  int16_t top = rect.top, bottom = rect.bottom, left = rect.left, right = rect.right;
  if (bottom < top) std::swap(top, bottom);
  if (right < left) std::swap(left, right);
  const Rect& clip = ds.page_rect;
  top = std::max(top, clip.top);
  bottom = std::min(bottom, clip.bottom);
  left = std::max(left, clip.left);
  right = std::min(right, clip.right);
  if (bottom <= top || right <= left) return;

  top = raster::screen_y(top);
  bottom = raster::screen_y(bottom);
  left = raster::screen_x(left);
  right = raster::screen_x(right);
  if (bottom <= top || right <= left) return;  // the screen offset wrapped a 16-bit coordinate

  int32_t words = (right >> 4) - (left >> 4) + 1;
  uint16_t left_mask = static_cast<uint16_t>(~edge_masks[left & 15]);  // pixels left of `left`
  uint16_t right_mask = edge_masks[right & 15];                        // pixels from `right` on
  uint16_t inside = static_cast<uint16_t>(~left_mask ^ right_mask);    // single word: left..right-1

  WordOp first, inner, last, single;
  switch (mode) {
    case 1:  // clear to ink
      first = {left_mask, 0};
      inner = {0, 0};
      last = {right_mask, 0};
      single = {static_cast<uint16_t>(left_mask | right_mask), 0};
      break;
    case 2:  // invert
      first = {0xFFFF, static_cast<uint16_t>(~left_mask)};
      inner = {0xFFFF, 0xFFFF};
      last = {0xFFFF, static_cast<uint16_t>(~right_mask)};
      single = {0xFFFF, inside};
      break;
    default:  // set to paper
      first = {left_mask, static_cast<uint16_t>(~left_mask)};
      inner = {0, 0xFFFF};
      last = {right_mask, static_cast<uint16_t>(~right_mask)};
      single = {static_cast<uint16_t>(~inside), inside};
      break;
  }

  uint8_t* mem = raster::layout_memory(*layout);
  int32_t first_byte = 2 * (left >> 4);
  raster::RowCursor row(*layout, top);
  if (raster::rows_inside(*layout, top, bottom, first_byte, 2 * words)) {
    fill_rows(mem, row, bottom - top, first_byte, words, first, inner, last, single);
  } else {
    fill_rows_checked(*layout, mem, row, bottom - top, first_byte, words, first, inner, last,
                      single);
  }
}

void screen_clear() {
  DisplayState& ds = display_state();
  Rect saved = ds.page_rect;
  ds.page_rect = ds.screen.screen_rect;
  set_draw_mode(7);
  rect_fill(ds.screen.screen_rect);
  ds.page_rect = saved;
}
