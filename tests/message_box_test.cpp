// Message boxes in text mode and over a graphics page.
#include "screen/message_box.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/app_state.h"
#include "common/keys.h"
#include "display_state/display_state.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "raster/raster.h"
#include "screen/video_bios.h"
#include "shell/display_setup.h"
#include "support/step_host.h"

namespace {

using test_support::StepHost;

Rect make_rect(int left, int top, int right, int bottom) {
  Rect r;
  rect_set(r, left, top, right, bottom);
  return r;
}

class MessageBoxTest : public ::testing::Test {
 protected:
  MessageBoxTest() : machine_(pc::MachineConfig{}), scope_(machine_) {
    machine_.set_host(&host_);
    display_state_reset();
    display_select(9);
    text_mode_on();
    set_colour_attributes(state_);
    uint8_t* p = machine_.display_memory() + machine_.text_base();
    for (int i = 0; i < 80 * 25; ++i) {
      p[2 * i] = static_cast<uint8_t>('A' + i % 26);
      p[2 * i + 1] = static_cast<uint8_t>(0x17 + i % 5);
    }
  }
  ~MessageBoxTest() override { display_state_reset(); }

  std::vector<uint8_t> text_screen() const {
    const uint8_t* p = machine_.display_memory() + machine_.text_base();
    return {p, p + 4000};
  }
  static uint8_t ch(const std::vector<uint8_t>& shot, int column, int row) {
    return shot[2 * ((row - 1) * 80 + column - 1)];
  }
  static uint8_t attr(const std::vector<uint8_t>& shot, int column, int row) {
    return shot[2 * ((row - 1) * 80 + column - 1) + 1];
  }
  // The screen as it is while the box waits for its key, then the key that closes it.
  void shot_then_key(std::vector<uint8_t>& shot, uint8_t character, uint8_t scan = 0) {
    host_.steps.push_back([this, &shot, character, scan](pc::Machine& m) {
      shot = text_screen();
      m.type_key(character, scan);
    });
  }

