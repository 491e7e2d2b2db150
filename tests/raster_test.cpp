#include "raster/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "display_state/display_state.h"
#include "document/document.h"
#include "pc/bios.h"
#include "pc/machine.h"
#include "raster/packed_row.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The two layouts as the address formula gives them, independent of the primitives' stepping.
struct Screen {
  uint32_t base;
  int banks;
  int bytes_per_row;
  int width;
  int height;
  uint32_t address(int x, int y) const {
    return base + 0x2000 * (y % banks) + bytes_per_row * (y / banks) + x / 8;
  }
};
constexpr Screen cga{0x8000, 2, 80, 640, 200};
constexpr Screen hercules{0x0000, 4, 90, 720, 348};

bool bit(const Bytes& m, const Screen& s, int x, int y) {
  return (m[s.address(x, y)] >> (7 - x % 8)) & 1;
}

class RasterTest : public ::testing::Test {
 protected:
  void SetUp() override { use(9); }
  void TearDown() override {
    scope_.reset();
    machine_.reset();
    display_state_reset();
  }

  // A fresh machine with `adapter`, its display values selected and a test font.
  void use(int adapter) {
    scope_.reset();
    machine_.reset();
    display_state_reset();
    pc::MachineConfig config;
    config.adapter = adapter;
    machine_ = std::make_unique<pc::Machine>(config);
    scope_ = std::make_unique<pc::MachineScope>(*machine_);
    display_select(static_cast<int16_t>(adapter));
    screen_ = adapter == 7 ? hercules : cga;
    auto font = std::make_unique<uint8_t[]>(font_size);
    for (std::size_t i = 0; i < font_size; ++i) {
      font[i] = static_cast<uint8_t>((i * 73 + (i >> 7) * 29) ^ 0x5A);
    }
    display_state().font = std::move(font);
  }

  uint8_t* mem() { return pc::display_memory(); }
  Bytes memory() const {
    return Bytes(machine_->display_memory(), machine_->display_memory() + 0x10000);
  }
  void fill_memory(uint8_t value) { std::memset(mem(), value, 0x10000); }
  void scramble_memory(unsigned seed) {
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < 0x10000; ++i) mem()[i] = static_cast<uint8_t>(random());
  }
  uint8_t glyph(int code, int row) const { return display_state().font[row * 128 + (code & 0x7F)]; }

  // Page to screen coordinates.
  int sx(int x) const { return x - display_state().screen.screen_rect.left; }
  int sy(int y) const { return y - display_state().screen.screen_rect.top; }

  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<pc::MachineScope> scope_;
  Screen screen_ = cga;
};

// Every pixel of the screen is `expected(x, y, before)`; every byte outside the screen's rows
// is unchanged.
template <typename Expected>
void expect_screen(const Bytes& before, const Bytes& after, const Screen& s, Expected expected) {
  int wrong = 0;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      bool want = expected(x, y, bit(before, s, x, y) != 0);
      if ((bit(after, s, x, y) != 0) != want && ++wrong <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") should be " << want;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Bytes that changed outside the screen's visible bytes.
int changed_off_screen(const Bytes& before, const Bytes& after, const Screen& s) {
  std::vector<bool> visible(0x10000);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; x += 8) visible[s.address(x, y)] = true;
  }
  int changed = 0;
  for (std::size_t i = 0; i < 0x10000; ++i) changed += !visible[i] && before[i] != after[i];
  return changed;
}

TEST_F(RasterTest, EdgeMasks) {
  EXPECT_EQ(edge_masks[0], 0xFFFF);
  EXPECT_EQ(edge_masks[1], 0xFF7F);
  EXPECT_EQ(edge_masks[7], 0xFF01);
  EXPECT_EQ(edge_masks[8], 0xFF00);
  EXPECT_EQ(edge_masks[9], 0x7F00);
  EXPECT_EQ(edge_masks[15], 0x0100);
}

