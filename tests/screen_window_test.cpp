// Windows, frames, saved cells and the text-screen video operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/app_state.h"
#include "display_state/display_state.h"
#include "pc/bios.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "raster/raster.h"
#include "screen/text_window.h"
#include "screen/video_bios.h"
#include "shell/display_setup.h"

namespace {

class ScreenWindowTest : public ::testing::Test {
 protected:
  ScreenWindowTest() : machine_(pc::MachineConfig{}), scope_(machine_) {
    display_state_reset();
    display_select(9);
    text_mode_on();
    set_colour_attributes(state_);
    pc::con_window(1, 1, 80, 25);
    pc::con_text_attr(0x07);
  }
  ~ScreenWindowTest() override { display_state_reset(); }

  const uint8_t* cell(int column, int row) const {
    return machine_.display_memory() + machine_.text_base() + 2 * ((row - 1) * 80 + column - 1);
  }
  uint8_t ch(int column, int row) const { return cell(column, row)[0]; }
  uint8_t attr(int column, int row) const { return cell(column, row)[1]; }
  std::string text(int column, int row, int length) const {
    std::string s;
    for (int i = 0; i < length; ++i) s += static_cast<char>(ch(column + i, row));
    return s;
  }
  std::vector<uint8_t> screen() const {
    const uint8_t* p = machine_.display_memory() + machine_.text_base();
    return {p, p + 80 * 25 * 2};
  }
  // Something on every cell, so that restoring is visible.
  void fill_screen() {
    uint8_t* p = machine_.display_memory() + machine_.text_base();
    for (int i = 0; i < 80 * 25; ++i) {
      p[2 * i] = static_cast<uint8_t>('a' + i % 26);
      p[2 * i + 1] = static_cast<uint8_t>(0x10 + i % 7);
    }
  }