  StepHost host_;
  pc::Machine machine_;
  pc::MachineScope scope_;
  app_state state_;
};

TEST_F(MessageBoxTest, ThreeLinesFillThreeInteriorRowsWithoutScrolling) {
  const std::vector<uint8_t> before = text_screen();
  std::vector<uint8_t> shown;
  shot_then_key(shown, 'x');
  message_box(state_, make_rect(23, 12, 57, 15), "  first\n  second\n  third");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(ch(shown, 22, 11), 0xC9);  // the frame without title line
  EXPECT_EQ(ch(shown, 57, 11), 0xBB);
  EXPECT_EQ(ch(shown, 22, 15), 0xC8);
  EXPECT_EQ(ch(shown, 57, 15), 0xBC);
  EXPECT_EQ(attr(shown, 22, 11), state_.attr_window);
  EXPECT_EQ(ch(shown, 25, 12), 'f');
  EXPECT_EQ(ch(shown, 25, 13), 's');
  EXPECT_EQ(ch(shown, 25, 14), 't');
  EXPECT_EQ(ch(shown, 23, 12), ' ');
  EXPECT_EQ(attr(shown, 56, 14), state_.attr_window);
  EXPECT_EQ(ch(shown, 22, 10), ch(before, 22, 10));  // the row above the frame is kept
  EXPECT_EQ(text_screen(), before);
}

TEST_F(MessageBoxTest, TextBoxKeepsEmptyLines) {
  std::vector<uint8_t> shown;
  shot_then_key(shown, 'x');
  message_box(state_, make_rect(23, 12, 57, 16), "one\n\nthree");
  EXPECT_EQ(ch(shown, 23, 12), 'o');
  EXPECT_EQ(ch(shown, 23, 13), ' ');
  EXPECT_EQ(ch(shown, 23, 14), 't');
}

TEST_F(MessageBoxTest, CursorConsoleWindowAndAttributeComeBack) {
  pc::con_window(5, 4, 60, 22);
  pc::con_text_attr(0x4E);
  pc::con_goto(7, 3);
  std::vector<uint8_t> shown;
  shot_then_key(shown, 'x');
  message_box(state_, make_rect(23, 12, 57, 15), "text");
  const ConsoleState info = pc::con_get_info();
  EXPECT_EQ(info.win_left, 5);
  EXPECT_EQ(info.win_top, 4);
  EXPECT_EQ(info.win_right, 60);
  EXPECT_EQ(info.win_bottom, 22);
  EXPECT_EQ(info.attribute, 0x4E);
  EXPECT_EQ(info.cursor_x, 7);
  EXPECT_EQ(info.cursor_y, 3);
  EXPECT_EQ(machine_.cursor_column(), 5 + 7 - 2);
  EXPECT_EQ(machine_.cursor_row(), 4 + 3 - 2);
}

TEST_F(MessageBoxTest, ExtendedKeyIsReadWhole) {
  std::vector<uint8_t> shown;
  shot_then_key(shown, 0, key::f1);
  message_box(state_, make_rect(23, 12, 57, 15), "text");
  EXPECT_TRUE(machine_.keyboard_empty());
}

TEST_F(MessageBoxTest, WithoutTextNothingIsShownButTheKeyIsAwaited) {
  const std::vector<uint8_t> before = text_screen();
  std::vector<uint8_t> shown;
  shot_then_key(shown, 'x');
  message_box(state_, make_rect(23, 12, 57, 15), nullptr);
  EXPECT_EQ(shown, before);
  EXPECT_TRUE(host_.steps.empty());
  EXPECT_TRUE(machine_.keyboard_empty());
}

// A page with a pattern on it in the CGA layout, and a font whose glyphs are all ink.
class GraphicsBoxTest : public MessageBoxTest {
 protected:
  GraphicsBoxTest() {
    display_select(9);
    graphics_mode_on();
    display_state().font = std::make_unique<uint8_t[]>(font_size);  // every glyph solid ink
    uint8_t* memory = machine_.display_memory();
    for (int i = 0; i < 0x4000; ++i) memory[0x8000 + i] = static_cast<uint8_t>(i * 61 + 5);
    state_.in_graphics = 1;
  }
  std::vector<uint8_t> page() const {
    const uint8_t* memory = machine_.display_memory();
    return {memory + 0x8000, memory + 0xC000};
  }
  // Paper (true) or ink at page pixel (x, y).
  bool paper(int x, int y) const {
    const int sx = x + 8;
    const int sy = y + 8;
    const uint8_t byte =
        machine_.display_memory()[0x8000 + (sy & 1) * 0x2000 + (sy >> 1) * 80 + sx / 8];
    return (byte >> (7 - sx % 8)) & 1;
  }
};

TEST_F(GraphicsBoxTest, FiveFillsAndTextLinesWithoutEmptyOnes) {
  const std::vector<uint8_t> before = page();
  const Rect box = make_rect(23, 12, 57, 15);
  const Rect r = graphics_box_rect(box);
  EXPECT_EQ(r.top, 80);
  EXPECT_EQ(r.left, 168);
  EXPECT_EQ(r.bottom, 120);
  EXPECT_EQ(r.right, 456);
  ImageBlock saved = graphics_box_show(box, "ab\n\n\ncd");
  ASSERT_TRUE(saved);
  EXPECT_EQ(display_state().draw_mode, 1);

  // Across the left edge in a row clear of the text: white, outer line, two white, inner line.
  const int y = r.top + 30;
  const bool expected_left[] = {true, true, false, true, true, false, true, true};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(paper(r.left + i, y), expected_left[i]) << i;
  // Down the top edge: white, white, outer line, one white, inner line, white.
  const int x = r.left + 100;
  const bool expected_top[] = {true, true, false, true, false, true};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(paper(x, r.top + i), expected_top[i]) << i;
  // The right and bottom edges mirror them (right and bottom are exclusive).
  EXPECT_FALSE(paper(r.right - 3, y));
  EXPECT_FALSE(paper(r.right - 6, y));
  EXPECT_TRUE(paper(r.right - 4, y));
  EXPECT_FALSE(paper(x, r.bottom - 3));
  EXPECT_FALSE(paper(x, r.bottom - 5));

  // "ab" on the first text row, "cd" straight below it: the empty lines are dropped.
  for (int dx = 0; dx < 16; ++dx) {
    EXPECT_FALSE(paper(r.left + 8 + dx, r.top + 8)) << dx;
    EXPECT_FALSE(paper(r.left + 8 + dx, r.top + 16 + 7)) << dx;
    EXPECT_TRUE(paper(r.left + 8 + dx, r.top + 24)) << dx;
  }
  EXPECT_TRUE(paper(r.left + 24, r.top + 8));  // two characters only

  graphics_box_hide(box, std::move(saved));
  EXPECT_EQ(display_state().draw_mode, 7);
  EXPECT_EQ(page(), before);
}

TEST_F(GraphicsBoxTest, BoxOnAHerculesPageComesBackBitForBit) {
  display_select(7);
  graphics_mode_on();
  uint8_t* memory = machine_.display_memory();
  for (int i = 0; i < 0x8000; ++i) memory[i] = static_cast<uint8_t>(i * 29 + 3);
  const std::vector<uint8_t> before(memory, memory + 0x8000);
  const Rect box = make_rect(20, 10, 60, 14);
  ImageBlock saved = graphics_box_show(box, "Please insert the Lesson Disk");
  EXPECT_NE(std::vector<uint8_t>(memory, memory + 0x8000), before);
  graphics_box_hide(box, std::move(saved));
  EXPECT_EQ(std::vector<uint8_t>(memory, memory + 0x8000), before);
}

TEST_F(GraphicsBoxTest, MessageBoxOverThePageWaitsAndRestores) {
  const std::vector<uint8_t> before = page();
  std::vector<uint8_t> shown;
  host_.steps.push_back([this, &shown](pc::Machine& m) {
    shown = page();
    m.type_extended(key::f1);
  });
  message_box(state_, make_rect(23, 12, 57, 15), "  No lessons relate to it.");
  EXPECT_NE(shown, before);
  EXPECT_EQ(page(), before);
  EXPECT_TRUE(machine_.keyboard_empty());
  EXPECT_EQ(machine_.video().mode, 6);  // still the graphics page
}

TEST_F(GraphicsBoxTest, WithoutTextNothingIsDrawn) {
  const std::vector<uint8_t> before = page();
  EXPECT_EQ(graphics_box_show(make_rect(23, 12, 57, 15), nullptr), nullptr);
  EXPECT_EQ(page(), before);
  graphics_box_hide(make_rect(23, 12, 57, 15), nullptr);
  EXPECT_EQ(page(), before);
}

}  // namespace
