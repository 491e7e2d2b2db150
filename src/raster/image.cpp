#include <cstring>
#include <vector>

#include "raster/layout.h"
#include "raster/packed_row.h"
#include "raster/raster.h"

namespace {

using raster::Layout;

// Bytes a row of a saved image, from the rectangle alone, in 16-bit arithmetic.
int32_t image_row_bytes(const Rect& rect) {
  return static_cast<int16_t>(static_cast<int16_t>(rect.right - rect.left) >> 3) + 1;
}

int32_t image_rows(const Rect& rect) { return static_cast<int16_t>(rect.bottom - rect.top); }

// Copies n display bytes from `offset`; bytes outside display memory read as paper.
void read_row(const Layout& layout, const uint8_t* mem, int32_t offset, int32_t n, uint8_t* out) {
  if (span_inside(layout, offset, n)) {
    std::memcpy(out, mem + offset, static_cast<std::size_t>(n));
    return;
  }
  for (int32_t j = 0; j < n; ++j) {
    out[j] = span_inside(layout, offset + j, 1) ? mem[offset + j] : 0xFF;
  }
}

// ANDs one image row into display memory shifted right by s; `spill` adds the byte after the
// row that takes the last s bits. Checked writes skip bytes outside display memory.
template <bool Checked>
void and_row(const Layout& layout, uint8_t* mem, int32_t offset, const uint8_t* b, int32_t n,
             unsigned s, bool spill) {
  if (s == 0) {  // the spill byte would be 0xFF and change nothing
    for (int32_t j = 0; j < n; ++j) {
      if (!Checked || span_inside(layout, offset + j, 1)) mem[offset + j] &= b[j];
    }
    return;
  }
  unsigned previous = 0xFF;
  for (int32_t j = 0; j < n; ++j) {
    uint8_t out = static_cast<uint8_t>((b[j] >> s) | (previous << (8 - s)));
    previous = b[j];
    if (!Checked || span_inside(layout, offset + j, 1)) mem[offset + j] &= out;
  }
  if (spill && (!Checked || span_inside(layout, offset + n, 1))) {
    mem[offset + n] &= static_cast<uint8_t>((previous << (8 - s)) | (0xFFu >> s));
  }
}

// The worker of image_restore and picture_draw: page position, row size and row count.
void restore(int16_t x, int16_t y, int32_t n, int32_t rows, const uint8_t* buffer,
             std::size_t length, bool packed) {
  const Layout* layout = raster::current_layout();
  if (!layout || !buffer || n <= 0 || rows <= 0) return;
  int16_t sx = raster::screen_x(x);
  int16_t sy = raster::screen_y(y);
  unsigned s = static_cast<unsigned>(sx & 7);
  int32_t byte_x = sx >> 3;
  uint8_t* mem = raster::layout_memory(*layout);
  std::vector<uint8_t> unpacked(packed ? static_cast<std::size_t>(n) : 0);
  std::size_t used = 0;
  int32_t touched = n + (packed ? 1 : 0);
  raster::RowCursor row(*layout, sy);
  for (int32_t r = 0; r < rows; ++r, row.next()) {
    const uint8_t* bytes;
    if (packed) {
      if (used >= length) return;  // the image ends here
      used += packed_row_decode(buffer + used, length - used, unpacked.data(),
                                static_cast<std::size_t>(n));
      bytes = unpacked.data();
    } else {
      if (length - used < static_cast<std::size_t>(n)) return;
      bytes = buffer + used;
      used += static_cast<std::size_t>(n);
    }
    int32_t offset = row.offset() + byte_x;
    if (span_inside(*layout, offset, touched)) {
      and_row<false>(*layout, mem, offset, bytes, n, s, packed);
    } else {
      and_row<true>(*layout, mem, offset, bytes, n, s, packed);
    }
  }
}

}  // namespace

uint16_t image_size(const Rect& rect) {
  return static_cast<uint16_t>(image_row_bytes(rect) * image_rows(rect));
}

uint32_t image_packed_max(const Rect& rect) {
  int32_t n = image_row_bytes(rect);
  int32_t rows = image_rows(rect);
  if (n <= 0 || rows <= 0) return 0;
  return static_cast<uint32_t>(packed_row_max(static_cast<std::size_t>(n)) * rows);
}

uint32_t image_save(const Rect& rect, uint8_t* buffer, std::size_t capacity, bool packed) {
  const Layout* layout = raster::current_layout();
  int32_t n = image_row_bytes(rect);
  int32_t rows = image_rows(rect);
  if (!layout || !buffer || n <= 0 || rows <= 0) return 0;
  // Every caller's left edge is on a display byte; a finer position is taken down to its byte.
  int32_t byte_x = raster::screen_x(rect.left) >> 3;
  const uint8_t* mem = raster::layout_memory(*layout);
  std::size_t row_size = static_cast<std::size_t>(n);
  std::size_t packed_size = packed_row_max(row_size);
  std::vector<uint8_t> line(packed ? row_size : 0);
  std::vector<uint8_t> spare;
  std::size_t stored = 0;
  raster::RowCursor row(*layout, raster::screen_y(rect.top));
  for (int32_t r = 0; r < rows; ++r, row.next()) {
    int32_t offset = row.offset() + byte_x;
    if (!packed) {
      if (capacity - stored < row_size) break;
      read_row(*layout, mem, offset, n, buffer + stored);
      stored += row_size;
      continue;
    }
    read_row(*layout, mem, offset, n, line.data());
    if (capacity - stored >= packed_size) {
      stored += packed_row_encode(line.data(), row_size, buffer + stored);
      continue;
    }
    // Near the end of the buffer: pack aside and keep the row only if it fits whole.
    spare.resize(packed_size);
    std::size_t size = packed_row_encode(line.data(), row_size, spare.data());
    if (capacity - stored < size) break;
    std::memcpy(buffer + stored, spare.data(), size);
    stored += size;
  }
  return static_cast<uint32_t>(stored);
}

void image_restore(const Rect& rect, const uint8_t* buffer, std::size_t length, bool packed) {
  restore(rect.left, rect.top, image_row_bytes(rect), image_rows(rect), buffer, length, packed);
}

void picture_draw_image(int16_t x, int16_t y, uint16_t row_bytes, int16_t rows,
                        const uint8_t* image, uint16_t image_length) {
  if (image_length == 0 || !image) return;
  restore(x, y, row_bytes, rows, image, image_length, true);
}
