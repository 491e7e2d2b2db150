// The menu control: drawing, the arrow-key moves, the result codes, keys typed ahead.
#include "screen/menu_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/keys.h"
#include "display_state/display_state.h"
#include "menus/menu_items.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "screen/video_bios.h"

namespace {

// Ends a run that would wait for a key nobody will type.
class NoMoreKeys : public pc::Host {
 public:
  void present(const pc::Machine&) override {}
  void pump(pc::Machine&, pc::WaitKind why, std::chrono::milliseconds) override {
    if (why == pc::WaitKind::key_read) throw pc::PowerOff{3};
  }
};

constexpr uint8_t normal = 0xF2;
constexpr uint8_t highlight = 0x2F;
constexpr uint8_t separator = 0xF7;

MenuList printer_list() {
  MenuList list;
  for (int i = 0; i < 9; ++i) add_menu_item(list, 1, "printer");
  add_menu_item(list, -1);
  add_menu_item(list, 0);
  for (int i = 0; i < 9; ++i) add_menu_item(list, 1, "printer");
  add_menu_item(list, -1);
  add_menu_item(list, 1, "Return to Main Menu");
  return list;
}

MenuList column_list() {  // items, a separator, the last row an item
  MenuList list;
  add_menu_item(list, 1, "One");
  add_menu_item(list, 1, "Two");
  add_menu_item(list, -1);
  add_menu_item(list, 1, "Three");
  return list;
}

class MenuControlTest : public ::testing::Test {
 protected:
  MenuControlTest() : machine_(pc::MachineConfig{}), scope_(machine_) {
    machine_.set_host(&host_);
    display_state_reset();
    display_select(9);
    text_mode_on();
    pc::con_window(11, 6, 70, 20);
    pc::con_text_attr(0xF0);
    pc::con_clear_window();
  }
  ~MenuControlTest() override { display_state_reset(); }

  uint8_t ch(int column, int row) const {
    return machine_.display_memory()[machine_.text_base() + 2 * ((row - 1) * 80 + column - 1)];
  }
  uint8_t attr(int column, int row) const {
    return machine_.display_memory()[machine_.text_base() + 2 * ((row - 1) * 80 + column - 1) + 1];
  }
  std::string text(int column, int row, int length) const {
    std::string s;
    for (int i = 0; i < length; ++i) s += static_cast<char>(ch(column + i, row));
    return s;
  }
  void type(const std::vector<int>& keys) {  // negative: an extended key
    for (int k : keys) {
      if (k < 0) {
        machine_.type_extended(static_cast<uint8_t>(-k));
      } else {
        machine_.type_key(static_cast<uint8_t>(k), 0);
      }
    }
  }
  int run(const MenuList& list, int16_t width, int16_t rows, int16_t& selection) {
    pc::con_goto(2, 2);
    return menu_run(list, width, rows, selection, normal, highlight, separator);
  }

