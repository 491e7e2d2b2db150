#include "host/render/render.h"

#include <algorithm>

#include "host/render/font.h"

namespace render {
namespace {

constexpr std::array<Rgb, 16> palette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

void put(Image& img, int x, int y, Rgb c) {
  uint8_t* p = &img.pixels[(static_cast<std::size_t>(y) * img.width + x) * 3];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

Image blank(int width, int height) {
  Image img;
  img.width = width;
  img.height = height;
  img.pixels.assign(static_cast<std::size_t>(width) * height * 3, 0);
  return img;
}

// The scan lines of a 16-line cell the cursor covers, from the shape the program set. Shapes
// up to line 7 are the colour adapters' 8-line shapes, larger ones the monochrome 14-line ones.
bool cursor_lines(const pc::VideoState& v, int& first, int& last) {
  int start = v.cursor_start, end = v.cursor_end & 0x1F;
  if (start & 0x20) return false;
  start &= 0x1F;
  if (start > end) return false;
  int cell = (end > 7 || v.mode == 7) ? 14 : 8;
  first = std::min(15, start * 16 / cell);
  last = std::clamp((end + 1) * 16 / cell - 1, first, 15);
  return true;
}

Image render_text(const pc::Machine& m) {
  Image img = blank(text_columns * cell_width, text_rows * cell_height);
  const uint8_t* cells = m.display_memory() + m.text_base();
  for (int row = 0; row < text_rows; ++row) {
    for (int col = 0; col < text_columns; ++col) {
      const uint8_t* cell = cells + (row * text_columns + col) * 2;
      CellColours c = cell_colours(m, cell[1]);
      const uint8_t* glyph = cp437_glyph(cell[0]);
      for (int line = 0; line < cell_height; ++line) {
        uint8_t bits = glyph[line];
        if (c.underline && line == cell_height - 2) bits = 0xFF;
        for (int px = 0; px < cell_width; ++px) {
          bool on = bits & (0x80 >> px);
          put(img, col * cell_width + px, row * cell_height + line,
              on ? c.foreground : c.background);
        }
      }
    }
  }
  int first = 0, last = 0;
  int col = m.cursor_column(), row = m.cursor_row();
  if (m.cursor_visible() && cursor_lines(m.video(), first, last) && col >= 0 &&
      col < text_columns && row >= 0 && row < text_rows) {
    const uint8_t* cell = cells + (row * text_columns + col) * 2;
    Rgb colour = cell_colours(m, cell[1]).foreground;
    for (int line = first; line <= last; ++line) {
      for (int px = 0; px < cell_width; ++px) {
        put(img, col * cell_width + px, row * cell_height + line, colour);
      }
    }
  }
  return img;
}

// One-bit pages: a set bit is lit, a clear bit is ink (black). Bit 7 is the leftmost pixel.
Image render_bits(const pc::Machine& m, const pc::GraphicsPage& page, Rgb lit) {
  Image img = blank(page.width, page.height);
  const uint8_t* mem = m.display_memory();
  for (int y = 0; y < page.height; ++y) {
    uint32_t row = page.row_start(y);
    for (int x = 0; x < page.width; ++x) {
      uint8_t byte = mem[(row + x / 8) % pc::display_memory_size];
      if (byte & (0x80 >> (x % 8))) put(img, x, y, lit);
    }
  }
  return img;
}

}  // namespace

const std::array<Rgb, 16>& pc_palette() { return palette; }

Rgb grey_of(Rgb c) {
  auto g = static_cast<uint8_t>((c.r * 299 + c.g * 587 + c.b * 114 + 500) / 1000);
  return {g, g, g};
}

CellColours cell_colours(const pc::Machine& m, uint8_t attribute) {
  const pc::VideoState& v = m.video();
  bool blink = v.blink;
  CellColours c;
  if (v.mode == 7) {
    // The monochrome adapter's attributes: reverse (x111 0000), invisible (x000 x000),
    // underline (foreground 001), otherwise normal; bit 3 brightens the foreground.
    int fg = attribute & 0x07, bg = (attribute >> 4) & 0x07;
    bool bright_bg = !blink && (attribute & 0x80);
    Rgb fore = (attribute & 0x08) ? mono_bright : mono_normal;
    if (bg == 7 && fg == 0) {
      c.foreground = palette[0];
      c.background = bright_bg ? mono_bright : mono_normal;
    } else if (bg == 0 && fg == 0) {
      c.foreground = c.background = palette[0];
    } else {
      c.foreground = fore;
      c.background = palette[0];
      c.underline = fg == 1 && bg == 0;
    }
    return c;
  }
  int fg = attribute & 0x0F;
  int bg = blink ? (attribute >> 4) & 0x07 : attribute >> 4;
  c.foreground = palette[fg];
  c.background = palette[bg];
  if (v.mode == 2) {
    c.foreground = grey_of(c.foreground);
    c.background = grey_of(c.background);
  }
  return c;
}

Image render_screen(const pc::Machine& m) {
  switch (m.screen_kind()) {
    case pc::ScreenKind::cga_graphics:
      return render_bits(m, pc::cga_page, palette[m.cga_paper_colour() & 15]);
    case pc::ScreenKind::hercules_graphics:
      return render_bits(m, pc::hercules_page, hercules_lit);
    case pc::ScreenKind::text:
      break;
  }
  return render_text(m);
}

uint64_t screen_signature(const pc::Machine& m) {
  // FNV-1a over the video state and the display memory the current screen reads.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  const pc::VideoState& v = m.video();
  mix(static_cast<uint64_t>(m.screen_kind()));
  mix(v.mode);
  mix(v.blink);
  mix(v.cursor_start);
  mix(v.cursor_end);
  mix(static_cast<uint64_t>(m.cga_paper_colour()));
  uint32_t base = 0, size = 0;
  switch (m.screen_kind()) {
    case pc::ScreenKind::text:
      base = m.text_base();
      size = text_columns * text_rows * 2;
      mix(m.cursor_visible());
      mix(static_cast<uint64_t>(m.cursor_column()));
      mix(static_cast<uint64_t>(m.cursor_row()));
      break;
    case pc::ScreenKind::cga_graphics:
    case pc::ScreenKind::hercules_graphics: {
      const pc::GraphicsPage& page = *pc::graphics_page(m.screen_kind());
      base = page.base;
      size = page.bank_size * static_cast<uint32_t>(page.banks);
      break;
    }
  }
  const uint8_t* mem = m.display_memory();
  // Eight bytes at a time keeps this cheap enough to run on every pump.
  for (uint32_t i = 0; i + 8 <= size; i += 8) {
    uint64_t word = 0;
    for (int b = 0; b < 8; ++b)
      word |= static_cast<uint64_t>(mem[(base + i + b) % pc::display_memory_size]) << (8 * b);
    mix(word);
  }
  return h;
}

std::pair<int, int> rows_changed(const Image& shown, const Image& next) {
  if (shown.width != next.width || shown.height != next.height) return {0, next.height};
  const std::size_t row = static_cast<std::size_t>(next.width) * 3;
  auto row_equal = [&](int y) {
    const auto at = static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y));
    return std::equal(next.pixels.begin() + at,
                      next.pixels.begin() + at + static_cast<std::ptrdiff_t>(row),
                      shown.pixels.begin() + at);
  };
  int first = 0, last = next.height;
  while (first < last && row_equal(first)) ++first;
  while (last > first && row_equal(last - 1)) --last;
  return {first, last};
}

}  // namespace render