  pc::Machine machine_;
  pc::MachineScope scope_;
  app_state state_;
};

Rect make_rect(int left, int top, int right, int bottom) {
  Rect r;
  rect_set(r, left, top, right, bottom);
  return r;
}

TEST_F(ScreenWindowTest, FrameWithTitleAsLongAsTheInterior) {
  const Rect r = make_rect(10, 5, 20, 8);
  window_frame_draw(r, 0x1E, "0123456789");
  EXPECT_EQ(ch(9, 3), 0xC9);
  for (int c = 10; c < 20; ++c) EXPECT_EQ(ch(c, 3), 0xCD) << c;
  EXPECT_EQ(ch(20, 3), 0xBB);
  EXPECT_EQ(ch(9, 4), 0xCC);
  EXPECT_EQ(text(10, 4, 10), "0123456789");
  EXPECT_EQ(ch(20, 4), 0xB9);
  for (int row = 5; row < 8; ++row) {
    EXPECT_EQ(ch(9, row), 0xBA);
    EXPECT_EQ(ch(20, row), 0xBA);
    EXPECT_EQ(ch(10, row), ' ');  // the interior is not touched
  }
  EXPECT_EQ(ch(9, 8), 0xC8);
  EXPECT_EQ(ch(15, 8), 0xCD);
  EXPECT_EQ(ch(20, 8), 0xBC);
  for (int row = 3; row <= 8; ++row) {
    EXPECT_EQ(attr(9, row), 0x1E);
    EXPECT_EQ(attr(20, row), 0x1E);
  }
  EXPECT_EQ(ch(21, 4), ' ');  // no shadow
  EXPECT_EQ(ch(9, 9), ' ');
}

struct TitleCase {
  const char* title;
  int title_column;  // where the title starts; 0 = no title shown
};

class FrameTitleTest : public ScreenWindowTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(FrameTitleTest, TitleLine) {
  const TitleCase& tc = GetParam();
  const Rect r = make_rect(10, 5, 20, 8);  // interior columns 10..19
  window_frame_draw(r, 0x1E, tc.title);
  const int length = static_cast<int>(std::strlen(tc.title));
  EXPECT_EQ(ch(9, 4), 0xCC);
  for (int c = 10; c < 20; ++c) {
    const bool in_title = length > 0 && c >= tc.title_column && c < tc.title_column + length;
    if (in_title) {
      EXPECT_EQ(ch(c, 4), static_cast<uint8_t>(tc.title[c - tc.title_column])) << c;
    } else {
      EXPECT_EQ(ch(c, 4), 0xCD) << c;
    }
  }
  EXPECT_EQ(ch(20, 4), 0xB9);
}

INSTANTIATE_TEST_SUITE_P(Titles, FrameTitleTest,
                         ::testing::Values(TitleCase{"abc", 13},   // spare 7: 3 left, 4 right
                                           TitleCase{"abcd", 13},  // spare 6: 3 and 3
                                           TitleCase{"", 0},       // all double line
                                           TitleCase{"0123456789", 10}));

TEST_F(ScreenWindowTest, TitleWiderThanTheScreenWritesNothingOutsideTheFrameRows) {
  fill_screen();
  const std::vector<uint8_t> before = screen();
  const Rect r = make_rect(2, 5, 6, 8);
  window_frame_draw(r, 0x1E, "a title far too long for it");
  const std::vector<uint8_t> after = screen();
  for (int row = 1; row <= 25; ++row) {
    if (row >= 3 && row <= 8) continue;
    for (int c = 0; c < 160; ++c) {
      ASSERT_EQ(after[(row - 1) * 160 + c], before[(row - 1) * 160 + c]) << row;
    }
  }
  EXPECT_EQ(ch(1, 4), 0xCC);
}

TEST_F(ScreenWindowTest, FrameDrawingKeepsTheCallersConsole) {
  pc::con_window(30, 10, 50, 20);
  pc::con_text_attr(0x4E);
  pc::con_goto(5, 5);
  window_frame_draw(make_rect(10, 5, 20, 8), 0x1E, "x");
  box_frame_draw(make_rect(60, 5, 70, 8), 0x1E);
  const ConsoleState info = pc::con_get_info();
  EXPECT_EQ(info.win_left, 30);
  EXPECT_EQ(info.win_top, 10);
  EXPECT_EQ(info.win_right, 50);
  EXPECT_EQ(info.win_bottom, 20);
  EXPECT_EQ(info.attribute, 0x4E);
  EXPECT_EQ(info.cursor_x, 1);
  EXPECT_EQ(info.cursor_y, 1);
}

TEST_F(ScreenWindowTest, BoxFrameHasNoTitleLine) {
  const Rect r = make_rect(23, 12, 57, 15);
  box_frame_draw(r, 0x70);
  EXPECT_EQ(ch(22, 11), 0xC9);
  EXPECT_EQ(ch(40, 11), 0xCD);
  EXPECT_EQ(ch(57, 11), 0xBB);
  EXPECT_EQ(ch(22, 12), 0xBA);
  EXPECT_EQ(ch(57, 14), 0xBA);
  EXPECT_EQ(ch(22, 15), 0xC8);
  EXPECT_EQ(ch(57, 15), 0xBC);
  EXPECT_EQ(ch(22, 10), ' ');
  EXPECT_EQ(attr(57, 15), 0x70);
}

TEST_F(ScreenWindowTest, OpenClearsTheInteriorAndCoversNothingOutsideTheSavedArea) {
  fill_screen();
  const Rect r = make_rect(10, 5, 20, 8);
  std::unique_ptr<TextWindow> w = window_open(state_, r, " T ");
  ASSERT_TRUE(w);
  for (int row = 5; row < 8; ++row) {
    for (int c = 10; c < 20; ++c) {
      EXPECT_EQ(ch(c, row), ' ');
      EXPECT_EQ(attr(c, row), state_.attr_window);
    }
  }
  EXPECT_NE(ch(9, 3), 0xC9);  // the frame is the caller's to draw
  EXPECT_FALSE(machine_.cursor_visible());
  EXPECT_FALSE(machine_.video().blink);
  const ConsoleState info = pc::con_get_info();
  EXPECT_EQ(info.win_left, 10);
  EXPECT_EQ(info.win_top, 5);
  EXPECT_EQ(info.win_right, 19);
  EXPECT_EQ(info.win_bottom, 7);
  EXPECT_EQ(info.attribute, state_.attr_window);
  EXPECT_EQ(state_.top_window, w.get());
  EXPECT_EQ(state_.window_left, 10);
  EXPECT_EQ(state_.window_top, 5);
  window_close(state_, std::move(w));
}

TEST_F(ScreenWindowTest, ThreeWindowsOpenedAndClosedLeaveEverythingAsBefore) {
  fill_screen();
  pc::con_window(2, 2, 70, 20);
  pc::con_text_attr(0x3C);
  state_.window_left = 7;
  state_.window_top = 9;
  const std::vector<uint8_t> before = screen();

  const Rect r1 = make_rect(3, 3, 43, 14);
  const Rect r2 = make_rect(5, 5, 28, 18);
  const Rect r3 = make_rect(7, 7, 55, 19);
  auto w1 = window_open(state_, r1, " One ");
  window_frame_draw(r1, state_.attr_frame, " One ");
  auto w2 = window_open(state_, r2, " Two ");
  window_frame_draw(r2, state_.attr_frame, " Two ");
  EXPECT_EQ(attr(2, 1), state_.attr_dim);  // the covered frame is dimmed
  EXPECT_EQ(attr(43, 5), state_.attr_dim);
  auto w3 = window_open(state_, r3, " Three ");
  window_frame_draw(r3, state_.attr_frame, " Three ");
  ASSERT_TRUE(w1 && w2 && w3);
  EXPECT_EQ(state_.top_window, w3.get());
  EXPECT_EQ(w3->prev_window, w2.get());
  EXPECT_EQ(attr(4, 3), state_.attr_dim);

  window_close(state_, std::move(w3));
  EXPECT_EQ(attr(4, 3), state_.attr_frame);  // lit again
  EXPECT_EQ(attr(2, 1), state_.attr_dim);
  window_close(state_, std::move(w2));
  EXPECT_EQ(attr(2, 1), state_.attr_frame);
  window_close(state_, std::move(w1));

  EXPECT_EQ(screen(), before);
  const ConsoleState info = pc::con_get_info();
  EXPECT_EQ(info.win_left, 2);
  EXPECT_EQ(info.win_top, 2);
  EXPECT_EQ(info.win_right, 70);
  EXPECT_EQ(info.win_bottom, 20);
  EXPECT_EQ(info.attribute, 0x3C);
  EXPECT_EQ(state_.window_left, 7);
  EXPECT_EQ(state_.window_top, 9);
  EXPECT_EQ(state_.top_window, nullptr);
}

TEST_F(ScreenWindowTest, WindowWhoseAreaIsOffTheScreenIsNotOpened) {
  fill_screen();
  const std::vector<uint8_t> before = screen();
  // A titled window needs two rows above its interior.
  EXPECT_EQ(window_open(state_, make_rect(10, 1, 20, 5), "x"), nullptr);
  EXPECT_EQ(window_open(state_, make_rect(70, 5, 81, 8), "x"), nullptr);
  // A dialog that cannot be opened draws no frame either.
  EXPECT_EQ(dialog_open(state_, make_rect(10, 1, 20, 5), "x", 0x1F), nullptr);
  EXPECT_EQ(state_.top_window, nullptr);
  EXPECT_EQ(screen(), before);
  window_close(state_, nullptr);  // does nothing
}

TEST_F(ScreenWindowTest, DialogIsTheWindowWithItsFrameDrawn) {
  fill_screen();
  const Rect r = make_rect(10, 5, 20, 8);
  auto window = window_open(state_, r, " T ");
  window_frame_draw(r, 0x1F, " T ");
  const std::vector<uint8_t> framed = screen();
  window_close(state_, std::move(window));
  auto dialog = dialog_open(state_, r, " T ", 0x1F);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(screen(), framed);
  window_close(state_, std::move(dialog));
}

TEST_F(ScreenWindowTest, CellsSaveAndRestoreTheWholeSavedArea) {
  fill_screen();
  const std::vector<uint8_t> before = screen();
  const Rect r = make_rect(10, 5, 20, 8);
  CellBlock saved = cells_save(r);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved[0], ch(9, 3));  // saved area starts at column left-1, row top-2
  EXPECT_EQ(saved[1], attr(9, 3));
  pc::con_window(1, 1, 80, 25);
  pc::con_text_attr(0x00);
  pc::con_clear_window();
  cells_restore(r, std::move(saved));
  const std::vector<uint8_t> after = screen();
  for (int row = 3; row <= 8; ++row) {
    for (int c = 9; c <= 20; ++c) {
      const int i = ((row - 1) * 80 + c - 1) * 2;
      EXPECT_EQ(after[i], before[i]);
      EXPECT_EQ(after[i + 1], before[i + 1]);
    }
  }
  EXPECT_EQ(ch(8, 3), ' ');  // nothing outside the area comes back
  EXPECT_EQ(ch(21, 8), ' ');
  cells_restore(r, nullptr);  // a null block does nothing
}