  NoMoreKeys host_;
  pc::Machine machine_;
  pc::MachineScope scope_;
};

TEST_F(MenuControlTest, DrawsItemsSeparatorsAndBlankRowsInTheirColumns) {
  MenuList list = column_list();
  add_menu_item(list, 0);
  add_menu_item(list, 1, "Four");
  int16_t selection = 3;
  type({key::enter});
  EXPECT_EQ(run(list, 5, 4, selection), key::enter);
  // The menu starts at window cell (2, 2): screen column 12, row 7.
  EXPECT_EQ(text(12, 7, 7), " One   ");
  EXPECT_EQ(attr(12, 7), normal);
  EXPECT_EQ(attr(18, 7), normal);
  EXPECT_EQ(ch(19, 7), ' ');
  EXPECT_EQ(attr(19, 7), 0xF0);  // beyond the cell: the window background
  for (int c = 12; c < 19; ++c) {
    EXPECT_EQ(ch(c, 9), 0xC4);
    EXPECT_EQ(attr(c, 9), separator);
  }
  EXPECT_EQ(text(12, 10, 7), " Three ");
  EXPECT_EQ(attr(12, 10), highlight);
  EXPECT_EQ(attr(18, 10), highlight);
  // Row 4 is blank and opens the second block, width + 2 columns on; row 5 below it.
  EXPECT_EQ(attr(19, 7), 0xF0);
  EXPECT_EQ(text(19, 8, 7), " Four  ");
  EXPECT_EQ(attr(19, 8), normal);
}

TEST_F(MenuControlTest, LongTextIsNotCut) {
  MenuList list;
  add_menu_item(list, 1, "Much too long");
  int16_t selection = 0;
  type({key::escape});
  run(list, 4, 1, selection);
  EXPECT_EQ(text(12, 7, 15), " Much too long ");
}

struct MoveCase {
  const char* name;
  bool printer;  // the printer list (11 rows a column) or the short list (4 rows)
  int16_t start;
  std::vector<int> keys;  // negative: an extended key
  int16_t selection;
  int result;
};

class MenuMoveTest : public MenuControlTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MenuMoveTest, Moves) {
  const MoveCase& mc = GetParam();
  const MenuList list = mc.printer ? printer_list() : column_list();
  int16_t selection = mc.start;
  type(mc.keys);
  EXPECT_EQ(run(list, mc.printer ? 21 : 5, mc.printer ? 11 : 4, selection), mc.result);
  EXPECT_EQ(selection, mc.selection);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuMoveTest,
    ::testing::Values(
        MoveCase{"UpWrapsToTheLastRow", false, 0, {-key::up, key::enter}, 3, key::enter},
        MoveCase{"DownWrapsToTheFirstRow", false, 3, {-key::down, key::enter}, 0, key::enter},
        MoveCase{"DownSkipsTheSeparator", false, 1, {-key::down, key::enter}, 3, key::enter},
        MoveCase{"UpSkipsTheSeparator", false, 3, {-key::up, key::escape}, 1, key::escape},
        MoveCase{"LeftWithoutSecondBlockStays", false, 1, {-key::left, key::enter}, 1, key::enter},
        MoveCase{
            "LeftOnFirstColumnGoesToSecond", true, 0, {-key::left, key::enter}, 11, key::enter},
        MoveCase{"RightOnLastPrinterGoesToFirstColumn",
                 true,
                 19,
                 {-key::right, key::enter},
                 8,
                 key::enter},
        MoveCase{
            "LeftOnReturnSkipsTheBlankRow", true, 21, {-key::left, key::enter}, 11, key::enter},
        MoveCase{"RightOnFirstColumnItem", true, 3, {-key::right, key::enter}, 14, key::enter},
        MoveCase{
            "RightFromLastFirstColumnPrinter", true, 8, {-key::right, key::enter}, 19, key::enter},
        MoveCase{"LeftOnSecondColumn", true, 14, {-key::left, key::enter}, 3, key::enter},
        MoveCase{"DownSkipsSeparatorAndBlank", true, 8, {-key::down, key::enter}, 11, key::enter},
        MoveCase{"UpSkipsBlankAndSeparator", true, 11, {-key::up, key::enter}, 8, key::enter},
        MoveCase{"DownOnReturnWraps", true, 21, {-key::down, key::enter}, 0, key::enter},
        MoveCase{"PageUpReturnsItsCode", true, 5, {-key::page_up}, 5, 0x49},
        MoveCase{"FunctionKeyReturnsItsScanCode", true, 5, {-key::f10}, 5, key::f10},
        MoveCase{"SemicolonReadsLikeF1", true, 5, {';'}, 5, 0x3B},
        MoveCase{"NegativeSelectionIsClamped", false, -4, {key::enter}, 0, key::enter},
        MoveCase{"SelectionPastTheEndIsClamped", false, 9, {key::enter}, 3, key::enter}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(MenuControlTest, KeysTypedAheadAreDiscarded) {
  const MenuList list = printer_list();
  int16_t selection = 0;
  type({-key::down, -key::down, key::enter, 'x', -key::f1, key::escape});
  EXPECT_EQ(run(list, 21, 11, selection), key::enter);
  EXPECT_EQ(selection, 2);
  EXPECT_TRUE(machine_.keyboard_empty());
}

TEST_F(MenuControlTest, HighlightFollowsTheSelection) {
  const MenuList list = column_list();
  int16_t selection = 0;
  type({-key::down, key::enter});
  run(list, 5, 4, selection);
  EXPECT_EQ(attr(12, 7), normal);  // "One" no longer highlighted
  EXPECT_EQ(attr(12, 8), highlight);
  const ConsoleState info = pc::con_get_info();
  EXPECT_EQ(info.attribute, highlight);  // the attribute of the last drawing stays
}

}  // namespace
