#include "display_state/display_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "pc/dos.h"
#include "pc/machine.h"
#include "support/test_support.h"

namespace {

class DisplayStateTest : public ::testing::Test {
 protected:
  void SetUp() override { display_state_reset(); }
  void TearDown() override { display_state_reset(); }
};

TEST_F(DisplayStateTest, AllZeroAfterReset) {
  display_select(7);
  set_draw_mode(7);
  display_state().font = std::make_unique<uint8_t[]>(font_size);
  display_state_reset();
  const DisplayState& ds = display_state();
  EXPECT_EQ(ds.draw_mode, 0);
  EXPECT_EQ(ds.display_layout, 0);
  EXPECT_EQ(ds.font, nullptr);
  EXPECT_EQ(ds.page_rect, Rect{});
  EXPECT_EQ(ds.screen.video_memory, 0u);
  EXPECT_EQ(ds.screen.bytes_per_row, 0);
  EXPECT_EQ(ds.screen.screen_rect, Rect{});
  EXPECT_EQ(ds.display_adapter, 0);
  EXPECT_EQ(ds.text_mode, 0);
  EXPECT_EQ(ds.inverse_byte, 0);
}

struct SelectCase {
  int16_t adapter;
  int16_t layout;
  uint32_t video_memory;
  uint16_t bytes_per_row;
  Rect screen_rect;  // top, left, bottom, right
  int16_t text_mode;
  int page_screen_x, page_screen_y;
};

TEST_F(DisplayStateTest, SelectFillsTheStateForTheAdapter) {
  const SelectCase cases[] = {
      {7, 0, 0x0000, 90, {-80, -48, 268, 672}, 7, 48, 80},
      {9, 4, 0x8000, 80, {-8, -8, 192, 632}, 3, 8, 8},
      {1, 4, 0x8000, 80, {-8, -8, 192, 632}, 3, 8, 8},
      {-2, 4, 0x8000, 80, {-8, -8, 192, 632}, 3, 8, 8},  // what a failed detection gives
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.adapter);
    display_state_reset();
    display_select(c.adapter);
    const DisplayState& ds = display_state();
    EXPECT_EQ(ds.display_layout, c.layout);
    EXPECT_EQ(ds.screen.video_memory, c.video_memory);
    EXPECT_EQ(ds.screen.bytes_per_row, c.bytes_per_row);
    EXPECT_EQ(ds.screen.screen_rect, c.screen_rect);
    EXPECT_EQ(ds.text_mode, c.text_mode);
    EXPECT_EQ(ds.display_adapter, c.adapter);
    EXPECT_EQ(ds.page_rect, (Rect{0, 0, 184, 624}));
    // Page point (0, 0) on the screen.
    EXPECT_EQ(0 - ds.screen.screen_rect.left, c.page_screen_x);
    EXPECT_EQ(0 - ds.screen.screen_rect.top, c.page_screen_y);
  }
}

TEST_F(DisplayStateTest, ScreenDescriptorCopiesAsOneRecord) {
  display_select(7);
  ScreenDescriptor copy = display_state().screen;
  display_select(9);
  EXPECT_EQ(copy.video_memory, 0x0000u);
  EXPECT_EQ(copy.bytes_per_row, 90);
  EXPECT_EQ(copy.screen_rect, (Rect{-80, -48, 268, 672}));
}

TEST_F(DisplayStateTest, DrawModeSetsTheInverseByte) {
  const struct {
    int16_t mode;
    uint8_t inverse;
  } cases[] = {{7, 0xFF}, {1, 0x00}, {3, 0x00}, {2, 0x00}, {4, 0xFF}, {0, 0x00}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    set_draw_mode(c.mode);
    EXPECT_EQ(display_state().draw_mode, c.mode);
    EXPECT_EQ(display_state().inverse_byte, c.inverse);
  }
}

// A machine whose drive C: is a fresh folder; the program's current directory is its root.
class GraphicsStartTest : public DisplayStateTest {
 protected:
  void start(int adapter) {
    scope_.reset();
    machine_.reset();
    pc::MachineConfig config;
    config.adapter = adapter;
    config.fixed_disk = dir_.path();
    machine_ = std::make_unique<pc::Machine>(config);
    scope_ = std::make_unique<pc::MachineScope>(*machine_);
  }
  void TearDown() override {
    scope_.reset();
    machine_.reset();
    DisplayStateTest::TearDown();
  }
  std::vector<uint8_t> write_font(std::size_t size) {
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    std::ofstream out(dir_.path() / "standard.fnt", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    return bytes;
  }

  test_support::TempDir dir_;
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<pc::MachineScope> scope_;
};

TEST_F(GraphicsStartTest, DetectsTheAdapterAndSelectsItsLayout) {
  const struct {
    int adapter;
    int16_t layout;
    int16_t text_mode;
  } cases[] = {{9, 4, 3}, {7, 0, 7}, {1, 4, 3}, {3, 4, 3}, {-2, 4, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.adapter);
    display_state_reset();
    start(c.adapter);
    graphics_start();
    EXPECT_EQ(display_state().display_adapter, c.adapter);
    EXPECT_EQ(display_state().display_layout, c.layout);
    EXPECT_EQ(display_state().text_mode, c.text_mode);
  }
}

TEST_F(GraphicsStartTest, DrawModeOneWithoutRecomputingTheInverseByte) {
  start(9);
  set_draw_mode(7);  // inverse byte 0xFF
  graphics_start();
  EXPECT_EQ(display_state().draw_mode, 1);
  EXPECT_EQ(display_state().inverse_byte, 0xFF);
}

TEST_F(GraphicsStartTest, FontOfExactlyOneKilobyteLoads) {
  start(9);
  std::vector<uint8_t> bytes = write_font(1024);
  graphics_start();
  ASSERT_NE(display_state().font, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(display_state().font.get(), display_state().font.get() + 1024),
            bytes);
}

TEST_F(GraphicsStartTest, LongerFontUsesTheFirstKilobyte) {
  start(9);
  std::vector<uint8_t> bytes = write_font(1500);
  graphics_start();
  ASSERT_NE(display_state().font, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(display_state().font.get(), display_state().font.get() + 1024),
            std::vector<uint8_t>(bytes.begin(), bytes.begin() + 1024));
}

TEST_F(GraphicsStartTest, ShortOrMissingFontLeavesNoFont) {
  start(9);
  graphics_start();
  EXPECT_EQ(display_state().font, nullptr);
  write_font(1023);
  graphics_start();
  EXPECT_EQ(display_state().font, nullptr);
  write_font(0);
  graphics_start();
  EXPECT_EQ(display_state().font, nullptr);
}

TEST_F(GraphicsStartTest, FontIsReadFromTheCurrentDirectory) {
  start(9);
  std::filesystem::create_directory(dir_.path() / "LESSON");
  write_font(1024);
  ASSERT_TRUE(pc::dos_change_dir("\\LESSON"));
  graphics_start();
  EXPECT_EQ(display_state().font, nullptr);
  ASSERT_TRUE(pc::dos_change_dir("\\"));
  graphics_start();
  EXPECT_NE(display_state().font, nullptr);
}

}  // namespace