// Rows are found by stepping through the banks: each screen row y filled alone changes one byte.
TEST_F(RasterTest, RowsLieInTheirBanks) {
  const struct {
    int adapter;
    int row;
    uint32_t offset;  // from the layout's start
  } cases[] = {
      {9, 0, 0x0000},
      {9, 1, 0x2000},
      {9, 2, 80},
      {9, 3, 0x2000 + 80},
      {9, 199, 0x2000 + 99 * 80},
      {7, 0, 0x0000},
      {7, 1, 0x2000},
      {7, 2, 0x4000},
      {7, 3, 0x6000},
      {7, 4, 90},
      {7, 5, 0x2000 + 90},
      {7, 347, 0x6000 + 86 * 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "adapter " << c.adapter << " row " << c.row);
    use(c.adapter);
    DisplayState& ds = display_state();
    ds.page_rect = ds.screen.screen_rect;
    fill_memory(0xFF);
    set_draw_mode(1);
    Rect r;
    rect_set(r, ds.screen.screen_rect.left, ds.screen.screen_rect.top + c.row,
             ds.screen.screen_rect.left + 8, ds.screen.screen_rect.top + c.row + 1);
    rect_fill(r);
    Bytes after = memory();
    uint32_t want = screen_.base + c.offset;
    EXPECT_EQ(after[want], 0x00);
    EXPECT_EQ(std::count(after.begin(), after.end(), 0x00), 1);
  }
}

// A text's eight glyph rows reach eight consecutive screen rows from any starting row.
TEST_F(RasterTest, TextStepsThroughTheBanks) {
  for (int adapter : {9, 7}) {
    use(adapter);
    for (int start = 0; start < 4; ++start) {
      fill_memory(0xFF);
      set_draw_mode(1);
      const uint8_t zero = 0;
      display_state().font[0] = 0;  // row 0 of glyph 0 all ink, the other rows of it not
      for (int r = 1; r < 8; ++r) display_state().font[r * 128] = static_cast<uint8_t>(0xFF >> r);
      text_draw(&zero, 1, 0, static_cast<int16_t>(start));
      Bytes after = memory();
      for (int r = 0; r < 8; ++r) {
        SCOPED_TRACE(testing::Message() << adapter << " " << start << " " << r);
        EXPECT_EQ(after[screen_.address(sx(0), sy(start + r))], glyph(0, r));
      }
    }
  }
}

struct FillCase {
  const char* what;
  Rect rect;   // page pixels: top, left, bottom, right
  Rect drawn;  // what should change, after ordering and clipping; empty for nothing
};

TEST_F(RasterTest, FillChangesExactlyTheClippedRectangle) {
  const FillCase cases[] = {
      {"right on a multiple of 16", {10, 5, 20, 24}, {10, 5, 20, 24}},
      {"left and right in one word", {3, 1, 7, 5}, {3, 1, 7, 5}},
      {"wide", {0, 3, 184, 621}, {0, 3, 184, 621}},
      {"bottom above top", {20, 3, 10, 40}, {10, 3, 20, 40}},
      {"right left of left", {10, 40, 20, 3}, {10, 3, 20, 40}},
      {"clipped at the page edges", {-20, -30, 10, 700}, {0, 0, 10, 624}},
      {"clipped at the bottom", {180, 600, 300, 640}, {180, 600, 184, 624}},
      {"reversed and reaching outside", {250, 0, 100, 10}, {100, 0, 184, 10}},
      {"wholly below the page", {190, 0, 200, 50}, {}},
      {"wholly left of the page", {0, -50, 10, -10}, {}},
      {"empty", {10, 10, 10, 50}, {}},
  };
  for (int adapter : {9, 7}) {
    for (int mode : {1, 2, 3}) {
      for (const FillCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ", adapter " << adapter << ", mode " << mode);
        use(adapter);
        scramble_memory(17);
        Bytes before = memory();
        set_draw_mode(static_cast<int16_t>(mode));
        rect_fill(c.rect);
        Bytes after = memory();
        Rect d = c.drawn;
        auto expected = [&](int x, int y, bool old) {
          bool inside = x >= sx(d.left) && x < sx(d.right) && y >= sy(d.top) && y < sy(d.bottom);
          if (!inside) return old;
          switch (mode & 3) {
            case 1:
              return false;
            case 2:
              return !old;
            default:
              return true;
          }
        };
        expect_screen(before, after, screen_, expected);
        EXPECT_EQ(changed_off_screen(before, after, screen_), 0);
      }
    }
  }
}

