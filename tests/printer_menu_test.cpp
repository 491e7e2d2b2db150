// The printer selection menu: two columns, the row of a choice, clamping, ESC, F2 and F10.
#include "shell/printer_menu.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/app_state.h"
#include "common/keys.h"
#include "display_state/display_state.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "screen/hotkey_screens.h"
#include "screen/text_window.h"
#include "shell/display_setup.h"
#include "shell/title_screen.h"
#include "support/text_screen_test.h"

namespace {

TEST(PrinterMenuRow, RowOfAChoice) {
  const int16_t cases[][2] = {{0, 0},  {8, 8},    {9, 11},  {17, 19},
                              {-1, 0}, {-300, 0}, {18, 21}, {400, 21}};
  for (const auto& c : cases) EXPECT_EQ(printer_menu_row(c[0]), c[1]) << c[0];
}

TEST(PrinterMenuRow, PrinterNames) {
  EXPECT_EQ(printer_names.size(), 18u);
  EXPECT_STREQ(printer_names[0], "Antex");
  EXPECT_STREQ(printer_names[6], "Epson");
  EXPECT_STREQ(printer_names[8], "HP Laser Jet");
  EXPECT_STREQ(printer_names[9], "IBM");
  EXPECT_STREQ(printer_names[17], "Toshiba");
}

// The title screen with a main-menu window on it, as the printer menu is opened from it.
class PrinterMenuTest : public test_support::TextScreenTest {
 protected:
  PrinterMenuTest() {
    shell_screens_register();  // as the program's start does: F2 and F10 reach their screens
    display_state_reset();
    display_select(9);
    set_colour_attributes(state_);
    show_title_screen(state_);
    Rect rect;
    rect_set(rect, 3, 3, 43, 14);
    main_ = window_open(state_, rect, " Main Menu ");
    window_frame_draw(rect, state_.attr_frame, " Main Menu ");
  }
  ~PrinterMenuTest() override {
    window_close(state_, std::move(main_));
    display_state_reset();
    hotkey_screens() = HotkeyScreens{};
  }

  std::unique_ptr<TextWindow> main_;
};

// Left 5, top 5, right 53, bottom 17; the rows from screen column 6, row 6; the second column
// 23 columns on.
TEST_F(PrinterMenuTest, TwoColumnsWithTheChoiceHighlighted) {
  state_.printer_choice = 9;
  Shot shown;
  then(&shown, {key::escape});
  printer_menu(state_);
  EXPECT_EQ(ch(shown, 4, 3), 0xC9);
  EXPECT_EQ(ch(shown, 53, 17), 0xBC);
  EXPECT_EQ(text(shown, 17, 4, 24), " Printer Selection Menu ");  // (53 + 5 - 24) div 2
  EXPECT_EQ(text(shown, 6, 6, 23), " Antex                 ");
  EXPECT_EQ(attr(shown, 6, 6), state_.attr_item);
  EXPECT_EQ(text(shown, 6, 14, 23), " HP Laser Jet          ");
  EXPECT_EQ(ch(shown, 6, 15), 0xC4);  // separator
  EXPECT_EQ(ch(shown, 28, 15), 0xC4);
  EXPECT_EQ(attr(shown, 6, 15), state_.attr_dim);
  EXPECT_EQ(ch(shown, 6, 16), ' ');  // blank row
  EXPECT_EQ(attr(shown, 6, 16), state_.attr_window);
  EXPECT_EQ(text(shown, 29, 6, 23), " IBM                   ");
  EXPECT_EQ(attr(shown, 29, 6), state_.attr_highlight);
  EXPECT_EQ(text(shown, 29, 14, 23), " Toshiba               ");
  EXPECT_EQ(ch(shown, 29, 15), 0xC4);
  EXPECT_EQ(text(shown, 29, 16, 23), " Return to Main Menu   ");
  EXPECT_EQ(text(shown, 6, 7, 23), " Brother International ");
  EXPECT_EQ(text(shown, 29, 11, 23), " Smith-Corona          ");
  EXPECT_EQ(state_.printer_choice, 9);
}

TEST_F(PrinterMenuTest, ChoosingToshibaStores17) {
  then(nullptr, {-key::left, -key::down, -key::down, -key::down, -key::down, -key::down, -key::down,
                 -key::down, -key::down, key::enter});
  printer_menu(state_);
  EXPECT_EQ(state_.printer_choice, 17);
}

TEST_F(PrinterMenuTest, ChoosingInTheFirstColumn) {
  state_.printer_choice = 12;
  then(nullptr, {-key::right, key::enter});  // 14 "Panasonic": no block right, back to 3
  printer_menu(state_);
  EXPECT_EQ(state_.printer_choice, 3);
}

struct ClampCase {
  int16_t choice;
  int column;
  int row;
};

class PrinterClampTest : public PrinterMenuTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(PrinterClampTest, OutOfRangeChoicesOpenOnTheEndRows) {
  state_.printer_choice = GetParam().choice;
  Shot shown;
  then(&shown, {key::enter});
  printer_menu(state_);
  EXPECT_EQ(attr(shown, GetParam().column, GetParam().row), state_.attr_highlight);
  // RETURN on "Antex" stores 0; on "Return to Main Menu" the value stays.
  EXPECT_EQ(state_.printer_choice, GetParam().choice < 0 ? 0 : GetParam().choice);
}

INSTANTIATE_TEST_SUITE_P(Choices, PrinterClampTest,
                         ::testing::Values(ClampCase{-1, 6, 6}, ClampCase{-200, 6, 6},
                                           ClampCase{18, 29, 16}, ClampCase{99, 29, 16}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(PrinterMenuTest, EscapeReturnRowAndF10ChangeNothing) {
  state_.printer_choice = 6;
  const Shot before = screen();
  then(nullptr, {-key::down, -key::f10});  // F10 does nothing here
  then(nullptr, {key::escape});
  printer_menu(state_);
  EXPECT_TRUE(host_.steps.empty());
  EXPECT_EQ(state_.printer_choice, 6);
  EXPECT_EQ(screen(), before);
  // From "Epson" (row 6): Left to row 17, then down over the separator to row 21.
  then(nullptr, {-key::left, -key::down, -key::down, -key::down, key::enter});
  printer_menu(state_);
  EXPECT_TRUE(host_.steps.empty());
  EXPECT_EQ(state_.printer_choice, 6);
  EXPECT_EQ(screen(), before);
}

TEST_F(PrinterMenuTest, CreditsCloseBackToTheMenuWithNothingChanged) {
  state_.printer_choice = 2;
  Shot menu;
  Shot credits;
  Shot after;
  then(&menu, {-key::f2});
  then(&credits, {'x'});
  then(&after, {key::escape});
  printer_menu(state_);
  EXPECT_EQ(text(credits, 30, 8, 20), " Fore Mentor V1.2.1 ");
  EXPECT_EQ(attr(credits, 4, 3), state_.attr_dim);  // the printer menu's frame, covered
  EXPECT_EQ(after, menu);
  EXPECT_EQ(state_.printer_choice, 2);
}

}  // namespace
