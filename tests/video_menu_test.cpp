// The video selection menu: a new adapter at once, "Auto Detect", ESC, F10 above it.
#include "shell/video_menu.h"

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

// The title screen with a main-menu window on it, as the video menu is opened from it.
class VideoMenuTest : public test_support::TextScreenTest {
 protected:
  VideoMenuTest() {
    shell_screens_register();  // as the program's start does: F2 and F10 reach their screens
    display_state_reset();
    display_select(9);
    set_colour_attributes(state_);
    show_title_screen(state_);
    rect_set(main_rect_, 3, 3, 43, 14);
    main_ = window_open(state_, main_rect_, " Main Menu ");
    window_frame_draw(main_rect_, state_.attr_frame, " Main Menu ");
    pc::con_goto(3, 4);
    pc::con_put_string("marker");  // screen column 5, row 6: under the video menu
  }
  ~VideoMenuTest() override {
    window_close(state_, std::move(main_));
    display_state_reset();
    hotkey_screens() = HotkeyScreens{};
  }

  static std::vector<int> downs(int n, int last) {
    std::vector<int> keys(static_cast<std::size_t>(n), -key::down);
    keys.push_back(last);
    return keys;
  }

  Rect main_rect_;
  std::unique_ptr<TextWindow> main_;
};

TEST_F(VideoMenuTest, MenuRowsAndPlace) {
  Shot shown;
  then(&shown, {key::escape});
  video_menu(state_);
  // Left 5, top 5, right 28, bottom 18: frame from column 4, row 3.
  EXPECT_EQ(ch(shown, 4, 3), 0xC9);
  EXPECT_EQ(ch(shown, 28, 18), 0xBC);
  EXPECT_EQ(text(shown, 5, 4, 22), " Video Selection Menu ");  // (28 + 5 - 22) div 2 = 5
  EXPECT_EQ(attr(shown, 4, 3), state_.attr_frame);
  EXPECT_EQ(attr(shown, 2, 1), state_.attr_dim);  // the main menu's frame, covered
  EXPECT_EQ(text(shown, 6, 6, 21), " Auto Detect         ");
  EXPECT_EQ(attr(shown, 6, 6), state_.attr_highlight);  // video_choice 0
  EXPECT_EQ(text(shown, 6, 12, 21), " EGA Monochrome      ");
  EXPECT_EQ(text(shown, 6, 15, 21), " Hercules Monochrome ");
  EXPECT_EQ(ch(shown, 6, 16), 0xC4);
  EXPECT_EQ(ch(shown, 26, 16), 0xC4);
  EXPECT_EQ(text(shown, 6, 17, 21), " Return to Main Menu ");
}

TEST_F(VideoMenuTest, EgaMonochromeSwitchesAtOnceAndRedrawsTheCoveredFrame) {
  then(nullptr, downs(6, key::enter));
  video_menu(state_);
  const Shot s = screen();
  EXPECT_EQ(state_.video_choice, 6);
  EXPECT_EQ(display_state().display_adapter, 3);
  EXPECT_EQ(display_state().text_mode, 2);
  EXPECT_EQ(machine_.video().mode, 2);
  EXPECT_EQ(state_.attr_dim, 0xF8);  // the monochrome set
  EXPECT_EQ(state_.attr_highlight, 0x0F);
  EXPECT_EQ(text(s, 57, 2, 11), "FORE MENTOR");  // the title screen drawn again
  EXPECT_EQ(ch(s, 2, 1), 0xC9);                  // and the main menu's frame, lit
  EXPECT_EQ(text(s, 17, 2, 11), " Main Menu ");
  EXPECT_EQ(attr(s, 2, 1), 0xF0);
  EXPECT_EQ(ch(s, 4, 3), ' ');  // the menu dropped, nothing put back under it
  EXPECT_EQ(ch(s, 5, 6), ' ');
  EXPECT_EQ(state_.top_window, main_.get());
  EXPECT_EQ(state_.window_left, 3);
  EXPECT_EQ(state_.window_top, 3);
  const ConsoleState info = pc::con_get_info();
  EXPECT_EQ(info.win_left, 3);  // the main menu's interior again
  EXPECT_EQ(info.win_top, 3);
  EXPECT_EQ(info.win_right, 42);
  EXPECT_EQ(info.win_bottom, 13);
}

TEST_F(VideoMenuTest, HerculesMonochromeSelectsAdapter7AndTextMode7) {
  then(nullptr, downs(9, key::enter));
  video_menu(state_);
  EXPECT_EQ(state_.video_choice, 9);
  EXPECT_EQ(display_state().display_adapter, 7);
  EXPECT_EQ(machine_.video().mode, 7);
  EXPECT_EQ(text(screen(), 57, 2, 11), "FORE MENTOR");
}

TEST_F(VideoMenuTest, AutoDetectRestoresAutomaticDetectionAndLeavesTheDisplay) {
  state_.video_choice = 5;
  display_state().display_adapter = 3;
  const Shot before = screen();
  then(nullptr, {-key::up, -key::up, -key::up, -key::up, -key::up, key::enter});
  video_menu(state_);
  EXPECT_EQ(state_.video_choice, 0);
  EXPECT_EQ(display_state().display_adapter, 3);
  EXPECT_EQ(machine_.video().mode, 3);
  EXPECT_EQ(screen(), before);
}

TEST_F(VideoMenuTest, EscapeAndReturnRowChangeNothing) {
  state_.video_choice = 7;
  const Shot before = screen();
  then(nullptr, {-key::down, key::escape});
  video_menu(state_);
  EXPECT_EQ(screen(), before);
  then(nullptr, downs(3, key::enter));  // 7 -> 8, 9, 11 "Return to Main Menu"
  video_menu(state_);
  EXPECT_EQ(state_.video_choice, 7);
  EXPECT_EQ(display_state().display_adapter, 9);
  EXPECT_EQ(screen(), before);
}

TEST_F(VideoMenuTest, ChoiceAboveTheTableHighlightsTheLastRow) {
  // 10 is the separator's row, 12 beyond the rows: both open on "Return to Main Menu".
  for (const int16_t choice : {int16_t{10}, int16_t{12}}) {
    SCOPED_TRACE(choice);
    state_.video_choice = choice;
    const uint16_t highlight = state_.attr_highlight;
    const uint16_t item = state_.attr_item;
    Shot shown;
    then(&shown, {-key::up, key::enter});  // Up from the last row: "Hercules Monochrome"
    video_menu(state_);
    EXPECT_EQ(attr(shown, 6, 17), highlight);
    EXPECT_EQ(attr(shown, 6, 6), item);
    EXPECT_EQ(state_.video_choice, 9);
    EXPECT_EQ(display_state().display_adapter, 7);
    display_select(9);
    set_colour_attributes(state_);
  }
}

TEST_F(VideoMenuTest, F10OpensThePrinterMenuAboveIt) {
  const Shot before = screen();
  Shot printer;
  then(nullptr, {-key::f10});
  then(&printer, {key::escape});
  then(nullptr, {key::escape});
  video_menu(state_);
  // The printer menu two columns right and two rows below the video menu: left 7, top 7,
  // right 55, bottom 19.
  EXPECT_EQ(ch(printer, 6, 5), 0xC9);
  EXPECT_EQ(text(printer, 19, 6, 24), " Printer Selection Menu ");  // (55 + 7 - 24) div 2
  EXPECT_EQ(attr(printer, 4, 3), state_.attr_dim);  // the video menu's frame, covered
  EXPECT_EQ(screen(), before);
}

}  // namespace
