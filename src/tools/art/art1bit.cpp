// fm-art1bit: turns a square-pixel drawing (a PNG, as rsvg-convert renders the line-art
// sources) into a one-bit picture in the page's pixel proportions.
//
//   fm-art1bit IN.png OUT.pbm WIDTH [PIXEL-ASPECT]
//
// A page pixel of the 640 x 200 screen is about 2.4 times as tall as it is wide, so a drawing
// WIDTH page pixels wide comes out height * WIDTH / width / PIXEL-ASPECT page rows tall. Each
// page pixel averages the drawing pixels it covers: where dark line work covers enough of it,
// it is ink; elsewhere grey fills are dithered with an ordered 4 x 4 pattern, so shading keeps
// its tone and lines stay solid. The result is a binary PBM (1 = ink), rows padded to bytes.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Rgba {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // 4 bytes a pixel
};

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
  return true;
}

// Darkness 0 (paper) .. 1 (black) of one drawing pixel; transparent counts as paper.
double darkness(const Rgba& img, int x, int y) {
  const std::uint8_t* p = &img.pixels[(static_cast<std::size_t>(y) * img.width + x) * 4];
  const double luminance = (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
  const double alpha = p[3] / 255.0;
  return alpha * (1.0 - luminance);
}

constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::cerr << "usage: fm-art1bit IN.png OUT.pbm WIDTH [PIXEL-ASPECT]\n";
    return 2;
  }
  const int width = std::atoi(argv[3]);
  const double aspect = argc == 5 ? std::atof(argv[4]) : 2.4;
  if (width <= 0 || width > 624 || aspect <= 0) {
    std::cerr << "fm-art1bit: width must be 1 to 624 and the aspect positive\n";
    return 2;
  }
  Rgba img;
  if (!read_png(argv[1], img) || img.width <= 0 || img.height <= 0) {
    std::cerr << "fm-art1bit: cannot read " << argv[1] << "\n";
    return 1;
  }
  const double sx = static_cast<double>(img.width) / width;  // drawing pixels per page pixel
  const double sy = sx * aspect;
  const int height = std::max(1, static_cast<int>(std::lround(img.height / sy)));
  if (height > 184) {
    std::cerr << "fm-art1bit: " << argv[1] << " gives " << height
              << " rows, more than the page's 184\n";
    return 1;
  }

  const int row_bytes = (width + 7) / 8;
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(row_bytes) * height, 0);
  for (int y = 0; y < height; ++y) {
    const int y0 = static_cast<int>(y * sy), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * sy));
    for (int x = 0; x < width; ++x) {
      const int x0 = static_cast<int>(x * sx),
                x1 = std::max(x0 + 1, static_cast<int>((x + 1) * sx));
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
      if (count == 0) continue;
      bool ink = black * 10 >= count * 3;  // line work covering 30 % makes a solid pixel
      if (!ink && count > black) {
        const double tone = grey / (count - black);
        ink = tone * 16.0 > kBayer[y & 3][x & 3] + 0.5;
      }
      if (ink) bits[static_cast<std::size_t>(y) * row_bytes + x / 8] |= 0x80 >> (x % 8);
    }
  }

  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << "P4\n" << width << " " << height << "\n";
  file.write(reinterpret_cast<const char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
  if (!file) {
    std::cerr << "fm-art1bit: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
