#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "display_state/display_state.h"
#include "host/cells/screen_cells.h"
#include "pc/bios.h"
#include "pc/console.h"
#include "raster/raster.h"
#include "support/test_support.h"

namespace {

const std::filesystem::path built_font = std::filesystem::path(FM_BINARY_DIR) / "home/standard.fnt";

// A machine whose home holds the built font, on a graphics page of `adapter` with the font
// loaded as the program loads it; page coordinates as the program draws in them.
class CellsTest : public ::testing::Test {
 protected:
  void start(int adapter, bool on_diskette = false) {
    std::filesystem::copy_file(built_font, home_.path() / "STANDARD.FNT");
    pc::MachineConfig config;
    config.adapter = adapter;
    if (on_diskette) {
      config.floppy_a.diskettes = {home_.path()};
    } else {
      config.fixed_disk = home_.path();
    }
    machine_ = std::make_unique<pc::Machine>(config);
    scope_ = std::make_unique<pc::MachineScope>(*machine_);
    display_select(static_cast<int16_t>(adapter));
    display_state().font = font_load("standard.fnt");
    set_draw_mode(1);
    font_ = cells::load_home_font(*machine_);
  }
  // The graphics page of the adapter, cleared to paper, and text drawn ink on paper.
  void page() {
    graphics_mode_on();
    set_draw_mode(1);
  }
  void TearDown() override {
    scope_.reset();
    display_state_reset();
  }
  void text(const std::string& s, int x, int y) {
    text_draw(s.c_str(), static_cast<int>(s.size()), static_cast<int16_t>(x),
              static_cast<int16_t>(y));
  }
  // An ink bar and paper-on-ink text in it, as emphasis is drawn.
  void emphasis(const std::string& s, int x, int y) {
    set_draw_mode(1);
    Rect bar;
    rect_set(bar, x, y, x + 8 * static_cast<int>(s.size()), y + 8);
    rect_fill(bar);
    set_draw_mode(7);
    text(s, x, y);
    set_draw_mode(1);
  }
  cells::CellScreen read() { return cells::read_cells(*machine_, font_ ? &*font_ : nullptr); }

