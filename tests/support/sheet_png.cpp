/*
 * Decodes a 1-bit, one-channel PNG through libpng into one byte per dot, row by row from the top,
 * with width 0 for failure.
 */
#include "support/sheet_png.h"

#include <png.h>

#include <cstdio>

namespace test_support {

SheetPng sheet_png_read(const std::filesystem::path& path) {
  SheetPng img;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return img;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    // A libpng error in the calls below lands here; img may already hold a size, so an empty value
    // is returned.
    return SheetPng{};
  }
  png_init_io(png, f);
  png_read_info(png, info);
  img.width = png_get_image_width(png, info);
  img.height = png_get_image_height(png, info);
  int unit = 0;
  // Without a pHYs chunk both resolutions stay 0.
  png_get_pHYs(png, info, &img.res_x, &img.res_y, &unit);
  img.bit_depth = png_get_bit_depth(png, info);
  if (img.bit_depth != 1 || png_get_channels(png, info) != 1) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    img.width = img.height = 0;
    return img;
  }
  std::vector<png_byte> row(png_get_rowbytes(png, info));
  img.dots.reserve(static_cast<std::size_t>(img.width) * img.height);
  for (png_uint_32 y = 0; y < img.height; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (png_uint_32 x = 0; x < img.width; ++x) {
      // The leftmost dot is the highest bit: x = 10 is bit 5 of byte 1. A clear bit becomes 1,
      // black.
      img.dots.push_back(((row[x / 8] >> (7 - x % 8)) & 1) == 0 ? 1 : 0);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return img;
}

}  // namespace test_support
