// The title screen, the NUM-LOCK notice, the credits window and the exit prompt.
#include "shell/title_screen.h"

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
#include "shell/display_setup.h"

namespace {

using Shot = std::vector<uint8_t>;

// Runs one step each time the program waits for a key with none typed (or, with `on_polls`,
// each time it polls the keyboard); without steps left it ends the run.
class StepHost : public pc::Host {
 public:
  std::deque<std::function<void(pc::Machine&)>> steps;
  bool on_polls = false;
  int polls = 0;
  void present(const pc::Machine&) override {}
  void pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds) override {
    if (why == pc::WaitKind::key_poll) {
      if (++polls > 100000) throw pc::PowerOff{4};  // a poll loop that never ends
      if (!on_polls) return;
    } else if (why != pc::WaitKind::key_read) {
      return;
    }
    if (steps.empty()) {
      if (why == pc::WaitKind::key_read) throw pc::PowerOff{3};
      return;
    }
    auto step = std::move(steps.front());
    steps.pop_front();
    step(m);
  }
};

class TitleScreenTest : public ::testing::Test {
 protected:
  explicit TitleScreenTest(bool numlock = false)
      : machine_(make_config(numlock)), scope_(machine_) {
    machine_.set_host(&host_);
    display_state_reset();
    display_select(9);
    set_colour_attributes(state_);
    show_title_screen(state_);
  }
  ~TitleScreenTest() override { display_state_reset(); }
  static pc::MachineConfig make_config(bool numlock) {
    pc::MachineConfig config;
    config.numlock = numlock;
    return config;
  }

  Shot screen() const {
    const uint8_t* p = machine_.display_memory() + machine_.text_base();
    return {p, p + 4000};
  }
  uint8_t ch(int column, int row) const { return screen()[2 * ((row - 1) * 80 + column - 1)]; }
  static uint8_t ch(const Shot& s, int column, int row) {
    return s[2 * ((row - 1) * 80 + column - 1)];
  }
  static uint8_t attr(const Shot& s, int column, int row) {
    return s[2 * ((row - 1) * 80 + column - 1) + 1];
  }
  static std::string text(const Shot& s, int column, int row, int length) {
    std::string t;
    for (int i = 0; i < length; ++i) t += static_cast<char>(ch(s, column + i, row));
    return t;
  }
  void then(Shot* shot, uint8_t character, uint8_t scan = 0) {
    host_.steps.push_back([this, shot, character, scan](pc::Machine& m) {
      if (shot != nullptr) *shot = screen();
      m.type_key(character, scan);
    });
  }

  StepHost host_;
  pc::Machine machine_;
  pc::MachineScope scope_;
  app_state state_;
};

TEST_F(TitleScreenTest, TitleScreenLayout) {
  const Shot s = screen();
  EXPECT_EQ(machine_.video().mode, 3);
  EXPECT_EQ(state_.in_graphics, 0);
  EXPECT_FALSE(machine_.video().blink);
  EXPECT_FALSE(machine_.cursor_visible());
  EXPECT_EQ(text(s, 57, 2, 11), "FORE MENTOR");
  EXPECT_EQ(attr(s, 57, 2), state_.attr_accent);
  EXPECT_EQ(text(s, 48, 3, 3), "By ");
  EXPECT_EQ(attr(s, 48, 3), state_.attr_accent);
  EXPECT_EQ(text(s, 46, 5, 31), "Fore Mentor is a computer-based");
  EXPECT_EQ(attr(s, 46, 5), state_.attr_dim);
  EXPECT_EQ(text(s, 46, 14, 14), "be read first.");
  // The left part stays empty, in attr_window.
  for (int row = 1; row <= 14; ++row) {
    for (int c = 1; c <= 45; ++c) {
      ASSERT_EQ(ch(s, c, row), ' ');
      ASSERT_EQ(attr(s, c, row), state_.attr_window);
    }
  }
  // The instructions box: frame rows 15 to 25, columns 2 to 79, titled, in attr_dim.
  EXPECT_EQ(ch(s, 2, 15), 0xC9);
  EXPECT_EQ(ch(s, 79, 15), 0xBB);
  EXPECT_EQ(text(s, 34, 16, 14), " Instructions ");  // (79 + 3 - 14) div 2
  EXPECT_EQ(ch(s, 2, 25), 0xC8);
  EXPECT_EQ(ch(s, 79, 25), 0xBC);
  EXPECT_EQ(attr(s, 2, 15), state_.attr_dim);
  EXPECT_EQ(text(s, 3, 18, 9), " MENUS   ");
  EXPECT_EQ(text(s, 3, 24, 56), "          screen.  To return to the menus from a lesson,");
  EXPECT_EQ(attr(s, 3, 18), state_.attr_dim);
  const ConsoleState info = pc::con_get_info();
  EXPECT_EQ(info.win_left, 1);
  EXPECT_EQ(info.win_right, 80);
  EXPECT_EQ(info.win_bottom, 25);
  EXPECT_EQ(info.attribute, state_.attr_window);
}

TEST_F(TitleScreenTest, HerculesTitleScreenIsInTextMode7) {
  display_select(7);
  set_colour_attributes(state_);
  show_title_screen(state_);
  EXPECT_EQ(machine_.video().mode, 7);
  EXPECT_EQ(text(screen(), 57, 2, 11), "FORE MENTOR");
}

TEST_F(TitleScreenTest, NoNoticeWithNumLockOffAndNoKeyConsumed) {
  const Shot before = screen();
  machine_.type_key('a', 0);
  numlock_notice(state_);
  EXPECT_EQ(screen(), before);
  EXPECT_FALSE(machine_.keyboard_empty());
}