TEST_F(RasterTest, FillInModeZeroOrAnUnknownLayoutDrawsNothing) {
  scramble_memory(3);
  Bytes before = memory();
  set_draw_mode(4);  // fill bits 0
  rect_fill(Rect{0, 0, 184, 624});
  EXPECT_EQ(memory(), before);
  set_draw_mode(1);
  display_state().display_layout = 2;
  rect_fill(Rect{0, 0, 184, 624});
  EXPECT_EQ(memory(), before);
}

TEST_F(RasterTest, ScreenClearSetsEverythingToPaperAndKeepsTheClip) {
  for (int adapter : {9, 7}) {
    use(adapter);
    scramble_memory(5);
    Bytes before = memory();
    Rect clip{4, 8, 100, 200};
    display_state().page_rect = clip;
    screen_clear();
    expect_screen(before, memory(), screen_, [](int, int, bool) { return true; });
    EXPECT_EQ(changed_off_screen(before, memory(), screen_), 0);
    EXPECT_EQ(display_state().page_rect, clip);
    EXPECT_EQ(display_state().draw_mode, 7);
  }
}

// Text: the glyph bits of each character at x + 8 i, ANDed (ink mode) or inverted and ORed
// (paper mode); nothing else changes, the spill of the last glyph into the next byte included.
TEST_F(RasterTest, TextDrawsTheGlyphsAndNothingElse) {
  const uint8_t text[] = {'H', 'e', 200, 'l', 0x7F, 1};
  const int count = 6;
  for (int adapter : {9, 7}) {
    for (int mode : {1, 7}) {
      for (int x : {13, 0, 8, 7, 581}) {
        SCOPED_TRACE(testing::Message() << "adapter " << adapter << " mode " << mode << " x " << x);
        use(adapter);
        display_state().font[7 * 128 + 1] = 0x00;  // the last glyph has ink in its last bits
        scramble_memory(static_cast<unsigned>(x));
        Bytes before = memory();
        set_draw_mode(static_cast<int16_t>(mode));
        const int y = 21;
        text_draw(text, count, static_cast<int16_t>(x), y);
        auto expected = [&](int px, int py, bool old) {
          int gx = px - sx(x), gy = py - sy(y);
          if (gx < 0 || gx >= 8 * count || gy < 0 || gy >= 8) return old;
          bool g = (glyph(text[gx / 8], gy) >> (7 - gx % 8)) & 1;
          return mode == 1 ? old && g : old || !g;
        };
        expect_screen(before, memory(), screen_, expected);
      }
    }
  }
}

TEST_F(RasterTest, TextCodeAbove127DrawsTheGlyphBelow) {
  const uint8_t high = 200, low = 72;
  fill_memory(0xFF);
  set_draw_mode(1);
  text_draw(&high, 1, 13, 40);
  Bytes with_high = memory();
  fill_memory(0xFF);
  text_draw(&low, 1, 13, 40);
  EXPECT_EQ(memory(), with_high);
  EXPECT_NE(std::count(with_high.begin(), with_high.end(), 0xFF), 0x10000);
}

TEST_F(RasterTest, TextWithoutCountOrFontDrawsNothing) {
  const uint8_t text[] = {'A'};
  scramble_memory(9);
  Bytes before = memory();
  set_draw_mode(1);
  text_draw(text, 0, 0, 0);
  text_draw(text, -3, 0, 0);
  display_state().font.reset();
  text_draw(text, 1, 0, 0);
  EXPECT_EQ(memory(), before);
}

