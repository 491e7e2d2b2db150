// The raster primitives against straightforward pixel-by-pixel versions of the same work.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "display_state/display_state.h"
#include "pc/bios.h"
#include "pc/machine.h"
#include "raster/packed_row.h"
#include "raster/raster.h"

namespace {

// One CGA machine for the whole run, its page filled with lines of text.
struct Setup {
  Setup() : machine(pc::MachineConfig{}), scope(machine) {
    display_state_reset();
    display_select(9);
    auto font = std::make_unique<uint8_t[]>(font_size);
    for (std::size_t i = 0; i < font_size; ++i) {
      font[i] = static_cast<uint8_t>(((i * 73) ^ (i >> 7) * 29) | 0x81);
    }
    display_state().font = std::move(font);
    for (int i = 0; i < 78; ++i) line[i] = static_cast<uint8_t>(i % 7 == 6 ? ' ' : 'A' + i % 26);
  }
  void draw_page() {
    screen_clear();
    set_draw_mode(1);
    for (int row = 0; row < 23; ++row) text_draw(line, 78, 0, static_cast<int16_t>(row * 8));
  }
  pc::Machine machine;
  pc::MachineScope scope;
  uint8_t line[78];
};

Setup& setup() {
  static Setup s;
  return s;
}

// The straightforward versions: every pixel through the address formula.
uint8_t* pixel_byte(int page_x, int page_y, int& bit) {
  const Rect& screen = display_state().screen.screen_rect;
  int x = page_x - screen.left, y = page_y - screen.top;
  bit = 7 - x % 8;
  return pc::display_memory() + 0x8000 + 0x2000 * (y % 2) + 80 * (y / 2) + x / 8;
}

void naive_fill(const Rect& r) {
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      int bit;
      uint8_t* p = pixel_byte(x, y, bit);
      *p = static_cast<uint8_t>(*p & ~(1 << bit));
    }
  }
}

void naive_text(const uint8_t* text, int count, int px, int py) {
  const uint8_t* font = display_state().font.get();
  for (int r = 0; r < 8; ++r) {
    for (int i = 0; i < count; ++i) {
      uint8_t g = font[r * 128 + (text[i] & 0x7F)];
      for (int b = 0; b < 8; ++b) {
        if ((g >> (7 - b)) & 1) continue;  // paper bits leave the screen
        int bit;
        uint8_t* p = pixel_byte(px + 8 * i + b, py + r, bit);
        *p = static_cast<uint8_t>(*p & ~(1 << bit));
      }
    }
  }
}

// Straightforward packing: look ahead for runs of three or more.
std::size_t naive_pack(const uint8_t* row, std::size_t n, uint8_t* out) {
  std::size_t o = 0, i = 0;
  while (i < n) {
    std::size_t run = 1;
    while (i + run < n && row[i + run] == row[i] && run < 128) ++run;
    if (run >= 3) {
      out[o++] = static_cast<uint8_t>(1 - static_cast<int>(run));
      out[o++] = row[i];
      i += run;
      continue;
    }
    std::size_t start = i, length = 0;
    while (i < n && length < 128) {
      if (i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
      ++i;
      ++length;
    }
    out[o++] = static_cast<uint8_t>(length - 1);
    for (std::size_t j = 0; j < length; ++j) out[o++] = row[start + j];
  }
  return o;
}

std::size_t naive_save(const Rect& r, uint8_t* buffer) {
  int n = ((r.right - r.left) >> 3) + 1;
  std::vector<uint8_t> row(static_cast<std::size_t>(n));
  std::size_t stored = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int j = 0; j < n; ++j) {
      uint8_t b = 0;
      for (int k = 0; k < 8; ++k) {
        int bit;
        uint8_t* p = pixel_byte(r.left + 8 * j + k, y, bit);
        b = static_cast<uint8_t>((b << 1) | ((*p >> bit) & 1));
      }
      row[static_cast<std::size_t>(j)] = b;
    }
    stored += naive_pack(row.data(), row.size(), buffer + stored);
  }
  return stored;
}

void naive_restore(const Rect& r, const uint8_t* buffer, std::size_t length) {
  int n = ((r.right - r.left) >> 3) + 1;
  std::vector<uint8_t> row(static_cast<std::size_t>(n));
  std::size_t used = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    used += packed_row_decode(buffer + used, length - used, row.data(), row.size());
    for (int x = 0; x < 8 * n; ++x) {
      if ((row[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1) continue;
      int bit;
      uint8_t* p = pixel_byte(r.left + x, y, bit);
      *p = static_cast<uint8_t>(*p & ~(1 << bit));
    }
  }
}

const Rect page{0, 0, 184, 624};
const Rect column{0, 300, 184, 303};

// The word-wise fill and the pixel-by-pixel one, over the whole page and one narrow column.
void BM_RectFill(benchmark::State& state, const Rect& r) {
  setup();
  set_draw_mode(1);
  for (auto _ : state) {
    rect_fill(r);
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(BM_RectFill, page, page);
BENCHMARK_CAPTURE(BM_RectFill, column, column);

void BM_RectFillPixelByPixel(benchmark::State& state, const Rect& r) {
  setup();
  for (auto _ : state) {
    naive_fill(r);
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(BM_RectFillPixelByPixel, page, page);
BENCHMARK_CAPTURE(BM_RectFillPixelByPixel, column, column);

void BM_TextDraw(benchmark::State& state) {
  Setup& s = setup();
  set_draw_mode(1);
  int16_t x = static_cast<int16_t>(state.range(0));
  for (auto _ : state) {
    text_draw(s.line, 78, x, 80);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TextDraw)->Arg(0)->Arg(13);

void BM_TextDrawPixelByPixel(benchmark::State& state) {
  Setup& s = setup();
  int x = static_cast<int>(state.range(0));
  for (auto _ : state) {
    naive_text(s.line, 78, x, 80);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TextDrawPixelByPixel)->Arg(0)->Arg(13);

void BM_ImageSavePacked(benchmark::State& state) {
  setup().draw_page();
  std::vector<uint8_t> buffer(image_packed_max(page));
  for (auto _ : state) {
    benchmark::DoNotOptimize(image_save(page, buffer.data(), buffer.size(), true));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ImageSavePacked);

void BM_ImageSavePackedPixelByPixel(benchmark::State& state) {
  setup().draw_page();
  std::vector<uint8_t> buffer(image_packed_max(page));
  for (auto _ : state) {
    benchmark::DoNotOptimize(naive_save(page, buffer.data()));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ImageSavePackedPixelByPixel);

void BM_ImageRestorePacked(benchmark::State& state) {
  setup().draw_page();
  std::vector<uint8_t> buffer(image_packed_max(page));
  buffer.resize(image_save(page, buffer.data(), buffer.size(), true));
  Rect at = page;
  at.left = static_cast<int16_t>(state.range(0));
  for (auto _ : state) {
    image_restore(at, buffer.data(), buffer.size(), true);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ImageRestorePacked)->Arg(0)->Arg(3);

void BM_ImageRestorePackedPixelByPixel(benchmark::State& state) {
  setup().draw_page();
  std::vector<uint8_t> buffer(image_packed_max(page));
  buffer.resize(image_save(page, buffer.data(), buffer.size(), true));
  Rect at = page;
  at.left = static_cast<int16_t>(state.range(0));
  for (auto _ : state) {
    naive_restore(at, buffer.data(), buffer.size());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ImageRestorePackedPixelByPixel)->Arg(0)->Arg(3);

}  // namespace
