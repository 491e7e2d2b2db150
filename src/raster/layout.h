#pragma once
// Internal to the raster primitives: the two memory layouts and row stepping through the banks.
#include <cstdint>

#include "display_state/display_state.h"
#include "pc/bios.h"

namespace raster {

constexpr int32_t bank_size = pc::GraphicsPage::bank_size;

struct Layout {
  uint32_t base;       // start of the layout in display memory
  int32_t banks;       // interleaved banks, a power of two
  int32_t bank_shift;  // log2 of banks
  int32_t bytes_per_row;
  int32_t region() const { return banks * bank_size; }
};

constexpr Layout hercules_layout{pc::hercules_page.base, pc::hercules_page.banks, 2,
                                 pc::hercules_page.bytes_per_row};
constexpr Layout cga_layout{pc::cga_page.base, pc::cga_page.banks, 1, pc::cga_page.bytes_per_row};
static_assert(1 << hercules_layout.bank_shift == hercules_layout.banks);
static_assert(1 << cga_layout.bank_shift == cga_layout.banks);

// The layout of the display state, or null when it names neither.
inline const Layout* current_layout() {
  switch (display_state().display_layout) {
    case layout_hercules:
      return &hercules_layout;
    case layout_cga:
      return &cga_layout;
    default:
      return nullptr;
  }
}

// The start of screen row y relative to the layout's base, stepped from row to row through the
// banks. Rows above the screen give negative offsets, which every writer skips.
class RowCursor {
 public:
  // The layout's numbers are copied so that they stay in registers while display bytes, which
  // may alias anything, are written.
  RowCursor(const Layout& layout, int32_t y)
      : banks_(layout.banks),
        bytes_per_row_(layout.bytes_per_row),
        bank_(y & (layout.banks - 1)),
        offset_(bank_ * bank_size + layout.bytes_per_row * (y >> layout.bank_shift)) {}
  int32_t offset() const { return offset_; }
  void next() {
    if (++bank_ == banks_) {
      bank_ = 0;
      offset_ += bytes_per_row_ - (banks_ - 1) * bank_size;
    } else {
      offset_ += bank_size;
    }
  }

 private:
  int32_t banks_;
  int32_t bytes_per_row_;
  int32_t bank_;
  int32_t offset_;
};

// Whether rows top .. bottom - 1 of the screen, bytes first .. first + count - 1 of each, all
// lie in the layout's memory.
inline bool rows_inside(const Layout& layout, int32_t top, int32_t bottom, int32_t first,
                        int32_t count) {
  if (bottom <= top) return true;
  if (top < 0 || first < 0) return false;
  int32_t last_row_start =
      (layout.banks - 1) * bank_size + layout.bytes_per_row * ((bottom - 1) >> layout.bank_shift);
  return last_row_start + first + count <= layout.region();
}

// Whether the bytes offset .. offset + count - 1 all lie in the layout's memory.
inline bool span_inside(const Layout& layout, int32_t offset, int32_t count) {
  return offset >= 0 && offset + count <= layout.region();
}

inline uint8_t* layout_memory(const Layout& layout) { return pc::display_memory() + layout.base; }

// Page to screen coordinates, in the 16-bit arithmetic of the display state.
inline int16_t screen_x(int16_t x) {
  return static_cast<int16_t>(x - display_state().screen.screen_rect.left);
}
inline int16_t screen_y(int16_t y) {
  return static_cast<int16_t>(y - display_state().screen.screen_rect.top);
}

}  // namespace raster
