#include "library/catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/app_state.h"
#include "library/file_location.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "support/fixture_documents.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using fixture::info;
using fixture::write_document;

class Catalogue : public ::testing::Test {
 protected:
  Catalogue() : machine_(config()), scope_(machine_) {
    fs::create_directories(home_.path() / "LESSON");
    fs::create_directories(home_.path() / "ILLUS");
  }
  pc::MachineConfig config() {
    pc::MachineConfig c;
    c.fixed_disk = home_.path();
    c.virtual_clock = true;
    return c;
  }
  // Scans as the start-up does: from the lesson directory of the home directory.
  void scan() {
    drive_config_detect(state_);
    pc::dos_change_dir("LESSON");
    catalogue_scan(state_);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : *state_.lesson_catalogue) out.push_back(e->file_name);
    return out;
  }
  void raw_file(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  test_support::TempDir home_;
  pc::Machine machine_;
  pc::MachineScope scope_;
  app_state state_;
};

using Names = std::vector<std::string>;

TEST_F(Catalogue, SortsByLessonNumberKeepingDirectoryOrder) {
  ASSERT_TRUE(write_document("C:\\LESSON\\A.FMR", info(1, 3)));
  ASSERT_TRUE(write_document("C:\\LESSON\\B.FMR", info(0, 1)));
  ASSERT_TRUE(write_document("C:\\LESSON\\C.FMR", info(1, 2)));
  ASSERT_TRUE(write_document("C:\\LESSON\\D.FMR", info(1, 5)));
  ASSERT_TRUE(write_document("C:\\LESSON\\E.FMR", info(1, 5)));
  ASSERT_TRUE(write_document("C:\\LESSON\\F.FMR", info(1, 32767)));
  ASSERT_TRUE(write_document("C:\\LESSON\\G.FMR", info(1, -4)));
  ASSERT_TRUE(write_document("C:\\LESSON\\H.FMR", info(2, 0)));  // an illustration
  ASSERT_TRUE(write_document("C:\\LESSON\\I.FMR", info(7, 0)));  // neither kind
  ASSERT_TRUE(write_document("C:\\LESSON\\LESSON1.FMR", info(1, 10)));
  raw_file(home_.path() / "LESSON" / "J.FMR", "short");  // damaged: no header
  ASSERT_TRUE(write_document("C:\\ILLUS\\INTRO.FMR", info(0, 0)));
  ASSERT_TRUE(write_document("C:\\ILLUS\\ILL1.FMR", info(2, 1)));
  scan();
  ASSERT_NE(state_.lesson_catalogue, nullptr);
  EXPECT_EQ(names(), (Names{"G.FMR", "INTRO.FMR", "B.FMR", "C.FMR", "A.FMR", "D.FMR", "E.FMR",
                            "LESSON1.FMR"}));
  EXPECT_EQ(pc::dos_get_cwd(), "C:\\ILLUS");  // where the last location left it
}

TEST_F(Catalogue, IntroBesideTheLessonsListsEverythingTwice) {
  fs::remove(home_.path() / "ILLUS");
  ASSERT_TRUE(write_document("C:\\LESSON\\LESSON1.FMR", info(1, 1)));
  ASSERT_TRUE(write_document("C:\\LESSON\\INTRO.FMR", info(0, 0)));
  scan();
  EXPECT_EQ(names(), (Names{"INTRO.FMR", "INTRO.FMR", "LESSON1.FMR", "LESSON1.FMR"}));
  const LessonCatalogue& c = *state_.lesson_catalogue;
  EXPECT_NE(c[0].get(), c[1].get());  // two entries, not one shared twice
}

TEST_F(Catalogue, IntroductionsAloneWhenNoLessonIsFound) {
  ASSERT_TRUE(write_document("C:\\ILLUS\\INTRO.FMR", info(0, 0)));
  ASSERT_TRUE(write_document("C:\\ILLUS\\GUIDE.FMR", info(0, -1)));
  scan();
  EXPECT_EQ(names(), (Names{"GUIDE.FMR", "INTRO.FMR"}));
}

TEST_F(Catalogue, NothingFoundIsAnEmptyCatalogue) {
  scan();
  ASSERT_NE(state_.lesson_catalogue, nullptr);
  EXPECT_TRUE(state_.lesson_catalogue->empty());
}

TEST_F(Catalogue, OnlyUnnumberedLessonsLeaveNoCatalogue) {
  ASSERT_TRUE(write_document("C:\\LESSON\\LESSON1.FMR", info(1, 32767)));
  scan();
  EXPECT_EQ(state_.lesson_catalogue, nullptr);
}

TEST_F(Catalogue, ReadEntryKeepsTheBlockAndTheName) {
  ASSERT_TRUE(write_document("C:\\LESSON\\LESSON7.FMR", info(1, 7, "Grip", {"Slice"})));
  ASSERT_TRUE(write_document("C:\\LESSON\\PIC.FMR", info(2, 7)));
  ASSERT_TRUE(pc::dos_change_dir("C:\\LESSON"));
  auto entry = catalogue_read_entry("LESSON7.FMR");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->file_name, "LESSON7.FMR");
  EXPECT_EQ(entry->lesson_number(), 7);
  EXPECT_EQ(info_title(entry->info), "Grip");
  EXPECT_EQ(catalogue_read_entry("PIC.FMR"), nullptr);
  EXPECT_EQ(catalogue_read_entry("NONE.FMR"), nullptr);
  EXPECT_EQ(catalogue_read_entry(nullptr), nullptr);
}

