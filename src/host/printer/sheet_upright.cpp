#include "host/printer/sheet_upright.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace host {

InkBox ink_box(const PrintedPage& sheet) {
  const PaperGeometry& p = sheet.paper;
  InkBox box{p.width, p.height, -1, -1};
  for (int y = 0; y < p.height; ++y) {
    const uint8_t* row = sheet.dots.data() + static_cast<std::size_t>(y) * p.width;
    const uint8_t* end = row + p.width;
    const uint8_t* first = std::find(row, end, uint8_t{1});
    if (first == end) continue;
    const uint8_t* last =
        std::find(std::reverse_iterator(end), std::reverse_iterator(row), uint8_t{1}).base() - 1;
    box.left = std::min(box.left, static_cast<int>(first - row));
    box.right = std::max(box.right, static_cast<int>(last - row));
    box.top = std::min(box.top, y);
    box.bottom = std::max(box.bottom, y);
  }
  if (box.right < 0) return {};
  return box;
}

bool reads_sideways(const InkBox& box, const PaperGeometry& p) {
  return !box.empty() &&
         (box.bottom - box.top + 1) / p.dpi_y > (box.right - box.left + 1) / p.dpi_x;
}

bool sheet_reads_sideways(const PrintedPage& sheet) {
  return reads_sideways(ink_box(sheet), sheet.paper);
}

UprightSheet upright_sheet(const PrintedPage& sheet) {
  const PaperGeometry& p = sheet.paper;
  UprightSheet out;
  out.turned = sheet_reads_sideways(sheet);
  out.dpi = std::max(p.dpi_x, p.dpi_y);
  // The sheet's size at square dots, before any turn.
  const int across = static_cast<int>(std::lround(p.width * out.dpi / p.dpi_x));
  const int down = static_cast<int>(std::lround(p.height * out.dpi / p.dpi_y));
  out.width = out.turned ? down : across;
  out.height = out.turned ? across : down;
  out.dots.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // Turned back a quarter: the sheet's right edge is the top, its top the left.
      const int sx = out.turned ? across - 1 - y : x;
      const int sy = out.turned ? x : y;
      const int dot_x = std::min(p.width - 1, static_cast<int>(sx * p.dpi_x / out.dpi));
      const int dot_y = std::min(p.height - 1, static_cast<int>(sy * p.dpi_y / out.dpi));
      out.dots[static_cast<std::size_t>(y) * out.width + x] = sheet.dot(dot_x, dot_y) ? 1 : 0;
    }
  }
  return out;
}

}  // namespace host
