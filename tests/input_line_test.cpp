// The input line: insertion, the editing keys, the full-field and last-column rules, and the
// function keys that stay live while typing.
#include "screen/input_line.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/keys.h"
#include "display_state/display_state.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "screen/hotkey_screens.h"
#include "screen/text_window.h"
#include "screen/video_bios.h"

namespace {

struct Key {
  bool extended;
  int code;
};
Key ext(int code) { return {true, code}; }

// Types one key at each key read and notes where the cursor stood and how it looked.
class KeyHost : public pc::Host {
 public:
  void present(const pc::Machine&) override {}
  void pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds) override {
    if (why != pc::WaitKind::key_read || !m.keyboard_empty()) return;
    columns.push_back(m.cursor_column() + 1);
    blocks.push_back(m.video().cursor_start == 0 && m.video().cursor_end == 7);
    if (keys.empty()) throw pc::PowerOff{3};
    const Key k = keys.front();
    keys.pop_front();
    m.type_key(k.extended ? 0 : static_cast<uint8_t>(k.code),
               k.extended ? static_cast<uint8_t>(k.code) : 0);
  }
  std::deque<Key> keys;
  std::vector<int> columns;  // 1-based screen column of the cursor at each key read
  std::vector<bool> blocks;  // whether the cursor was a full block then
};

constexpr uint8_t field_attr = 0x2F;
constexpr int field_column = 17;  // screen column of the field's first cell
constexpr int field_row = 10;

class InputLine : public ::testing::Test {
 protected:
  InputLine() : machine_(pc::MachineConfig{}), scope_(machine_) {
    machine_.set_host(&host_);
    display_state_reset();
    display_select(9);
    text_mode_on();
    pc::con_window(6, 5, 56, 12);
    pc::con_text_attr(0x70);
    pc::con_clear_window();
    pc::con_text_attr(field_attr);
  }
  ~InputLine() override {
    display_state_reset();
    hotkey_screens() = HotkeyScreens{};
  }

  // Runs the field with the keys typed (plain characters of `typed`, then `more`).
  int run(std::string& text, int width, const std::string& typed,
          const std::vector<Key>& more = {}) {
    for (char c : typed) host_.keys.push_back({false, static_cast<unsigned char>(c)});
    for (const Key& k : more) host_.keys.push_back(k);
    pc::con_goto(field_column - 5, field_row - 4);  // window-relative
    return line_input(state_, text, width);
  }
  void keys(std::initializer_list<Key> k) { host_.keys.insert(host_.keys.end(), k); }

  std::string screen(int column, int row, int length) const {
    std::string s;
    const uint8_t* m = machine_.display_memory() + machine_.text_base();
    for (int i = 0; i < length; ++i)
      s += static_cast<char>(m[2 * ((row - 1) * 80 + column - 1 + i)]);
    return s;
  }
  uint8_t attribute(int column, int row) const {
    return machine_.display_memory()[machine_.text_base() + 2 * ((row - 1) * 80 + column - 1) + 1];
  }

  pc::Machine machine_;
  pc::MachineScope scope_;
  KeyHost host_;
  app_state state_;
};

using Columns = std::vector<int>;

TEST_F(InputLine, TypingInsertsAndReturnEnds) {
  std::string text;
  EXPECT_EQ(run(text, 8, "Grip", {{false, key::enter}}), 0);
  EXPECT_EQ(text, "Grip");
  EXPECT_EQ(screen(field_column, field_row, 9), "Grip    " + std::string(1, ' '));
  EXPECT_EQ(attribute(field_column + 7, field_row), field_attr);
  EXPECT_EQ(attribute(field_column + 8, field_row), 0x70);  // the field is exactly 8 wide
  EXPECT_EQ(host_.columns, (Columns{17, 18, 19, 20, 21}));
  EXPECT_TRUE(host_.blocks.front());
  EXPECT_FALSE(machine_.cursor_visible());  // hidden once the field is left
}

TEST_F(InputLine, InitialTextIsShownCutToTheWidthAndEdited) {
  std::string text = "open clubface";
  EXPECT_EQ(run(text, 6, "X", {{false, key::enter}}), 0);
  // The cut text fills the field; typing at its start into a full field drops the last one.
  EXPECT_EQ(text, "Xopen ");
  EXPECT_EQ(screen(field_column, field_row, 7), "Xopen  ");
}

TEST_F(InputLine, FullFieldInsertsAndDropsTheLastCharacter) {
  std::string text = "abcde";
  EXPECT_EQ(run(text, 5, "XY", {{false, key::enter}}), 0);
  EXPECT_EQ(text, "XYabc");
  EXPECT_EQ(screen(field_column, field_row, 5), "XYabc");
}