  test_support::TempDir home_;
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<pc::MachineScope> scope_;
  std::optional<cells::GlyphFont> font_;
};

TEST_F(CellsTest, TextScreenIsItsCellsAndCursor) {
  start(9);
  pc::con_text_mode(3);
  pc::con_text_attr(0x1E);
  pc::con_goto(3, 2);
  pc::con_put_string("\xC9\xCD Menu");
  cells::CellScreen s = read();
  ASSERT_EQ(s.kind, pc::ScreenKind::text);
  ASSERT_EQ(s.columns, 80);
  ASSERT_EQ(s.rows, 25);
  EXPECT_EQ(s.row_text(1).substr(0, 14), "  ╔═ Menu ");
  EXPECT_EQ(s.at(2, 1).attribute, 0x1E);
  EXPECT_EQ(s.at(2, 1).code, 0xC9);
  EXPECT_FALSE(s.at(2, 1).picture);
  EXPECT_TRUE(s.cursor_visible);
  EXPECT_EQ(s.cursor_column, 9);
  EXPECT_EQ(s.cursor_row, 1);
  pc::video_set_cursor_shape(0x20, 0);
  EXPECT_FALSE(read().cursor_visible);
}

TEST_F(CellsTest, PageTextOnTheCellsIsReadWithEmphasisInverse) {
  start(9);
  ASSERT_TRUE(font_);
  page();
  text("A slice starts", 0, 8);  // page (0, 8) is the screen's cell (1, 2)
  emphasis("out-to-in", 16 * 8, 8);
  cells::CellScreen s = read();
  ASSERT_EQ(s.kind, pc::ScreenKind::cga_graphics);
  ASSERT_EQ(s.columns, 80);
  ASSERT_EQ(s.rows, 25);
  EXPECT_EQ(s.row_text(2).substr(0, 26), " A slice starts  out-to-in");
  for (int c = 0; c < 80; ++c) {
    EXPECT_FALSE(s.at(c, 2).picture) << c;
    EXPECT_EQ(s.at(c, 2).inverse, c >= 17 && c < 26) << c;
  }
  EXPECT_EQ(s.paper, render::pc_palette()[static_cast<std::size_t>(machine_->cga_paper_colour())]);
  // The characters found are not part of the pictures.
  for (int y = 16; y < 24; ++y)
    for (int x = 0; x < 640; ++x) EXPECT_FALSE(s.ink_at(x, y)) << x << "," << y;
}

TEST_F(CellsTest, PicturesAreCellsOfTheirOwnWithTheirInk) {
  start(9);
  page();
  text("Ball flight", 40 * 8, 100);  // 100 is not on a cell row: a picture
  text("Club", 0, 0);
  // A diagonal line of ink from (200, 40) on the screen.
  for (int i = 0; i < 40; ++i) {
    const uint32_t y = static_cast<uint32_t>(40 + i), x = static_cast<uint32_t>(200 + i);
    uint8_t& byte =
        pc::display_memory()[pc::segment_b800 + 0x2000 * (y % 2) + 80 * (y / 2) + x / 8];
    byte = static_cast<uint8_t>(byte & ~(0x80 >> (x % 8)));
  }
  cells::CellScreen s = read();
  EXPECT_EQ(s.row_text(1).substr(0, 6), " Club ");
  EXPECT_TRUE(s.at(25, 5).picture);
  EXPECT_TRUE(s.at(29, 9).picture);
  EXPECT_FALSE(s.at(30, 5).picture) << "a blank cell beside a picture is a space";
  EXPECT_EQ(s.at(30, 5).code, ' ');
  EXPECT_TRUE(s.ink_at(210, 50));
  EXPECT_FALSE(s.ink_at(211, 50));
  // Text between the cell rows is a picture, with its ink kept.
  bool any_text_cell = false;
  for (int c = 40; c < 52; ++c)
    any_text_cell |= !s.at(c + 1, 13).picture && s.at(c + 1, 13).code != ' ';
  EXPECT_FALSE(any_text_cell);
  EXPECT_TRUE(s.at(42, 13).picture);
}

TEST_F(CellsTest, TextOffTheCellsIsReadWhereAtLeastTwoGlyphsStand) {
  start(9);
  page();
  // A key legend: key names paper on ink, labels ink on paper, at any pixel across.
  emphasis("F1", 8, 176);
  text("9 Flights", 29, 176);
  emphasis("F2", 109, 176);
  text("Face Open", 130, 176);
  text("x", 403, 160);  // one glyph off the cells, alone: a picture
  cells::CellScreen s = read();
  const std::string legend = s.row_text(23);
  EXPECT_EQ(legend.substr(0, 36), "  F1 9 Flights F2 Face Open         ") << legend;
  EXPECT_TRUE(s.at(2, 23).inverse);
  EXPECT_TRUE(s.at(3, 23).inverse);
  EXPECT_FALSE(s.at(5, 23).inverse);
  EXPECT_EQ(s.at(5, 23).code, '9');
  EXPECT_TRUE(s.at(50, 21).picture || s.at(51, 21).picture);
  EXPECT_EQ(s.row_text(21).find('x'), std::string::npos);
}

TEST_F(CellsTest, HerculesPageHasItsOwnGrid) {
  start(7);
  page();
  ASSERT_EQ(machine_->screen_kind(), pc::ScreenKind::hercules_graphics);
  text("LESSON 1", 0, 0);  // page (0, 0) is the screen's pixel (48, 80): cell (6, 10)
  cells::CellScreen s = read();
  EXPECT_EQ(s.columns, 90);
  EXPECT_EQ(s.rows, 44);
  EXPECT_EQ(s.row_text(10).substr(6, 8), "LESSON 1");
  EXPECT_EQ(s.paper, render::hercules_lit);
}

TEST_F(CellsTest, FontComesFromTheHomeDiskette) {
  start(9, true);
  ASSERT_TRUE(font_);
  page();
  text("Disk", 0, 0);
  EXPECT_EQ(read().row_text(1).substr(1, 4), "Disk");
  std::filesystem::remove(home_.path() / "STANDARD.FNT");
  EXPECT_FALSE(cells::load_home_font(*machine_));
}

TEST_F(CellsTest, WithoutAFontInkIsPicture) {
  start(9);
  page();
  text("Club", 0, 0);
  font_.reset();
  cells::CellScreen s = read();
  EXPECT_TRUE(s.at(1, 1).picture);
  EXPECT_FALSE(s.at(10, 10).picture);
  EXPECT_TRUE(s.ink_at(8 + 2, 8 + 2) || s.ink_at(8 + 3, 8 + 3) || s.ink_at(8 + 1, 8 + 1));
}

TEST(GlyphFont, SharedGlyphsShowAsThePrintableCode) {
  uint8_t planes[1024];
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 128; ++c)
      planes[r * 128 + c] = static_cast<uint8_t>(c == 'A' || c == 1 ? 0x81 : 0xFF);
  cells::GlyphFont font{std::span<const uint8_t, 1024>(planes)};
  auto a = font.find(font.block('A'));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->code, 'A');
  EXPECT_FALSE(a->inverse);
  auto blank = font.find(cells::paper_block);
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->code, ' ');
  auto bar = font.find(cells::ink_block);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->code, ' ');
  EXPECT_TRUE(bar->inverse);
  EXPECT_FALSE(font.find(0x1234));
}

}  // namespace
