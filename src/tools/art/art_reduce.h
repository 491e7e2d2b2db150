#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The library's way of turning a square-pixel drawing into a one-bit picture in the page's
// pixel proportions: what fm-art1bit does to the rasterised line art of the lesson library, and
// what fmrtool compile does to an SVG or PNG drawing of a source.
namespace art {

// A page pixel of the 640 x 200 screen is about this many times as tall as it is wide.
constexpr double page_pixel_aspect = 2.4;
// The page's picture area, in page pixels.
constexpr int most_width = 624;
constexpr int most_rows = 184;

// A drawing: 4 bytes a pixel, red, green, blue and alpha (not premultiplied).
struct Rgba {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// A one-bit picture: one byte a pixel, row by row, 1 ink and 0 paper.
struct Ink {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// Reads a PNG file as a drawing; false when it cannot be read.
bool read_png(const std::string& path, Rgba& out);

// Reduces `drawing` to a picture `width` page pixels wide (1 to most_width) and as many rows as
// keep its proportions on pixels `aspect` times as tall as wide. Each page pixel averages the
// drawing pixels it covers: where dark line work covers enough of it, it is ink; elsewhere grey
// fills are dithered with an ordered 4 x 4 pattern, so shading keeps its tone and lines stay
// solid. False, saying why, when the width is out of range or the picture would have more rows
// than the page.
bool reduce(const Rgba& drawing, int width, double aspect, Ink& out, std::string& error);

// A binary PBM (P4) of the picture: 1 bits are ink, rows padded to bytes.
std::vector<std::uint8_t> pbm(const Ink& picture);

}  // namespace art