struct PackCase {
  Bytes row;
  Bytes packed;
};

TEST(PackedRow, EncodesAndDecodesTheExamples) {
  const uint8_t A = 0xA1, B = 0xB2, C = 0xC3, D = 0xD4;
  const PackCase cases[] = {
      {{A, A, A, A, B, C, C, C, C, D}, {0xFD, A, 0x00, B, 0xFD, C, 0x00, D}},
      {{A, A, B, B, B, B, B, C}, {0x01, A, A, 0xFC, B, 0x00, C}},
      {{A, A, A}, {0xFE, A}},
      {{A}, {0x00, A}},
      {{A, A}, {0x01, A, A}},
      {{A, B, C}, {0x02, A, B, C}},
      {{A, B, B, B}, {0x00, A, 0xFE, B}},
      {{A, B, C, C, C, D, D}, {0x01, A, B, 0xFE, C, 0x01, D, D}},
  };
  for (const PackCase& c : cases) {
    Bytes out(packed_row_max(c.row.size()));
    out.resize(packed_row_encode(c.row.data(), c.row.size(), out.data()));
    EXPECT_EQ(out, c.packed);
    Bytes row(c.row.size());
    EXPECT_EQ(packed_row_decode(c.packed.data(), c.packed.size(), row.data(), row.size()),
              c.packed.size());
    EXPECT_EQ(row, c.row);
  }
}

TEST(PackedRow, DecodesTheLongestRepeat) {
  const Bytes packed = {0x80, 0x33, 0x81, 0x44};
  Bytes row(257);
  EXPECT_EQ(packed_row_decode(packed.data(), packed.size(), row.data(), row.size()), 4u);
  EXPECT_EQ(std::count(row.begin(), row.begin() + 129, 0x33), 129);
  EXPECT_EQ(std::count(row.begin() + 129, row.end(), 0x44), 128);
}

TEST(PackedRow, RoundTripsRowsOfEveryWidthWithinTheBound) {
  std::mt19937 random(1);
  for (std::size_t n = 1; n <= 300; ++n) {
    for (int kind = 0; kind < 3; ++kind) {
      Bytes row(n);
      // Distinct bytes, long runs, and a mixture.
      for (std::size_t i = 0; i < n; ++i) {
        row[i] = kind == 0   ? static_cast<uint8_t>(i)
                 : kind == 1 ? 0x55
                             : (random() % 3 ? 0 : random());
      }
      Bytes packed(packed_row_max(n));
      std::size_t size = packed_row_encode(row.data(), n, packed.data());
      ASSERT_LE(size, packed_row_max(n));
      if (n <= 128) {
        EXPECT_LE(size, n + 1);
      }
      Bytes back(n);
      EXPECT_EQ(packed_row_decode(packed.data(), size, back.data(), n), size);
      EXPECT_EQ(back, row) << "n " << n << " kind " << kind;
    }
  }
}

