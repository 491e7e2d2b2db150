// The main menu: its rows, the help boxes, leaving by the Exit row and by ESC.
#include "menus/main_menu.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/app_state.h"
#include "common/keys.h"
#include "display_state/display_state.h"
#include "menus/help_box.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "screen/hotkey_screens.h"
#include "screen/video_bios.h"
#include "shell/display_setup.h"
#include "shell/title_screen.h"
#include "support/text_screen_test.h"

namespace {

class MainMenuTest : public test_support::TextScreenTest {
 protected:
  MainMenuTest() {
    display_state_reset();
    display_select(9);
    set_colour_attributes(state_);
    shell_screens_register();
    show_title_screen(state_);
  }
  ~MainMenuTest() override {
    hotkey_screens() = HotkeyScreens{};
    display_state_reset();
  }
};

TEST_F(MainMenuTest, RowsFrameAndHighlight) {
  Shot shown;
  then(&shown, {-key::up, key::enter});  // Up from the first row wraps to "Exit Fore Mentor"
  main_menu(state_);
  EXPECT_TRUE(host_.steps.empty());
  // Window left 3, top 3, right 43, bottom 14: the frame from column 2, row 1, to 43, 14.
  EXPECT_EQ(ch(shown, 2, 1), 0xC9);
  EXPECT_EQ(ch(shown, 43, 1), 0xBB);
  EXPECT_EQ(text(shown, 17, 2, 11), " Main Menu ");  // (43 + 3 - 11) div 2 = 17
  EXPECT_EQ(ch(shown, 16, 2), 0xCD);
  EXPECT_EQ(ch(shown, 28, 2), 0xCD);
  EXPECT_EQ(ch(shown, 2, 2), 0xCC);
  EXPECT_EQ(ch(shown, 43, 2), 0xB9);
  EXPECT_EQ(ch(shown, 2, 14), 0xC8);
  EXPECT_EQ(ch(shown, 43, 14), 0xBC);
  EXPECT_EQ(attr(shown, 2, 1), state_.attr_frame);
  // Rows from column 4, row 4, each cell 38 wide.
  EXPECT_EQ(text(shown, 4, 4, 38), " A Guide To Fore Mentor" + std::string(15, ' '));
  EXPECT_EQ(attr(shown, 4, 4), state_.attr_highlight);
  EXPECT_EQ(attr(shown, 41, 4), state_.attr_highlight);
  EXPECT_EQ(text(shown, 4, 6, 38), " Impact Factors You Should Understand ");
  EXPECT_EQ(attr(shown, 4, 6), state_.attr_item);
  EXPECT_EQ(ch(shown, 4, 7), 0xC4);
  EXPECT_EQ(attr(shown, 41, 7), state_.attr_dim);
  EXPECT_EQ(text(shown, 4, 8, 32), "    Specific Full-Shot Problems ");
  EXPECT_EQ(text(shown, 4, 11, 20), "    Search For Text ");
  EXPECT_EQ(ch(shown, 4, 12), 0xC4);
  EXPECT_EQ(text(shown, 4, 13, 18), " Exit Fore Mentor ");
}

TEST_F(MainMenuTest, HelpOnExitContinuesTheItemAndLeavesNothingBehind) {
  Shot menu;
  Shot help;
  Shot after;
  then(nullptr, {-key::up});
  then(&menu, {-key::f1});
  then(&help, {-key::f2});  // an extended key closes the box and is read whole
  then(&after, {key::enter});
  main_menu(state_);
  // A three-line box on rows 13..15 from column 3 to 62, framed in attr_accent.
  EXPECT_EQ(ch(help, 2, 12), 0xC9);
  EXPECT_EQ(ch(help, 63, 12), 0xBB);
  EXPECT_EQ(ch(help, 2, 13), 0xBA);
  EXPECT_EQ(ch(help, 63, 15), 0xBA);
  EXPECT_EQ(ch(help, 2, 16), 0xC8);
  EXPECT_EQ(ch(help, 63, 16), 0xBC);
  EXPECT_EQ(attr(help, 2, 12), state_.attr_accent);
  // The item stays, the text reads on from box column 40 (screen column 42).
  EXPECT_EQ(text(help, 3, 13, 39), text(menu, 3, 13, 39));
  EXPECT_EQ(attr(help, 4, 13), state_.attr_highlight);
  EXPECT_EQ(text(help, 42, 13, 10), " This menu");
  EXPECT_EQ(attr(help, 42, 13), state_.attr_item);
  EXPECT_EQ(text(help, 3, 14, 56), " option allows you to exit the Fore Mentor tutorial and ");
  EXPECT_EQ(text(help, 3, 15, 60), " return to DOS.  Pressing ESC performs the same function.   ");
  EXPECT_EQ(attr(help, 62, 15), state_.attr_item);
  EXPECT_EQ(after, menu);
  EXPECT_TRUE(host_.steps.empty());
}

TEST_F(MainMenuTest, HelpBoxHeightFollowsTheRow) {
  Shot help;
  then(nullptr, {-key::down, -key::down, -key::down, -key::down, -key::down, -key::down});
  then(nullptr, {-key::f1});  // on "   Search For Text"
  then(&help, {'x'});
  then(nullptr, {key::escape});
  then(nullptr, {'y'});
  main_menu(state_);
  // Row 7 stands on screen row 11; six lines down to row 16, the frame's bottom on 17.
  EXPECT_EQ(text(help, 42, 11, 15), " With this menu");
  EXPECT_EQ(text(help, 3, 16, 24), " again to search further");
  EXPECT_EQ(ch(help, 2, 17), 0xC8);
}

TEST_F(MainMenuTest, EscapeAsksAndNoReturnsWithTheSameRow) {
  Shot prompt;
  Shot back;
  then(nullptr, {-key::down, -key::down, key::escape});
  then(&prompt, {'n'});
  then(&back, {key::escape});
  then(nullptr, {'y'});
  main_menu(state_);
  EXPECT_EQ(text(prompt, 31, 10, 18), " Exit Fore Mentor ");  // (57 + 24 - 18) div 2
  EXPECT_EQ(text(prompt, 24, 12, 32), " Exit Fore Mentor (Yes or No)?  ");
  EXPECT_EQ(attr(back, 4, 6), state_.attr_highlight);  // still row 2
  EXPECT_EQ(attr(back, 2, 1), state_.attr_frame);      // the menu's frame lit again
  EXPECT_TRUE(host_.steps.empty());
  EXPECT_EQ(state_.top_window, nullptr);
}

TEST_F(MainMenuTest, DocumentsMissingFromTheCatalogueKeepTheMenuRunning) {
  state_.drive_config = 2;  // on the fixed disk a document that is not found is not reported
  Shot after;
  then(nullptr, {key::enter});                     // "A Guide To Fore Mentor"
  then(nullptr, {-key::down, key::enter});         // "How You Will Be Taught"
  then(&after, {-key::up, -key::up, key::enter});  // up twice: wraps to "Exit Fore Mentor"
  main_menu(state_);
  EXPECT_EQ(attr(after, 4, 5), state_.attr_highlight);
  EXPECT_TRUE(host_.steps.empty());
}

TEST_F(MainMenuTest, ClosingRestoresTheTitleScreen) {
  const Shot before = screen();
  then(nullptr, {-key::up, key::enter});
  main_menu(state_);
  EXPECT_EQ(screen(), before);
}

TEST_F(MainMenuTest, HelpBoxWithoutTextStillWaits) {
  Rect reference;
  rect_set(reference, 3, 3, 63, 3);
  const Shot before = screen();
  Shot shown;
  then(&shown, {'x'});
  help_box(state_, nullptr, reference, 5, 2, 40);
  EXPECT_EQ(ch(shown, 2, 4), 0xC9);
  EXPECT_EQ(screen(), before);
}

}  // namespace
