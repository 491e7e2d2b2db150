// Whether a page of a print job's PDF shows its sheet as a person should see it: rendered by
// pdftoppm at a few pixels a dot, the print on the page must be the sheet's print dot for dot, at
// its size, turned as told ("left": a quarter turn anticlockwise, the sheet's right edge at the
// top, as a sheet printed sideways reads; "none": as it lies).
//
//   pdf_sheetcheck PDF PAGE SHEET.png left|none
// Exit status: 0 the same, 1 not (saying how), 2 it could not be told.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "support/sheet_png.h"

namespace {

struct Grey {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

// A binary PGM (P5, 8 bits) as pdftoppm -gray writes it.
Grey read_pgm(const std::filesystem::path& path) {
  Grey g;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> g.width >> g.height >> maxval;
  in.get();
  if (magic != "P5" || maxval != 255 || g.width <= 0 || g.height <= 0) return {};
  g.pixels.resize(static_cast<std::size_t>(g.width) * g.height);
  in.read(reinterpret_cast<char*>(g.pixels.data()), static_cast<std::streamsize>(g.pixels.size()));
  if (!in) return {};
  return g;
}

struct Box {
  int left, top, right, bottom;  // inclusive; right < left when there is no ink
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

template <typename Ink>
Box ink_box(int width, int height, Ink ink) {
  Box b{width, height, -1, -1};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (ink(x, y)) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || (std::string(argv[4]) != "left" && std::string(argv[4]) != "none")) {
    std::cerr << "usage: pdf_sheetcheck PDF PAGE SHEET.png left|none\n";
    return 2;
  }
  const std::string pdf = argv[1], page = argv[2];
  const bool turned = std::string(argv[4]) == "left";
  const test_support::SheetPng sheet = test_support::sheet_png_read(argv[3]);
  if (sheet.width == 0 || sheet.res_x == 0 || sheet.res_y == 0) {
    std::cerr << argv[3] << ": no 1-bit PNG with its resolution\n";
    return 2;
  }
  const double dpi_x = sheet.res_x * 0.0254, dpi_y = sheet.res_y * 0.0254;
  const auto dot = [&](int x, int y) {
    return sheet.dots[static_cast<std::size_t>(y) * sheet.width + x] != 0;
  };
  const Box s = ink_box(static_cast<int>(sheet.width), static_cast<int>(sheet.height), dot);
  if (s.right < s.left) {
    std::cerr << argv[3] << ": a blank sheet\n";
    return 2;
  }

  // A few pixels a dot, so that each dot's middle is well inside its own pixels (the print lies
  // at no whole pixel); across the page runs the sheet's height when it is turned.
  const int k = 1;
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("pdf_sheetcheck-" + std::to_string(getpid()));
  char command[4096];
  std::snprintf(
      command, sizeof command,
      "pdftoppm -q -aa no -aaVector no -f %s -l %s -rx %.4f -ry %.4f -gray -singlefile '%s' '%s'",
      page.c_str(), page.c_str(), k * (turned ? dpi_y : dpi_x), k * (turned ? dpi_x : dpi_y),
      pdf.c_str(), out.c_str());
  const int status = std::system(command);
  const Grey r = read_pgm(out.string() + ".pgm");
  std::filesystem::remove(out.string() + ".pgm");
  if (status != 0 || r.width == 0) {
    std::cerr << "pdftoppm could not render page " << page << " of " << pdf << "\n";
    return 2;
  }
  const auto ink = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < r.width && y < r.height &&
           r.pixels[static_cast<std::size_t>(y) * r.width + x] < 128;
  };
  const Box p = ink_box(r.width, r.height, ink);
  const int want_width = turned ? s.height() : s.width();
  const int want_height = turned ? s.width() : s.height();
  if (std::abs(p.width() - want_width * k) > k || std::abs(p.height() - want_height * k) > k) {
    std::cout << "page " << page << ": the print is " << p.width() / double(k) << " x "
              << p.height() / double(k) << " dots, the sheet's " << want_width << " x "
              << want_height << "\n";
    return 1;
  }
  // Dot for dot, from the top left of both prints, each dot looked at in its middle.
  long differ = 0, inked = 0;
  for (int v = 0; v < want_height; ++v) {
    for (int u = 0; u < want_width; ++u) {
      const bool on_sheet = turned ? dot(s.right - v, s.top + u) : dot(s.left + u, s.top + v);
      // The print lies at no whole pixel: a dot may come out a pixel to any side.
      const int x = p.left + u * k + k / 2, y = p.top + v * k + k / 2;
      bool near = false;
      for (int dy = -k; dy <= k && !near; dy += k)
        for (int dx = -k; dx <= k && !near; dx += k) near = ink(x + dx, y + dy) == on_sheet;
      inked += on_sheet;
      differ += !near;
    }
  }
  if (differ * 100 > inked) {  // more than a hundredth of the sheet's dots
    std::cout << "page " << page << ": " << differ << " dots differ of the sheet's " << inked
              << ": the print does not read as its sheet " << (turned ? "turned left" : "unturned")
              << "\n";
    return 1;
  }
  return 0;
}
