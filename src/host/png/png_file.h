#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The one PNG writer of the hosts: the screenshots and the printed sheets, both through libpng,
// into a file that the caller opened (always new, from an output folder).
namespace host {

// A file written in pieces, remembering why the first write failed.
struct FileSink {
  FILE* file = nullptr;
  int error = 0;  // errno of the first write that failed
  bool write(const void* data, std::size_t size);
  // Closes the file; false (the error kept) when what was written did not reach it.
  bool close();
  // Why writing failed: the first write's error, or else memory that ran out.
  std::string reason() const;
};

// What a PNG holds and how it is encoded.
struct PngForm {
  enum class Colour { grey, rgb, palette };
  int width = 0, height = 0;
  int bits = 8;  // a sample: 1, 2, 4 or 8
  Colour colour = Colour::rgb;
  std::vector<std::array<uint8_t, 3>> palette;  // for Colour::palette
  double dpi_x = 0, dpi_y = 0;                  // the resolution it states; 0: none
  int level = -1;                               // zlib's compression level; -1: libpng's own
  int filters = -1;  // 0 no row filters, 1 libpng's adaptive ones; -1: libpng's own choice
};

// Gives row y of the picture, packed as the form says (RGB: three bytes a pixel).
using PngRows = const uint8_t* (*)(void* context, int y);

// Writes the PNG into `sink`, which stays open; false when libpng failed or the sink did (then
// sink.reason() says why). libpng's messages are not printed.
bool png_write(FileSink& sink, const PngForm& form, PngRows rows, void* context);

}  // namespace host