TEST(PackedRow, OverlongRunIsCutAtTheRowButConsumedWhole) {
  const uint8_t X = 0x9C;
  const struct {
    Bytes packed;  // a first row of n = 4 whose run reaches past it, then a row "X X X X"
    std::size_t first;
    Bytes row;
  } cases[] = {
      {{0x05, 1, 2, 3, 4, 5, 6, 0xFD, X}, 7, {1, 2, 3, 4}},
      {{0x01, 1, 2, 0xFA, 7, 0xFD, X}, 5, {1, 2, 7, 7}},
      {{0x80, 7, 0xFD, X}, 2, {7, 7, 7, 7}},
  };
  for (const auto& c : cases) {
    uint8_t row[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    std::size_t used = packed_row_decode(c.packed.data(), c.packed.size(), row, 4);
    EXPECT_EQ(used, c.first);
    EXPECT_EQ(Bytes(row, row + 4), c.row);
    EXPECT_EQ(row[4], 0xEE);  // nothing written beyond n
    used += packed_row_decode(c.packed.data() + used, c.packed.size() - used, row, 4);
    EXPECT_EQ(used, c.packed.size());
    EXPECT_EQ(Bytes(row, row + 4), Bytes(4, X));
  }
}

TEST(PackedRow, ShortInputIsNeverReadPastItsEnd) {
  const struct {
    Bytes packed;
    Bytes row;
  } cases[] = {
      {{0x05, 1, 2}, {1, 2, 0xFF, 0xFF}},
      {{0xFD}, {0xFF, 0xFF, 0xFF, 0xFF}},
      {{0x00, 9, 0xFE}, {9, 0xFF, 0xFF, 0xFF}},
      {{}, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    // Exactly sized on the heap, so that a read past it is caught by the sanitizer build.
    auto in = std::make_unique<uint8_t[]>(c.packed.size() + 0);
    std::copy(c.packed.begin(), c.packed.end(), in.get());
    Bytes row(4);
    EXPECT_EQ(packed_row_decode(in.get(), c.packed.size(), row.data(), 4), c.packed.size());
    EXPECT_EQ(row, c.row);
  }
}

TEST_F(RasterTest, ImageSize) {
  const struct {
    Rect rect;
    uint16_t size;
  } cases[] = {
      {{0, 0, 184, 624}, 79 * 184},
      {{-8, -8, 192, 632}, 16200},  // the whole CGA screen as printing captures it
      {{10, 16, 11, 17}, 1},
      {{10, 16, 10, 100}, 0},
      {{0, 0, 8000, 1000}, static_cast<uint16_t>(126 * 8000)},  // low 16 bits
  };
  for (const auto& c : cases) EXPECT_EQ(image_size(c.rect), c.size);
}

// Saves a rectangle, then puts it back at `dx` pixels to the right over paper (dx = 0: over
// the same area made paper) and expects exactly the saved pixels there.
TEST_F(RasterTest, SavedImageComesBackBitForBit) {
  for (int adapter : {9, 7}) {
    for (bool packed : {true, false}) {
      for (int dx : {0, 3, 8, 5}) {
        if (!packed && dx % 8 != 0) continue;  // raw images go back on byte positions only
        SCOPED_TRACE(testing::Message() << adapter << " packed " << packed << " dx " << dx);
        use(adapter);
        scramble_memory(21);
        // Some runs, so that the packed form has repeats.
        for (int y = 40; y < 60; ++y) std::memset(mem() + screen_.address(sx(16), sy(y)), 0xF0, 6);
        const Rect rect{30, 16, 65, 116};  // n = 13, 35 rows
        const int n = 13, rows = 35;
        Bytes buffer(image_packed_max(rect));
        ASSERT_EQ(buffer.size(), static_cast<std::size_t>(rows * (n + 1)));
        uint32_t stored = image_save(rect, buffer.data(), buffer.size(), packed);
        if (packed) {
          EXPECT_LT(stored, static_cast<uint32_t>(rows * n));
        } else {
          EXPECT_EQ(stored, static_cast<uint32_t>(rows * n));
        }
        Bytes original = memory();
        Rect at = rect;
        at.left = static_cast<int16_t>(at.left + dx);
        at.right = static_cast<int16_t>(at.right + dx);
        if (dx == 0) {
          for (int y = 30; y < 65; ++y)
            std::memset(mem() + screen_.address(sx(16), sy(y)), 0xFF, n);
        } else {
          fill_memory(0xFF);
        }
        Bytes before = memory();
        image_restore(at, buffer.data(), stored, packed);
        auto expected = [&](int x, int y, bool old) {
          int ix = x - sx(at.left), iy = y - sy(rect.top);
          if (ix < 0 || ix >= 8 * n || iy < 0 || iy >= rows) return old;
          return old && bit(original, screen_, sx(rect.left) + ix, y);
        };
        expect_screen(before, memory(), screen_, expected);
        if (dx == 0) {
          EXPECT_EQ(memory(), original);
        }
      }
    }
  }
}

TEST_F(RasterTest, SaveStopsBeforeARowThatDoesNotFit) {
  scramble_memory(2);
  const Rect rect{0, 0, 10, 64};  // 9 bytes a row
  Bytes buffer(200, 0xAB);
  EXPECT_EQ(image_save(rect, buffer.data(), 30, false), 27u);
  EXPECT_EQ(buffer[27], 0xAB);
  Bytes reference(200);
  uint32_t whole = image_save(rect, reference.data(), reference.size(), true);
  uint32_t part = image_save(rect, buffer.data(), whole - 1, true);
  EXPECT_LT(part, whole);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + part, reference.begin()));
  EXPECT_EQ(image_save(rect, nullptr, 100, true), 0u);
}

