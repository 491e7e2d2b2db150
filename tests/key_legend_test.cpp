#include "display/key_legend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display_state/display_state.h"
#include "document/info_block.h"
#include "pc/machine.h"
#include "raster/raster.h"

namespace {

std::vector<uint8_t> block_with_keys(std::vector<InfoKey> keys) {
  InfoFields f;
  f.keys = std::move(keys);
  return *info_build(f);
}

std::vector<std::string> labels(const KeyLegendItem* list) {
  std::vector<std::string> out;
  for (; list != nullptr; list = list->next.get()) out.push_back(list->label + "=" + list->target);
  return out;
}

TEST(KeyList, BuiltInTableOrder) {
  auto list = key_list_build(
      block_with_keys({{"Grip", "ILL1.FMR"}, {"Stance", "LESSON2.FMR"}, {"Swing", "ILL3.FMR"}}));
  EXPECT_EQ(labels(list.get()),
            (std::vector<std::string>{"Grip=ILL1.FMR", "Stance=LESSON2.FMR", "Swing=ILL3.FMR"}));
  EXPECT_EQ(key_list_item(list.get(), 2)->target, "LESSON2.FMR");
  EXPECT_EQ(key_list_item(list.get(), 4), nullptr);
  EXPECT_EQ(key_list_item(list.get(), 0), nullptr);
  key_list_free(list);
  EXPECT_EQ(list, nullptr);
}

TEST(KeyList, AllOrNothing) {
  EXPECT_EQ(key_list_build({}), nullptr);
  EXPECT_EQ(key_list_build(block_with_keys({})), nullptr);
  EXPECT_EQ(key_list_build(block_with_keys({{"Grip", "ILL1.FMR"}, {"Stance", ""}, {"S", "X"}})),
            nullptr);
  EXPECT_EQ(key_list_build(block_with_keys({{"", "ILL1.FMR"}})), nullptr);
}

TEST(KeyList, FreeingAnItemAnswersTheRest) {
  auto list = key_list_build(block_with_keys({{"A", "1"}, {"B", "2"}}));
  auto rest = key_item_free(std::move(list));
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(rest->label, "B");
  EXPECT_EQ(key_item_free(std::move(rest)), nullptr);
}

// The CGA screen as the legend leaves it; every glyph of the test font is a solid block.
class Legend : public ::testing::Test {
 protected:
  Legend() : machine_(pc::MachineConfig{}), scope_(machine_) {
    display_state_reset();
    display_select(9);
    display_state().font = std::make_unique<uint8_t[]>(font_size);  // all 0: every pixel ink
    graphics_mode_on();
  }
  ~Legend() override { display_state_reset(); }
  // Ink (true) or paper at page pixel (x, y) of the CGA layout, whose page starts at screen
  // (8, 8).
  bool ink(int x, int y) const {
    const int sx = x + 8, sy = y + 8;
    const uint8_t* mem = machine_.display_memory() + 0x8000;
    const uint8_t byte = mem[(sy & 1) * 0x2000 + (sy >> 1) * 80 + sx / 8];
    return (byte & (0x80 >> (sx % 8))) == 0;
  }
  // The page x of each ink run's start on the legend row 186, and its end.
  std::vector<std::pair<int, int>> runs(int y = 186) const {
    std::vector<std::pair<int, int>> out;
    for (int x = -8; x < 632; ++x) {
      if (ink(x, y) && (x == -8 || !ink(x - 1, y))) out.push_back({x, x});
      if (ink(x, y)) out.back().second = x + 1;
    }
    return out;
  }
  pc::Machine machine_;
  pc::MachineScope scope_;
};

TEST_F(Legend, BoxesAndLabelsWhereTheyBelong) {
  auto list = key_list_build(block_with_keys({{"Grip", "A"}, {"Aim", "B"}, {"Set", "C"}}));
  const Rect page = display_state().page_rect;
  key_legend_draw(nullptr, list.get());
  EXPECT_EQ(display_state().page_rect, page);
  EXPECT_EQ(display_state().draw_mode, 1);
  // F1: box 6..24 with its name (paper) at 8..23; "Grip" 29..61; F2 box from 67; and so on.
  using R = std::vector<std::pair<int, int>>;
  EXPECT_EQ(runs(), (R{{6, 8},
                       {24, 25},
                       {29, 61},
                       {67, 69},
                       {85, 86},
                       {90, 114},
                       {120, 122},
                       {138, 139},
                       {143, 167}}));
  EXPECT_FALSE(ink(100, 183));  // the page above the strip is untouched
}

TEST_F(Legend, EmptyListDrawsNothing) {
  key_legend_draw(nullptr, nullptr);
  EXPECT_TRUE(runs().empty());
}

TEST_F(Legend, TextStopsAtTheRightEdgeOfTheScreen) {
  auto list = key_list_build(block_with_keys({{std::string(100, 'W'), "A"}, {"More", "B"}}));
  key_legend_draw(nullptr, list.get());
  EXPECT_TRUE(ink(620, 186));  // the label runs to the edge
  // Nothing wrapped into the first byte of any screen row of the strip, or below the strip.
  for (int y = 184; y < 192; ++y) {
    for (int x = -8; x < 0; ++x) EXPECT_FALSE(ink(x, y)) << x << "," << y;
  }
}

}  // namespace
