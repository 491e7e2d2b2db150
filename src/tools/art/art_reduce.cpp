#include "tools/art/art_reduce.h"

#include <png.h>

#include <algorithm>
#include <cmath>

namespace art {
namespace {

// Darkness 0 (paper) .. 1 (black) of one drawing pixel; transparent counts as paper.
double darkness(const Rgba& img, int x, int y) {
  const std::uint8_t* p = &img.pixels[(static_cast<std::size_t>(y) * img.width + x) * 4];
  const double luminance = (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
  const double alpha = p[3] / 255.0;
  return alpha * (1.0 - luminance);
}

constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Whether the page pixel (x, y), covering drawing columns x0..x1 and rows y0..y1, is ink.
bool page_pixel_ink(const Rgba& img, int x, int y, int x0, int x1, int y0, int y1) {
  int count = 0, black = 0;
  double grey = 0;
  for (int v = y0; v < std::min(y1, img.height); ++v)
    for (int u = x0; u < std::min(x1, img.width); ++u) {
      const double d = darkness(img, u, v);
      ++count;
      if (d > 0.75)
        ++black;
      else
        grey += d;
    }
  if (count == 0) return false;
  if (black * 10 >= count * 3) return true;  // line work covering 30 % makes a solid pixel
  if (count == black) return false;
  const double tone = grey / (count - black);
  return tone * 16.0 > kBayer[y & 3][x & 3] + 0.5;
}

}  // namespace

bool read_png(const std::string& path, Rgba& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return out.width > 0 && out.height > 0;
}

bool reduce(const Rgba& img, int width, double aspect, Ink& out, std::string& error) {
  if (width <= 0 || width > most_width || !(aspect > 0)) {
    error = "the width must be 1 to " + std::to_string(most_width) + " and the aspect positive";
    return false;
  }
  if (img.width <= 0 || img.height <= 0) {
    error = "the drawing is empty";
    return false;
  }
  const double sx = static_cast<double>(img.width) / width;  // drawing pixels per page pixel
  const double sy = sx * aspect;
  const int height = std::max(1, static_cast<int>(std::lround(img.height / sy)));
  if (height > most_rows) {
    error = "the drawing gives " + std::to_string(height) + " rows, more than the page's " +
            std::to_string(most_rows);
    return false;
  }
  out.width = width;
  out.height = height;
  out.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    const int y0 = static_cast<int>(y * sy), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * sy));
    for (int x = 0; x < width; ++x) {
      const int x0 = static_cast<int>(x * sx),
                x1 = std::max(x0 + 1, static_cast<int>((x + 1) * sx));
      out.pixels[static_cast<std::size_t>(y) * width + x] =
          page_pixel_ink(img, x, y, x0, x1, y0, y1) ? 1 : 0;
    }
  }
  return true;
}

std::vector<std::uint8_t> pbm(const Ink& picture) {
  const std::string head =
      "P4\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n";
  std::vector<std::uint8_t> out(head.begin(), head.end());
  const int row_bytes = (picture.width + 7) / 8;
  for (int y = 0; y < picture.height; ++y) {
    const std::size_t start = out.size();
    out.resize(start + row_bytes, 0);
    for (int x = 0; x < picture.width; ++x)
      if (picture.pixels[static_cast<std::size_t>(y) * picture.width + x])
        out[start + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  }
  return out;
}

}  // namespace art