TEST_F(ScreenWindowTest, ConsoleToRectAndRestore) {
  console_to_rect(make_rect(3, 17, 79, 25));
  ConsoleState info = pc::con_get_info();
  EXPECT_EQ(info.win_left, 3);
  EXPECT_EQ(info.win_top, 17);
  EXPECT_EQ(info.win_right, 78);
  EXPECT_EQ(info.win_bottom, 24);
  ConsoleState record = info;
  record.win_left = 5;
  record.win_top = 6;
  record.win_right = 7;
  record.win_bottom = 8;
  record.attribute = 0x5A;
  console_restore(record);
  info = pc::con_get_info();
  EXPECT_EQ(info.win_left, 5);
  EXPECT_EQ(info.win_bottom, 8);
  EXPECT_EQ(info.attribute, 0x5A);
}

TEST_F(ScreenWindowTest, CursorShapes) {
  cursor_block();
  EXPECT_EQ(machine_.video().cursor_start, 0x00);
  EXPECT_EQ(machine_.video().cursor_end, 0x07);
  EXPECT_TRUE(machine_.cursor_visible());
  cursor_hide();
  EXPECT_EQ(machine_.video().cursor_start, 0x1F);
  EXPECT_EQ(machine_.video().cursor_end, 0x00);
  EXPECT_FALSE(machine_.cursor_visible());
}

