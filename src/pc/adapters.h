#pragma once
#include <cstdint>

// The display adapters the virtual PC can be, by the numbers adapter detection reports, and the
// two one-bit graphics pages their display memory holds.
namespace pc {

namespace adapter {
constexpr int cga = 1;
constexpr int mcga = 2;
constexpr int ega = 3;
constexpr int hercules = 7;  // the monochrome card: text at B000h, the 720 x 348 page
constexpr int vga = 9;       // the default
}  // namespace adapter

// B000:0000 to BFFF:FFFF as one array: B000:0 is offset 0, B800:0 is offset 8000h.
constexpr std::size_t display_memory_size = 0x10000;
constexpr uint32_t segment_b000 = 0x0000;
constexpr uint32_t segment_b800 = 0x8000;

// A graphics page: rows interleaved over banks of 8 KiB (row y in bank y % banks), each row a
// whole number of bytes, bit 7 of a byte the leftmost pixel, a set bit lit and a clear bit ink.
struct GraphicsPage {
  static constexpr uint32_t bank_size = 0x2000;
  uint32_t base;  // offset in display memory
  int width, height;
  int banks;
  int bytes_per_row;
  // Where row y starts in display memory.
  constexpr uint32_t row_start(int y) const {
    return base + bank_size * static_cast<uint32_t>(y % banks) +
           static_cast<uint32_t>(bytes_per_row * (y / banks));
  }
};

constexpr GraphicsPage cga_page{segment_b800, 640, 200, 2, 80};
constexpr GraphicsPage hercules_page{segment_b000, 720, 348, 4, 90};

}  // namespace pc
