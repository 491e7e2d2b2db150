#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios.h"
#include "pc/console.h"
#include "pc/machine.h"

namespace {

class PcConsole : public ::testing::Test {
 protected:
  pc::Machine m{{}};
  pc::MachineScope scope{m};

  // Screen coordinates, 1-based.
  char ch(int x, int y) {
    return char(m.display_memory()[m.text_base() + 2 * ((y - 1) * 80 + x - 1)]);
  }
  uint8_t attr(int x, int y) {
    return m.display_memory()[m.text_base() + 2 * ((y - 1) * 80 + x - 1) + 1];
  }
  std::string row(int y, int from, int to) {
    std::string s;
    for (int x = from; x <= to; ++x) s += ch(x, y);
    return s;
  }
};

TEST_F(PcConsole, OutputIsWindowRelative) {
  pc::con_window(10, 5, 20, 8);
  pc::con_text_attr(0x1E);
  pc::con_put_string("AB");
  EXPECT_EQ(ch(10, 5), 'A');
  EXPECT_EQ(ch(11, 5), 'B');
  EXPECT_EQ(attr(10, 5), 0x1E);
  EXPECT_EQ(pc::con_where_x(), 3);
  EXPECT_EQ(pc::con_where_y(), 1);
  EXPECT_EQ(m.cursor_column(), 11);  // the hardware cursor follows, 0-based screen place
  EXPECT_EQ(m.cursor_row(), 4);
  pc::con_goto(2, 3);
  pc::con_printf("%d-%s", 42, "x");
  EXPECT_EQ(row(7, 11, 14), "42-x");
  pc::con_goto(12, 1);  // outside the window: ignored
  EXPECT_EQ(pc::con_where_x(), 6);
  EXPECT_EQ(pc::con_where_y(), 3);
}

TEST_F(PcConsole, ControlCharacters) {
  pc::con_window(5, 2, 15, 4);
  pc::con_put_string("abc\rX\bY\a\nZ");
  EXPECT_EQ(row(2, 5, 7), "Ybc");
  EXPECT_EQ(ch(5, 3), 'Z');
  EXPECT_EQ(pc::con_where_x(), 2);
  EXPECT_EQ(pc::con_where_y(), 2);
  pc::con_goto(1, 1);
  pc::con_put_char('\b');  // nothing before column 1
  EXPECT_EQ(pc::con_where_x(), 1);
}

TEST_F(PcConsole, WrapsAndScrollsInsideTheWindow) {
  pc::con_window(3, 2, 6, 3);  // 4 x 2
  pc::con_text_attr(0x70);
  pc::con_put_string("abcdefgh");   // fills both lines; the last character wraps the cursor
  EXPECT_EQ(row(2, 3, 6), "efgh");  // scrolled up once
  EXPECT_EQ(row(3, 3, 6), "    ");
  EXPECT_EQ(attr(3, 3), 0x70);  // the new row is blank in the current attribute
  EXPECT_EQ(pc::con_where_x(), 1);
  EXPECT_EQ(pc::con_where_y(), 2);
  pc::con_put_string("ij\nk");
  EXPECT_EQ(row(2, 3, 6), "ij  ");
  EXPECT_EQ(row(3, 3, 6), "k   ");
  EXPECT_EQ(ch(2, 2), ' ');  // nothing outside the window moved
  EXPECT_EQ(ch(7, 2), ' ');
  EXPECT_EQ(ch(3, 1), ' ');
  EXPECT_EQ(ch(3, 4), ' ');
}

TEST_F(PcConsole, ClearWindowAndLineEnd) {
  pc::con_put_string("0123456789");
  pc::con_window(1, 1, 8, 2);
  pc::con_goto(4, 1);
  pc::con_text_attr(0x4F);
  pc::con_clear_to_line_end();
  EXPECT_EQ(row(1, 1, 10), "012     89");
  EXPECT_EQ(attr(4, 1), 0x4F);
  EXPECT_EQ(attr(3, 1), 0x07);
  EXPECT_EQ(pc::con_where_x(), 4);
  pc::con_clear_window();
  EXPECT_EQ(row(1, 1, 10), "        89");
  EXPECT_EQ(attr(8, 2), 0x4F);
  EXPECT_EQ(pc::con_where_x(), 1);
}

TEST_F(PcConsole, GetAndPutTextRoundTrip) {
  pc::con_put_string("hello");
  std::vector<uint8_t> cells(2 * 3 * 2);
  ASSERT_TRUE(pc::con_get_text(2, 1, 4, 2, cells.data()));
  EXPECT_EQ(cells[0], 'e');
  EXPECT_EQ(cells[1], 0x07);
  EXPECT_EQ(cells[4], 'l');
  EXPECT_EQ(cells[6], ' ');  // second row
  ASSERT_TRUE(pc::con_put_text(70, 24, 72, 25, cells.data()));
  EXPECT_EQ(row(24, 70, 72), "ell");

  const struct {
    int left, top, right, bottom;
  } off_screen[] = {{0, 1, 2, 2},   {1, 0, 2, 2}, {79, 1, 81, 2},
                    {1, 24, 2, 26}, {5, 1, 4, 2}, {1, 5, 2, 4}};
  for (const auto& r : off_screen) {
    EXPECT_FALSE(pc::con_get_text(r.left, r.top, r.right, r.bottom, cells.data()));
    EXPECT_FALSE(pc::con_put_text(r.left, r.top, r.right, r.bottom, cells.data()));
  }
}

TEST_F(PcConsole, InfoAndWindowChecks) {
  pc::con_window(2, 3, 40, 20);
  pc::con_text_attr(0x1F);
  pc::con_goto(5, 6);
  pc::con_window(0, 1, 10, 10);   // does not fit: ignored
  pc::con_window(10, 10, 5, 12);  // inverted: ignored
  ConsoleState s = pc::con_get_info();
  EXPECT_EQ(s.win_left, 2);
  EXPECT_EQ(s.win_top, 3);
  EXPECT_EQ(s.win_right, 40);
  EXPECT_EQ(s.win_bottom, 20);
  EXPECT_EQ(s.attribute, 0x1F);
  EXPECT_EQ(s.normal_attribute, 0x07);
  EXPECT_EQ(s.video_mode, 3);
  EXPECT_EQ(s.screen_height, 25);
  EXPECT_EQ(s.screen_width, 80);
  EXPECT_EQ(s.cursor_x, 5);
  EXPECT_EQ(s.cursor_y, 6);

  pc::con_text_mode(7);
  s = pc::con_get_info();
  EXPECT_EQ(s.video_mode, 7);
  EXPECT_EQ(s.win_left, 1);
  EXPECT_EQ(s.win_bottom, 25);
  EXPECT_EQ(s.attribute, 0x07);
  pc::con_put_char('M');
  EXPECT_EQ(m.display_memory()[0], 'M');  // mode 7 cells at B000:0
}

}  // namespace
