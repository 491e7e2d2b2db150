#pragma once
#include <filesystem>
#include <string>

#include "tools/art/art_reduce.h"

// SVG drawings rendered with librsvg, as rsvg-convert renders them for the lesson library.
namespace art {

// How many times wider than the picture a drawing is rendered before it is reduced, so that
// each page pixel averages a few drawing pixels across.
constexpr int oversampling = 4;

// Renders the SVG file `width` pixels wide, its height in proportion (rounded up), on a
// transparent background. False, saying why, when the file cannot be read or has no size.
bool render_svg(const std::filesystem::path& file, int width, Rgba& out, std::string& error);

// The one-bit picture of a drawing (an SVG, or a PNG of square pixels) `width` page pixels
// wide: rendered oversampling times as wide and reduced on the page's pixel aspect, as the
// library's art is.
bool drawing_picture(const std::filesystem::path& file, int width, Ink& out, std::string& error);

}  // namespace art