class NumLockNoticeTest : public TitleScreenTest {
 protected:
  NumLockNoticeTest() : TitleScreenTest(true) { host_.on_polls = true; }
  // At the next keyboard poll.
  void at_poll(std::function<void(pc::Machine&)> step) { host_.steps.push_back(std::move(step)); }
};

TEST_F(NumLockNoticeTest, KeypadDigitsAreConsumedUntilNumLockGoesOff) {
  const Shot before = screen();
  Shot shown;
  at_poll([](pc::Machine&) {});  // the first look at the shift state, before the notice
  at_poll([&](pc::Machine& m) {
    shown = screen();
    m.type_keypad(8);  // a digit with NUM-LOCK on
  });
  for (int i = 0; i < 3; ++i) at_poll([](pc::Machine&) {});
  at_poll([&](pc::Machine& m) {
    EXPECT_TRUE(m.keyboard_empty());  // the digit has been read
    EXPECT_NE(ch(21, 10), ' ');       // and the notice is still up
    m.type_key('q', 0);
    m.type_keypad(4);
    m.set_numlock(false);
  });
  numlock_notice(state_);
  EXPECT_EQ(text(shown, 30, 8, 19), " Turn NUM-LOCK Off ");  // (61 + 19 - 19) div 2
  EXPECT_EQ(attr(shown, 30, 8), state_.attr_frame);
  EXPECT_EQ(ch(shown, 18, 7), 0xC9);
  EXPECT_EQ(ch(shown, 61, 17), 0xBC);
  EXPECT_EQ(text(shown, 19, 10, 41), " Fore Mentor requires you to use the cur-");
  EXPECT_EQ(attr(shown, 20, 10), state_.attr_item);
  EXPECT_EQ(text(shown, 19, 16, 28), " move your mouse to proceed.");
  EXPECT_EQ(screen(), before);
  EXPECT_TRUE(machine_.keyboard_empty());  // keys typed meanwhile never reach the menu
  EXPECT_EQ(state_.top_window, nullptr);
}

TEST_F(NumLockNoticeTest, SeparateCursorKeyEndsTheNotice) {
  at_poll([](pc::Machine& m) {
    m.type_extended(key::f1);  // other extended keys are ignored
    m.type_extended(key::left);
    m.type_key('z', 0);
  });
  numlock_notice(state_);
  EXPECT_TRUE(machine_.numlock());
  EXPECT_TRUE(machine_.keyboard_empty());
}

TEST_F(TitleScreenTest, CreditsWindow) {
  const Shot before = screen();
  Shot shown;
  then(&shown, 0, key::f5);
  show_credits(state_);
  EXPECT_TRUE(machine_.keyboard_empty());
  EXPECT_EQ(text(shown, 30, 8, 20), " Fore Mentor V1.2.1 ");  // (65 + 15 - 20) div 2
  EXPECT_EQ(attr(shown, 14, 7), state_.attr_window);          // the frame in attr_window
  EXPECT_EQ(text(shown, 20, 10, 16), "Tutorial Content");
  EXPECT_EQ(attr(shown, 20, 10), state_.attr_dim);
  EXPECT_EQ(text(shown, 20, 12, 20), "Software Development");
  EXPECT_EQ(text(shown, 20, 17, 16), "Image Conversion");
  EXPECT_NE(ch(shown, 20, 20), ' ');  // the studio line
  EXPECT_NE(ch(shown, 45, 10), ' ');
  EXPECT_EQ(attr(shown, 45, 10), state_.attr_frame);
  EXPECT_NE(ch(shown, 45, 18), ' ');  // the ninth name
  EXPECT_EQ(ch(shown, 45, 19), ' ');
  EXPECT_EQ(screen(), before);
}

TEST_F(TitleScreenTest, ExitPromptIgnoresOtherKeysAndLowerCaseYesLeaves) {
  const Shot before = screen();
  Shot shown;
  then(&shown, 0, key::f1);
  then(nullptr, 'x');
  then(nullptr, 'y');
  EXPECT_EQ(confirm_exit(state_), 1);
  EXPECT_TRUE(host_.steps.empty());
  EXPECT_EQ(text(shown, 24, 12, 32), " Exit Fore Mentor (Yes or No)?  ");
  EXPECT_EQ(attr(shown, 24, 12), state_.attr_item);
  EXPECT_EQ(attr(shown, 31, 10), state_.attr_frame);
  EXPECT_FALSE(machine_.cursor_visible());
  EXPECT_EQ(screen(), before);
}

TEST_F(TitleScreenTest, ExitPromptShowsTheBlockCursorOnTheLastBlank) {
  bool visible = false;
  int column = 0;
  int row = 0;
  host_.steps.push_back([&](pc::Machine& m) {
    visible = m.cursor_visible();
    column = m.cursor_column();
    row = m.cursor_row();
    m.type_key(27, 0);
  });
  EXPECT_EQ(confirm_exit(state_), 0);
  EXPECT_TRUE(visible);
  EXPECT_EQ(column, 24 + 32 - 2);  // 0-based screen column of window column 32
  EXPECT_EQ(row, 11);
}

struct AnswerCase {
  uint8_t key;
  int answer;
};

class ExitAnswerTest : public TitleScreenTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ExitAnswerTest, Answers) {
  then(nullptr, GetParam().key);
  EXPECT_EQ(confirm_exit(state_), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Keys, ExitAnswerTest,
                         ::testing::Values(AnswerCase{'Y', 1}, AnswerCase{'y', 1},
                                           AnswerCase{'N', 0}, AnswerCase{'n', 0},
                                           AnswerCase{27, 0}));

}  // namespace