std::shared_ptr<CatalogueEntry> entry(const char* name, int16_t number,
                                      std::vector<std::string> keywords = {}) {
  auto e = std::make_shared<CatalogueEntry>();
  e->info = *info_build(info(1, number, "", std::move(keywords)));
  e->file_name = name;
  return e;
}

TEST(CatalogueLists, SortLeavesTheInputAlone) {
  LessonCatalogue list = {entry("A", 2), entry("B", 32767), entry("C", -32768), entry("D", 2)};
  auto sorted = catalogue_sort(list);
  ASSERT_NE(sorted, nullptr);
  ASSERT_EQ(sorted->size(), 3u);
  EXPECT_EQ((*sorted)[0]->file_name, "C");
  EXPECT_EQ((*sorted)[1]->file_name, "A");
  EXPECT_EQ((*sorted)[2]->file_name, "D");
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(catalogue_sort(LessonCatalogue{}), nullptr);
}

TEST(CatalogueLists, NeighboursWrapAround) {
  LessonCatalogue list = {entry("A", 1), entry("B", 2), entry("C", 3)};
  auto outsider = entry("A", 1);
  EXPECT_EQ(catalogue_next(&list, list[0].get()), list[1].get());
  EXPECT_EQ(catalogue_next(&list, list[2].get()), list[0].get());
  EXPECT_EQ(catalogue_previous(&list, list[0].get()), list[2].get());
  EXPECT_EQ(catalogue_previous(&list, list[1].get()), list[0].get());
  EXPECT_EQ(catalogue_next(&list, outsider.get()), nullptr);
  EXPECT_EQ(catalogue_previous(&list, outsider.get()), nullptr);
  EXPECT_EQ(catalogue_next(nullptr, list[0].get()), nullptr);
  EXPECT_EQ(catalogue_next(&list, nullptr), nullptr);
  LessonCatalogue one = {entry("A", 1)};
  EXPECT_EQ(catalogue_next(&one, one[0].get()), one[0].get());
  EXPECT_EQ(catalogue_previous(&one, one[0].get()), one[0].get());
}

TEST(CatalogueLists, FindIgnoresLetterCaseOnly) {
  LessonCatalogue list = {entry("LESSON1.FMR", 1), entry("INTRO.FMR", 2), entry("INTRO.FMR", 3)};
  EXPECT_EQ(catalogue_find(&list, "intro.fmr"), list[1].get());
  EXPECT_EQ(catalogue_find(&list, "Lesson1.Fmr"), list[0].get());
  EXPECT_EQ(catalogue_find(&list, "LESSON1.FM"), nullptr);
  EXPECT_EQ(catalogue_find(&list, "LESSON1.FMR "), nullptr);
  EXPECT_EQ(catalogue_find(&list, nullptr), nullptr);
  EXPECT_EQ(catalogue_find(nullptr, "INTRO.FMR"), nullptr);
}

TEST(CatalogueLists, FilterNeedsEveryKeyword) {
  LessonCatalogue list = {entry("A", 1, {"Slice", "Hook"}), entry("B", 2, {"SLICE"}),
                          entry("C", 3, {"Slice "}), entry("D", 4, {})};
  struct Case {
    std::vector<const char*> keywords;
    Names expected;
  };
  const Case cases[] = {
      {{"slice"}, {"A", "B"}},  // letter case ignored; a trailing blank is not
      {{"Slice", "hook"}, {"A"}},
      {{}, {"A", "B", "C", "D"}},
      {{"Fat"}, {}},
  };
  for (const auto& c : cases) {
    auto result = catalogue_filter(&list, c.keywords);
    Names got;
    if (result) {
      for (const auto& e : *result) got.push_back(e->file_name);
    } else {
      EXPECT_TRUE(c.expected.empty());  // no match is null, never an empty list
    }
    EXPECT_EQ(got, c.expected);
  }
  EXPECT_EQ(catalogue_filter(nullptr, {"Slice"}), nullptr);
  auto shared = catalogue_filter(&list, {"Hook"});
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ((*shared)[0].get(), list[0].get());  // entries are shared, not copied
}

TEST(CatalogueLists, KeywordTest) {
  auto e = entry("A", 1, {"Too High", "Poor Sandshots"});
  EXPECT_EQ(entry_has_keyword(*e, "too high"), 1);
  EXPECT_EQ(entry_has_keyword(*e, "POOR SANDSHOTS"), 1);
  EXPECT_EQ(entry_has_keyword(*e, "Too"), 0);
  EXPECT_EQ(entry_has_keyword(*e, nullptr), 0);
  CatalogueEntry damaged;
  damaged.info = {1, 0, 1, 0};  // cut short before the keyword fields
  EXPECT_EQ(entry_has_keyword(damaged, "Slice"), 0);
}

}  // namespace