TEST_F(InputLine, LastColumnIsReplacedAndTheCursorStays) {
  std::string text;
  EXPECT_EQ(run(text, 4, "abcdef", {{false, key::enter}}), 0);
  EXPECT_EQ(text, "abcf");
  EXPECT_EQ(screen(field_column, field_row, 5), "abcf ");
  EXPECT_EQ(host_.columns, (Columns{17, 18, 19, 20, 20, 20, 20}));
}

TEST_F(InputLine, RightStopsAtTheEndOfTheText) {
  std::string text = "ab";
  EXPECT_EQ(run(text, 10, "",
                {ext(key::right),
                 ext(key::right),
                 ext(key::right),
                 ext(key::right),
                 {false, 'X'},
                 {false, key::enter}}),
            0);
  EXPECT_EQ(text, "abX");
  EXPECT_EQ(host_.columns, (Columns{17, 18, 19, 19, 19, 20}));
}

TEST_F(InputLine, RightNeverLeavesTheLastColumn) {
  std::string text = "abc";
  EXPECT_EQ(
      run(text, 3, "", {ext(key::right), ext(key::right), ext(key::right), {false, key::enter}}),
      0);
  EXPECT_EQ(host_.columns, (Columns{17, 18, 19, 19}));
}

TEST_F(InputLine, BackspaceDeleteAndLeftEditInPlace) {
  std::string text = "abcd";
  EXPECT_EQ(run(text, 8, "",
                {{false, key::backspace},  // at the start: nothing
                 ext(key::left),           // at the start: nothing
                 ext(key::right),
                 ext(key::right),
                 {false, key::backspace},  // "acd", cursor after "a"
                 ext(key::del),            // "ad"
                 ext(key::right),
                 ext(key::del),  // at the end: nothing
                 ext(key::left),
                 {false, key::enter}}),
            0);
  EXPECT_EQ(text, "ad");
  // The deleted characters' columns are blanked in the field's attribute.
  EXPECT_EQ(screen(field_column, field_row, 8), "ad      ");
  EXPECT_EQ(attribute(field_column + 3, field_row), field_attr);
  EXPECT_EQ(host_.columns, (Columns{17, 17, 17, 18, 19, 18, 18, 19, 19, 18}));
}

TEST_F(InputLine, IgnoredKeysChangeNothing) {
  std::string text;
  EXPECT_EQ(run(text, 8, "a",
                {{false, key::tab},
                 {false, 1},
                 {false, 200},
                 ext(key::up),
                 ext(key::f1),
                 ext(key::home),
                 {false, 'b'},
                 {false, key::enter}}),
            0);
  EXPECT_EQ(text, "ab");
}

TEST_F(InputLine, EscapeAnswersOneWithTheTypedText) {
  std::string text = "old";
  EXPECT_EQ(run(text, 8, "new ", {{false, key::escape}}), 1);
  EXPECT_EQ(text, "new old");
}

// A printer menu that covers the field with a window and hides the cursor, as menus do.
void cover_the_field(app_state& state) {
  Rect r;
  rect_set(r, 10, 9, 40, 12);
  auto window = window_open(state, r, " Printer ");
  window_frame_draw(r, state.attr_frame, " Printer ");
  pc::con_put_string("menu");
  cursor_hide();
  int key = pc::con_get_key();
  (void)key;
  window_close(state, std::move(window));
}

TEST_F(InputLine, F10WhileTypingOpensThePrinterMenuAndEditingGoesOn) {
  hotkey_screens().printer_menu = cover_the_field;
  std::string text;
  EXPECT_EQ(
      run(text, 8, "ab", {ext(key::f10), {false, key::escape}, {false, 'c'}, {false, key::enter}}),
      0);
  EXPECT_EQ(text, "abc");
  // The field is back, with the cursor after the text, a block again.
  EXPECT_EQ(screen(field_column, field_row, 8), "abc     ");
  ASSERT_EQ(host_.columns.size(), 6u);
  EXPECT_EQ(host_.columns[4], 19);
  EXPECT_TRUE(host_.blocks[4]);
}

TEST_F(InputLine, F2ShowsTheCredits) {
  int shown = 0;
  static int* counter = nullptr;
  counter = &shown;
  hotkey_screens().show_credits = [](app_state&) {
    ++*counter;
    cursor_hide();
  };
  std::string text;
  EXPECT_EQ(run(text, 8, "", {ext(key::f2), {false, 'q'}, {false, key::enter}}), 0);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(text, "q");
  EXPECT_TRUE(host_.blocks[1]);
}

}  // namespace