TEST_F(RasterTest, NullOrEmptyImagesDrawNothing) {
  scramble_memory(4);
  Bytes before = memory();
  const Bytes image(100, 0x00);
  image_restore(Rect{0, 0, 10, 64}, nullptr, 100, true);
  image_restore(Rect{0, 0, 0, 64}, image.data(), image.size(), true);
  picture_draw_image(0, 0, 4, 10, image.data(), 0);
  picture_draw_image(0, 0, 4, 10, nullptr, 100);
  EXPECT_EQ(memory(), before);
}

// However far off the screen, the primitives write into their layout's display memory only.
TEST_F(RasterTest, NothingIsWrittenOutsideDisplayMemory) {
  const int16_t places[] = {-32768, -20000, -700, -9, 630, 700, 5000, 32767};
  Bytes image(64 * 200);
  Bytes raw(64 * 200, 0x00);
  for (int i = 0; i < 200; ++i)
    image[2 * i] = 0x3F, image[2 * i + 1] = 0x00;  // 64 zero bytes a row
  const uint8_t text[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  for (int adapter : {9, 7}) {
    use(adapter);
    std::memset(display_state().font.get(), 0, font_size);  // every glyph all ink
    const uint32_t start = screen_.base, end = screen_.base + 0x2000 * screen_.banks;
    fill_memory(0xFF);
    set_draw_mode(1);
    for (int16_t x : places) {
      for (int16_t y : places) {
        text_draw(text, 20, x, y);
        image_restore(Rect{y, x, static_cast<int16_t>(y + 200), static_cast<int16_t>(x + 504)},
                      raw.data(), raw.size(), false);
        picture_draw_image(x, y, 64, 200, image.data(), static_cast<uint16_t>(image.size()));
      }
    }
    Bytes after = memory();
    for (uint32_t i = 0; i < 0x10000; ++i) {
      if (i < start || i >= end) {
        ASSERT_EQ(after[i], 0xFF) << "adapter " << adapter << " at " << i;
      }
    }
    // Something was drawn inside, so the places did reach display memory.
    EXPECT_LT(std::count(after.begin() + start, after.begin() + end, 0xFF), end - start);
  }
}

TEST_F(RasterTest, OverlongRunInAPictureIsCutAtTheRow) {
  fill_memory(0xFF);
  // Rows of 2 bytes: the first row's literal run claims 5 bytes, the second row repeats 0x0F.
  const Bytes image = {0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x0F};
  picture_draw_image(0, 0, 2, 2, image.data(), static_cast<uint16_t>(image.size()));
  Bytes after = memory();
  const uint32_t row0 = screen_.address(sx(0), sy(0)), row1 = screen_.address(sx(0), sy(1));
  EXPECT_EQ(after[row0], 0x00);
  EXPECT_EQ(after[row0 + 1], 0x00);
  EXPECT_EQ(after[row0 + 2], 0xFF);  // past the row: not written
  EXPECT_EQ(after[row1], 0x0F);
  EXPECT_EQ(after[row1 + 1], 0x0F);
  EXPECT_EQ(std::count(after.begin(), after.end(), 0xFF), 0x10000 - 4);
}

TEST_F(RasterTest, PictureStandsAtItsCellAndOffset) {
  std::mt19937 random(8);
  const int n = 5, rows = 12;
  std::vector<Bytes> image_rows(rows, Bytes(n));
  Picture picture;
  for (auto& row : image_rows) {
    for (auto& b : row) b = random() % 2 ? 0xFF : static_cast<uint8_t>(random());
    Bytes packed(packed_row_max(n));
    packed.resize(packed_row_encode(row.data(), n, packed.data()));
    picture.image.insert(picture.image.end(), packed.begin(), packed.end());
  }
  picture.rect = Rect{2, 3, 9, 40};  // cell column 3, row 2
  picture.x_offset = 5;
  picture.y_offset = -3;
  picture.row_bytes = n;
  picture.image_rect = Rect{0, 0, rows, 40};
  picture.image_length = static_cast<uint16_t>(picture.image.size());
  const int x = (3 - 1) * 8 + 5, y = (2 - 1) * 8 - 3;
  for (int adapter : {9, 7}) {
    use(adapter);
    fill_memory(0xFF);
    Bytes before = memory();
    picture_draw(picture);
    auto expected = [&](int px, int py, bool) {
      int ix = px - sx(x), iy = py - sy(y);
      if (ix < 0 || ix >= 8 * n || iy < 0 || iy >= rows) return true;
      return ((image_rows[iy][ix / 8] >> (7 - ix % 8)) & 1) != 0;
    };
    expect_screen(before, memory(), screen_, expected);
  }
  // A length longer than the image held is never read beyond it; a zero length draws nothing.
  fill_memory(0xFF);
  picture.image_length = 0;
  picture_draw(picture);
  Bytes after = memory();
  EXPECT_EQ(std::count(after.begin(), after.end(), 0xFF), 0x10000);
}

TEST_F(RasterTest, HerculesSetUpWritesTheBiosAreaAndTheCard) {
  use(7);
  auto& bda = machine_->bios_data();
  bda.fill(0xEE);
  scramble_memory(6);
  Bytes before = memory();
  hercules_graphics_on();
  const uint8_t want[30] = {0x07, 0x50, 0x00, 0x00, 0x80, 0x00, 0x00, 0,    0,    0,
                            0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                            0,    0,    0,    0,    0,    0,    0xB4, 0x03, 0x0A, 0x00};
  for (int i = 0; i < 30; ++i) EXPECT_EQ(bda[0x49 + i], want[i]) << "offset " << 0x49 + i;
  EXPECT_EQ(bda[0x48], 0xEE);
  EXPECT_EQ(bda[0x67], 0xEE);
  const pc::VideoState& v = machine_->video();
  EXPECT_EQ(v.port_3bf, 0x01);
  EXPECT_EQ(v.port_3b8, 0x0A);
  EXPECT_TRUE(v.hercules_graphics);
  const uint8_t crtc[10] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57, 0x00, 0x03};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(v.crtc[i], crtc[i]) << "register " << i;
  EXPECT_EQ(v.crtc_index, 9);   // register 9 was the last one programmed
  EXPECT_EQ(memory(), before);  // display memory is not cleared here
  EXPECT_EQ(machine_->screen_kind(), pc::ScreenKind::hercules_graphics);
}

TEST_F(RasterTest, GraphicsModeOnEntersTheModeAndClearsToPaper) {
  for (int adapter : {9, 1, 7}) {
    SCOPED_TRACE(adapter);
    use(adapter);
    scramble_memory(11);
    Rect clip = display_state().page_rect;
    graphics_mode_on();
    Bytes after = memory();
    expect_screen(after, after, screen_, [](int, int, bool) { return true; });
    EXPECT_EQ(display_state().page_rect, clip);
    EXPECT_EQ(display_state().draw_mode, 7);
    if (adapter == 7) {
      EXPECT_EQ(machine_->screen_kind(), pc::ScreenKind::hercules_graphics);
    } else {
      EXPECT_EQ(machine_->video().mode, 6);
      EXPECT_EQ(machine_->screen_kind(), pc::ScreenKind::cga_graphics);
    }
  }
}

}  // namespace
