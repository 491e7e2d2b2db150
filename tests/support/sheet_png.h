#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace test_support {

// A 1-bit PNG read back: its size, resolution (per metre, as stored) and dots (1 where black).
struct SheetPng {
  uint32_t width = 0, height = 0, res_x = 0, res_y = 0;
  int bit_depth = 0;
  std::vector<uint8_t> dots;
};
// Empty (width 0) when the file cannot be read as a PNG.
SheetPng sheet_png_read(const std::filesystem::path& path);

}  // namespace test_support
