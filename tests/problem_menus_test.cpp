#include "menus/problem_menus.h"

#include <gtest/gtest.h>

#include "common/keys.h"
#include "document/info_block.h"
#include "support/text_screen_harness.h"

namespace {

using namespace text_harness;

struct ProblemCase {
  int downs;  // Down presses from the first row
  const char* item;
  const char* keyword;
};

const ProblemCase full_shot[] = {
    {0, "Slicing", "Slice"},
    {1, "Hooking", "Hook"},
    {2, "Pulling", "Pull"},
    {3, "Pushing", "Push"},
    {4, "Pull Slicing", "Pull Slice"},
    {5, "Push Slicing", "Push Slice"},
    {6, "Lack of Distance", "No Distance"},
    {7, "Undercutting Tee Shots", "Undercutting"},
    {8, "Flight Too High", "Too High"},
    {9, "Shots Too Low", "Too Low"},
    {10, "Can't Use Driver", "No Driver"},
    {11, "Topping or Thin Shots", "Thin"},
    {12, "Fat Shots", "Fat"},
    {13, "Toeing", "Toeing"},
    {14, "Shanking", "Shanking"},
};

const ProblemCase short_game[] = {
    {0, "Poor Overall Short Game", "Poor Overall"}, {1, "Poor Putting", "Poor Putting"},
    {2, "Poor Chipping", "Poor Chipping"},          {3, "Poor Pitching", "Poor Pitching"},
    {4, "Poor Sand Shots", "Poor Sandshots"},
};

class ProblemMenus : public TextScreen {
 protected:
  // One lesson per keyword, titled by its keyword in capitals and carrying it in capitals.
  template <std::size_t N>
  void catalogue_for(const ProblemCase (&cases)[N]) {
    int n = 0;
    for (const auto& c : cases) {
      std::string upper = c.keyword;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      state_.lesson_catalogue->push_back(
          entry("L" + std::to_string(++n) + ".FMR", upper, "about it", {upper}));
    }
  }
  template <std::size_t N>
  void every_row_finds_its_lessons(void (*menu)(app_state&), const ProblemCase (&cases)[N]) {
    catalogue_for(cases);
    for (const auto& c : cases) {
      for (int i = 0; i < c.downs; ++i) host_.keys.push_back(-key::down);
      host_.keys.insert(host_.keys.end(), {key::enter, key::escape, key::escape});
    }
    for (std::size_t i = 0; i < N; ++i) {
      host_.shots.clear();
      const std::size_t keys_before = host_.keys.size();
      menu(state_);
      ASSERT_EQ(keys_before - host_.keys.size(), static_cast<std::size_t>(cases[i].downs + 3));
      const Screen& list = host_.shots[static_cast<std::size_t>(cases[i].downs) + 1];
      SCOPED_TRACE(cases[i].item);
      EXPECT_TRUE(row_contains(
          list, 6, std::string(" General Shot Patterns That Involve ") + cases[i].item + " "));
      std::string upper = cases[i].keyword;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_EQ(text(list, 9, 8, static_cast<int>(upper.size())), upper);
      EXPECT_EQ(text(list, 9, 10, 5), std::string(5, ' '));  // the only lesson listed
    }
  }
};

TEST_F(ProblemMenus, EveryFullShotRowLooksUpItsKeyword) {
  every_row_finds_its_lessons(full_shot_menu, full_shot);
}

TEST_F(ProblemMenus, EveryShortGameRowLooksUpItsKeyword) {
  every_row_finds_its_lessons(short_game_menu, short_game);
}

TEST_F(ProblemMenus, ProblemWithoutLessonsSaysSoAndLeavesTheMenuAsItWas) {
  state_.lesson_catalogue->push_back(entry("L1.FMR", "Slice", "", {"Slice"}));
  keys({-key::down, key::enter, 'x', key::escape});
  full_shot_menu(state_);
  ASSERT_EQ(host_.shots.size(), 4u);
  const Screen& box = host_.shots[2];
  EXPECT_TRUE(row_contains(box, 12, "No lessons relating to this"));
  EXPECT_TRUE(row_contains(box, 13, "problem are available at this"));
  EXPECT_TRUE(row_contains(box, 14, "time."));
  EXPECT_EQ(host_.shots[3], host_.shots[1]);  // "Hooking" still highlighted, nothing left over
}

TEST_F(ProblemMenus, ChoosingAProblemEndsAnActiveSearch) {
  state_.lesson_catalogue->push_back(entry("L1.FMR", "Slice", "", {"Slice"}));
  state_.search_text = "grip";
  state_.highlight_active = 1;
  keys({key::enter, key::escape, key::escape});
  full_shot_menu(state_);
  EXPECT_FALSE(state_.search_text.has_value());
  EXPECT_EQ(state_.highlight_active, 0);
}

TEST_F(ProblemMenus, NoLessonsKeepsAnActiveSearch) {
  state_.search_text = "grip";
  keys({key::enter, 'x', key::escape});
  full_shot_menu(state_);
  EXPECT_EQ(state_.search_text, "grip");
}

TEST_F(ProblemMenus, ReturnRowAndEscLeave) {
  const Screen before = screen();
  keys({-key::up, key::enter});  // up from the first row wraps to "Return to Main Menu"
  short_game_menu(state_);
  EXPECT_EQ(screen(), before);
  keys({key::escape});
  impact_factors_menu(state_);
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(state_.top_window, nullptr);
}

TEST_F(ProblemMenus, HelpBoxOfASecondColumnRowMovesRight) {
  // "Fat Shots" (row 14) and "Slicing" (row 0).
  keys({-key::right, -key::down, -key::down, -key::down, -key::down, -key::f1, 'x', -key::left,
        -key::up, -key::up, -key::up, -key::up, -key::f1, 'x', key::escape});
  full_shot_menu(state_);
  ASSERT_EQ(host_.shots.size(), 15u);
  const Screen& fat = host_.shots[6];
  EXPECT_EQ(fat[2 * ((9 - 1) * 80 + 28 - 1)], 0xC9);  // the frame's corner one row above
  // The item stays in view; the text reads on from the first column after its cell.
  EXPECT_EQ(text(fat, 31, 10, 9), "Fat Shots");
  EXPECT_EQ(text(fat, 54, 10, 17), " deals with shots");
  EXPECT_TRUE(row_contains(fat, 11, "where the clubhead digs into the ground"));
  const Screen& slice = host_.shots[13];
  EXPECT_EQ(slice[2 * ((5 - 1) * 80 + 4 - 1)], 0xC9);
  EXPECT_EQ(text(slice, 7, 6, 7), "Slicing");
  EXPECT_EQ(text(slice, 30, 6, 17), " deals with shots");
}

TEST_F(ProblemMenus, ImpactFactorRowsOpenTheirDocuments) {
  state_.drive_config = 0;  // on diskettes a missing document is reported by name
  const char* names[] = {"impintro.fmr", "clbhdpth.fmr", "anglofap.fmr",
                         "clbfacal.fmr", "clbhdspd.fmr", "addrpos.fmr"};
  for (int i = 0; i < 6; ++i) {
    for (int d = 0; d < i; ++d) host_.keys.push_back(-key::down);
    host_.keys.insert(host_.keys.end(), {key::enter, 'x', key::escape});
    host_.shots.clear();
    impact_factors_menu(state_);
    ASSERT_EQ(host_.shots.size(), static_cast<std::size_t>(i + 3));
    EXPECT_TRUE(row_contains(host_.shots[static_cast<std::size_t>(i) + 1], 11,
                             std::string("Cannot locate the file ") + names[i]))
        << names[i];
  }
}

TEST(ProblemLookup, KeywordListBounds) {
  app_state state;
  KeywordList keywords;
  add_keyword(keywords, "Slice");
  EXPECT_EQ(keywords.size(), 1u);
  // Out of range or no list: nothing happens (no box waits for a key).
  show_problem_lessons(state, &keywords, "Slicing", 1);
  show_problem_lessons(state, &keywords, "Slicing", -1);
  show_problem_lessons(state, nullptr, "Slicing", 0);
}

}  // namespace