struct BrightCase {
  int16_t adapter;
  uint16_t port;   // the mode-control port written, 0 for none
  bool bios_call;  // blinking switched off through the video BIOS
};

class BrightBackgroundsTest : public ScreenWindowTest,
                              public ::testing::WithParamInterface<BrightCase> {};

TEST_P(BrightBackgroundsTest, ByAdapter) {
  const BrightCase& bc = GetParam();
  display_state().display_adapter = bc.adapter;
  machine_.video().blink = true;
  machine_.video().port_3d8 = 0;
  machine_.video().port_3b8 = 0;
  machine_.bios_data()[0x65] = 0;
  bright_backgrounds();
  EXPECT_EQ(machine_.video().port_3d8, bc.port == 0x3D8 ? 0x09 : 0x00);
  EXPECT_EQ(machine_.video().port_3b8, bc.port == 0x3B8 ? 0x09 : 0x00);
  EXPECT_EQ(machine_.bios_data()[0x65], bc.port != 0 ? 0x09 : 0x00);
  EXPECT_EQ(machine_.video().blink, bc.port == 0 && !bc.bios_call);
}

INSTANTIATE_TEST_SUITE_P(Adapters, BrightBackgroundsTest,
                         ::testing::Values(BrightCase{1, 0x3D8, false}, BrightCase{8, 0x3D8, false},
                                           BrightCase{7, 0x3B8, false}, BrightCase{2, 0, true},
                                           BrightCase{3, 0, true}, BrightCase{4, 0, true},
                                           BrightCase{5, 0, true}, BrightCase{9, 0, true},
                                           BrightCase{6, 0, false}, BrightCase{-2, 0, false}));

TEST_F(ScreenWindowTest, TextModeOnSetsTheDisplaysTextMode) {
  display_select(7);  // Hercules: text mode 7
  text_mode_on();
  EXPECT_EQ(machine_.video().mode, 7);
  display_select(9);
  display_state().text_mode = 2;
  machine_.video().default_palette_loading = false;
  text_mode_on();
  EXPECT_EQ(machine_.video().mode, 2);
  EXPECT_TRUE(machine_.video().default_palette_loading);  // VGA: enabled before the mode set
  display_select(3);
  machine_.video().default_palette_loading = false;
  text_mode_on();
  EXPECT_FALSE(machine_.video().default_palette_loading);  // EGA: not touched
}

TEST_F(ScreenWindowTest, CellsInvertTwiceLeavesThePageUnchanged) {
  display_select(9);
  graphics_mode_on();
  uint8_t* memory = machine_.display_memory();
  for (int i = 0; i < 0x4000; ++i) memory[0x8000 + i] = static_cast<uint8_t>(i * 37 + 11);
  const std::vector<uint8_t> before(memory + 0x8000, memory + 0xC000);

  Rect cells = make_rect(2, 1, 4, 2);  // page pixels x 8..23, y 0..7
  cells_invert(cells);
  EXPECT_EQ(display_state().draw_mode, 2);
  // Page (8, 0) is screen (16, 8): an even scan line, bank 0, row 4, byte 2.
  const int byte = 0x8000 + 4 * 80 + 2;
  EXPECT_EQ(memory[byte], static_cast<uint8_t>(~before[byte - 0x8000]));
  EXPECT_EQ(memory[byte + 2], before[byte + 2 - 0x8000]);  // page x 24 on is outside
  cells_invert(cells);
  EXPECT_EQ(std::vector<uint8_t>(memory + 0x8000, memory + 0xC000), before);
}

}  // namespace
