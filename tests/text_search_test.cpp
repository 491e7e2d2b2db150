// The text search: the character rule, the quick test on a file's text section, finding the n-th
// occurrence in the page drawer's layout, placing it, and the steps through the catalogue.
#include "search/text_search.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/keys.h"
#include "display/page_draw.h"
#include "display_state/display_state.h"
#include "document/fmr.h"
#include "document/info_block.h"
#include "library/catalogue.h"
#include "library/file_location.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "screen/hotkey_screens.h"
#include "screen/video_bios.h"
#include "search/lesson_number_search.h"
#include "search/text_match.h"
#include "support/fixture_documents.h"
#include "support/test_support.h"
#include "support/viewer_harness.h"
#include "viewer/lesson_viewer.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Sets bit 7 of every character: emphasised text.
std::string emphasised(std::string s) {
  for (char& c : s) c = static_cast<char>(static_cast<unsigned char>(c) | 0x80);
  return s;
}

// ---- The character rule and text_match ----

// The character rule applied at every start in turn, as the plainest reading of it.
int plain_match(const std::vector<uint8_t>& text, int count, const std::string& search) {
  if (count <= 0 || search.empty()) return -1;
  for (std::size_t p = 0; p < static_cast<std::size_t>(count) && p < text.size(); ++p) {
    std::size_t k = 0;
    while (k < search.size() && p + k < text.size() &&
           char_matches(static_cast<uint8_t>(search[k]), text[p + k])) {
      ++k;
    }
    if (k == search.size()) return static_cast<int>(p);
  }
  return -1;
}

TEST(TextMatch, AgreesWithThePlainReadingOfTheRule) {
  // Few letters, each also in its other case, emphasised, and their bit-5 partners, so that
  // matches and near matches are frequent at every distance from the text's end.
  const std::string alphabet = std::string("aAbB@`p ") + '\0' + "\xE1\xC2";
  std::mt19937 random(15);
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n)(random);
  };
  for (int i = 0; i < 20000; ++i) {
    std::vector<uint8_t> text(pick(40));
    for (auto& b : text) b = static_cast<uint8_t>(alphabet[pick(alphabet.size() - 1)]);
    std::string search(1 + pick(4), ' ');
    for (char& c : search) c = alphabet[pick(alphabet.size() - 1)];
    const int count = static_cast<int>(pick(text.size() + 2)) - 1;
    ASSERT_EQ(text_match(text, count, search), plain_match(text, count, search))
        << "text " << std::string(text.begin(), text.end()) << " count " << count << " search "
        << search;
  }
}

struct MatchCase {
  const char* what;
  std::string text;  // every byte text_match may read
  int count;
  std::string search;
  int expected;
};

TEST(TextMatch, CharacterRuleAndBounds) {
  const std::vector<MatchCase> cases = {
      {"lower case finds capitals", "The Weight shift", 16, "weight", 4},
      {"lower case finds all capitals", "SHIFT YOUR WEIGHT", 17, "weight", 11},
      {"emphasised text", "a " + emphasised("Weight") + " b", 10, "weight", 2},
      {"capitals find lower case", "weight", 6, "WEIGHT", 0},
      {"first of two", "ab ab", 5, "ab", 0},
      {"at sign and grave accent", "x`y", 3, "@", 1},
      {"bracket and brace", "{", 1, "[", 0},
      {"digit and the control code 32 below", std::string(1, '\x11'), 1, "1", 0},
      {"blank matches a zero byte", std::string("ball\0", 5), 4, "ball ", 0},
      {"blank does not match a line feed", "ball\nx", 5, "ball ", -1},
      {"search character of 128 or above", emphasised("A"), 1, emphasised("A"), -1},
      {"match runs on past count", "xxab", 3, "ab", 2},
      {"start must lie below count", "xxxab", 3, "ab", -1},
      {"never past the text's end", "abc", 3, "abcd", -1},
      {"empty search text", "abc", 3, "", -1},
      {"count of zero", "abc", 0, "a", -1},
      {"negative count", "abc", -5, "a", -1},
      {"no overlap is text_match's caller's", "aaaa", 4, "aaa", 0},
      {"no match", "fairway", 7, "rough", -1},
  };
  for (const MatchCase& c : cases) {
    const std::vector<uint8_t> text = bytes(c.text);
    EXPECT_EQ(text_match(text, c.count, c.search), c.expected) << c.what;
  }
  EXPECT_EQ(text_match({}, 3, "a"), -1) << "null text";
}

TEST(TextMatch, StopsAtTheEndOfWhatItWasGiven) {
  // The bytes after the given span would complete the match; they must not be read.
  const std::vector<uint8_t> buffer = bytes("grip");
  const std::span<const uint8_t> given(buffer.data(), 3);
  EXPECT_EQ(text_match(given, 3, "grip"), -1);
  EXPECT_EQ(text_match(given, 3, "gri"), 0);
}

// ---- Documents built in memory ----

struct FrameSpec {
  uint16_t page;
  int left, top, width, rows;
};
struct StorySpec {
  std::string text;
  std::vector<FrameSpec> frames;  // in flow order
};

Document make_document(const std::vector<StorySpec>& stories) {
  Document doc;
  doc_init(doc);
  for (const StorySpec& s : stories) {
    auto story = story_new();
    for (const FrameSpec& f : s.frames) {
      Rect r;
      rect_set(r, f.left, f.top, f.left + f.width, f.top + f.rows);
      story->frames.push_back(frame_new(r, f.page));
    }
    story_set_text(*story, s.text);
    doc.stories.push_back(std::move(story));
  }
  for (const auto& story : doc.stories) {
    for (const auto& frame : story->frames) {
      doc.page_count = std::max(doc.page_count, frame->page);
    }
  }
  return doc;
}

// The n-th occurrence as (frame index in document order, offset), or (-1, -1).
std::pair<int, int> find(Document& doc, const std::string& search, int n) {
  TextFrame* frame = nullptr;
  const int offset = occurrence_find(&doc, search, &frame, n);
  if (offset == -1) return {-1, -1};
  int index = 0;
  for (const auto& story : doc.stories) {
    for (const auto& f : story->frames) {
      if (f.get() == frame) return {index, offset};
      ++index;
    }
  }
  return {-2, offset};
}

using Hit = std::pair<int, int>;

TEST(OccurrenceFind, APhraseWrappedByTheLayoutIsFoundOneBrokenByALineFeedIsNot) {
  // Width 10: "The weight " / "shift" — the break is the layout's, not in the text.
  Document wrapped = make_document({{"The weight shift", {{1, 2, 2, 10, 3}}}});
  EXPECT_EQ(find(wrapped, "weight shift", 1), Hit(0, 4));
  Document broken = make_document({{"The weight\nshift", {{1, 2, 2, 40, 3}}}});
  EXPECT_EQ(find(broken, "weight shift", 1), Hit(-1, -1));
}

TEST(OccurrenceFind, ATrailingBlankMatchesAWordAtTheVeryEndOfAStory) {
  Document doc = make_document({{"Hit the ball", {{1, 2, 2, 40, 2}}}});
  EXPECT_EQ(find(doc, "ball ", 1), Hit(0, 8));
  EXPECT_EQ(find(doc, "ball  ", 1), Hit(-1, -1));  // only the one terminator may be read
}

TEST(OccurrenceFind, OccurrencesDoNotOverlap) {
  Document doc = make_document({{"aaaa", {{1, 2, 2, 40, 2}}}});
  EXPECT_EQ(find(doc, "aaa", 1), Hit(0, 0));
  EXPECT_EQ(find(doc, "aaa", 2), Hit(-1, -1));
  Document six = make_document({{"aaaaaa", {{1, 2, 2, 40, 2}}}});
  EXPECT_EQ(find(six, "aaa", 2), Hit(0, 3));
}

TEST(OccurrenceFind, FramesAreVisitedInReadingOrder) {
  // Frame 0 on page 2; frames 1 and 2 on page 1, frame 2 nearer the top left; frame 3 on page 1
  // with the same top + left as frame 2 but later in the list.
  Document doc = make_document({{"grip zero", {{2, 2, 2, 40, 2}}},
                                {"grip one", {{1, 30, 10, 40, 2}}},
                                {"grip two", {{1, 5, 5, 40, 2}}},
                                {"grip three", {{1, 6, 4, 40, 2}}}});
  EXPECT_EQ(find(doc, "grip", 1), Hit(2, 0));
  EXPECT_EQ(find(doc, "grip", 2), Hit(3, 0));
  EXPECT_EQ(find(doc, "grip", 3), Hit(1, 0));
  EXPECT_EQ(find(doc, "grip", 4), Hit(0, 0));
  EXPECT_EQ(find(doc, "grip", 5), Hit(-1, -1));
}

TEST(OccurrenceFind, AnOccurrenceRunningIntoTheNextFrameBelongsToTheFirst) {
  // The first frame takes "square " (one row of 8), the second "clubface".
  Document doc = make_document({{"square clubface", {{1, 2, 2, 8, 1}, {2, 2, 2, 20, 2}}}});
  EXPECT_EQ(find(doc, "square club", 1), Hit(0, 0));
  EXPECT_EQ(find(doc, "clubface", 1), Hit(1, 0));
  // A match that runs on into the next frame: that frame is still searched from its start.
  Document two = make_document({{"aaa aaa", {{1, 2, 2, 4, 1}, {2, 2, 2, 20, 2}}}});
  EXPECT_EQ(find(two, "a a", 1), Hit(0, 2));
  EXPECT_EQ(find(two, "a a", 2), Hit(-1, -1));
  EXPECT_EQ(find(two, "aa", 2), Hit(1, 0));
}

TEST(OccurrenceFind, FramesOnPagesOf32768OrMoreAreNeverVisited) {
  Document doc =
      make_document({{"stance", {{32768, 2, 2, 40, 2}}}, {"stance", {{1, 2, 2, 40, 2}}}});
  EXPECT_EQ(find(doc, "stance", 1), Hit(1, 0));
  EXPECT_EQ(find(doc, "stance", 2), Hit(-1, -1));
}

TEST(OccurrenceFind, NothingForNullOrEmpty) {
  Document doc = make_document({{"tempo", {{1, 2, 2, 40, 2}}}});
  TextFrame* frame = nullptr;
  EXPECT_EQ(occurrence_find(nullptr, "tempo", &frame, 1), -1);
  EXPECT_EQ(occurrence_find(&doc, "", &frame, 1), -1);
  EXPECT_EQ(frame, nullptr);
  Document empty = make_document({{"", {{1, 2, 2, 40, 2}}}});
  EXPECT_EQ(occurrence_find(&empty, "tempo", &frame, 1), -1);
}

// ---- Placing an occurrence ----

TEST(OccurrencePlace, FirstLineOnlyAndNeverPastTheShownCharacters) {
  // Width 10 from column 3, rows from 4: "The weight " / "shift is " / "the key".
  Document doc = make_document({{"The weight shift is the key", {{5, 3, 4, 10, 3}}}});
  TextFrame* frame = nullptr;
  int16_t page = 0;
  Rect r;

  const int weight = occurrence_find(&doc, "weight shift", &frame, 1);
  ASSERT_EQ(weight, 4);
  ASSERT_TRUE(occurrence_place(*frame, weight, 12, page, r));
  EXPECT_EQ(page, 5);
  Rect expected;
  rect_set(expected, 3 + 4, 4, 3 + 10, 5);  // stops at the last shown character, "weight"
  EXPECT_EQ(r, expected);

  const int shift = occurrence_find(&doc, "shift", &frame, 1);
  ASSERT_TRUE(occurrence_place(*frame, shift, 5, page, r));
  rect_set(expected, 3, 5, 3 + 5, 6);  // "shift" shown exactly: the shown count ends it
  EXPECT_EQ(r, expected);

  const int is = occurrence_find(&doc, "is", &frame, 1);
  ASSERT_TRUE(occurrence_place(*frame, is, 2, page, r));
  rect_set(expected, 3 + 6, 5, 3 + 8, 6);  // inside the line: exactly its length
  EXPECT_EQ(r, expected);

  EXPECT_FALSE(occurrence_place(*frame, 500, 2, page, r));
}

// ---- On a machine: files, the catalogue, the messages ----

// Types keys at each key read; notes the text screen at each read, row by row.
class KeyHost : public pc::Host {
 public:
  void present(const pc::Machine&) override {}
  void pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds) override {
    if (why != pc::WaitKind::key_read || !m.keyboard_empty()) return;
    std::string rows;
    const uint8_t* cells = m.display_memory() + m.text_base();
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 80; ++col) rows += static_cast<char>(cells[2 * (row * 80 + col)]);
      rows += '\n';
    }
    screens.push_back(rows);
    if (keys.empty()) throw pc::PowerOff{3};
    const int k = keys.front();
    keys.pop_front();
    m.type_key(static_cast<uint8_t>(k), 0);
  }
  std::deque<int> keys;
  std::vector<std::string> screens;
};

class SearchLibrary : public ::testing::Test {
 protected:
  SearchLibrary() : machine_(config()), scope_(machine_) {
    fs::create_directories(home_.path() / "LESSON");
    fs::create_directories(home_.path() / "ILLUS");
    machine_.set_host(&host_);
    display_state_reset();
    display_select(9);
  }
  ~SearchLibrary() override { display_state_reset(); }
  pc::MachineConfig config() {
    pc::MachineConfig c;
    c.fixed_disk = home_.path();
    c.virtual_clock = true;
    return c;
  }
  // A lesson numbered `number` whose stories are given.
  void lesson(const std::string& name, int16_t number, const std::vector<StorySpec>& stories) {
    Document doc = make_document(stories);
    auto block = info_build(fixture::info(1, number, "Lesson"));
    ASSERT_TRUE(block);
    doc.info = *block;
    doc.info_length = static_cast<int16_t>(block->size());
    ASSERT_TRUE(doc_save("C:\\LESSON\\" + name, &doc));
  }
  void start() {
    drive_config_detect(state_);
    pc::dos_change_dir("LESSON");
    catalogue_scan(state_);
    ASSERT_NE(state_.lesson_catalogue, nullptr);
  }
  fs::path host_file(const std::string& name) const { return home_.path() / "LESSON" / name; }

  // One step: the lesson's file name, the page and the highlighted cells; "" when none.
  std::string step() {
    CatalogueEntry* e = search_next(state_);
    if (e == nullptr) return "";
    const Rect& r = state_.highlight_rect;
    return e->file_name + " p" + std::to_string(state_.found_page) + " " + std::to_string(r.left) +
           "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }

  test_support::TempDir home_;
  pc::Machine machine_;
  pc::MachineScope scope_;
  KeyHost host_;
  app_state state_;
};

TEST_F(SearchLibrary, FileHasTextSearchesTheRawSectionAsOneBlock) {
  lesson("A.FMR", 1,
         {{"Keep your head still", {{1, 2, 2, 40, 2}}}, {"Weight Shift", {{1, 2, 5, 40, 2}}}});
  pc::dos_change_dir("LESSON");
  // Stories are stored one after the other with their terminators: the second starts at 21.
  EXPECT_EQ(file_has_text("A.FMR", "weight"), 21);
  EXPECT_EQ(file_has_text("a.fmr", "HEAD"), 10);
  // A trailing blank matches the first story's terminator.
  EXPECT_EQ(file_has_text("A.FMR", "still "), 15);
  EXPECT_EQ(file_has_text("A.FMR", "slice"), -1);
  EXPECT_EQ(file_has_text("A.FMR", ""), -1);
  EXPECT_EQ(file_has_text("MISSING.FMR", "head"), -1);
  EXPECT_EQ(file_has_text(nullptr, "head"), -1);
}

TEST_F(SearchLibrary, FileHasTextRefusesDamagedFiles) {
  lesson("A.FMR", 1, {{"Keep your head still", {{1, 2, 2, 40, 2}}}});
  pc::dos_change_dir("LESSON");
  const fs::path path = host_file("A.FMR");
  std::string original;
  {
    std::ifstream in(path, std::ios::binary);
    original.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto patched = [&](std::size_t at, uint32_t value) {
    std::string s = original;
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(value >> (8 * i));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << s;
  };
  // Only the low word of the text length counts.
  patched(16, 0x7FFF0000u | 21u);
  EXPECT_EQ(file_has_text("A.FMR", "head"), 10);
  // A length reaching past the end of the file.
  patched(16, 0xFFFF);
  EXPECT_EQ(file_has_text("A.FMR", "head"), -1);
  // An offset past the end of the file.
  patched(12, 0x7FFFFFF0u);
  EXPECT_EQ(file_has_text("A.FMR", "head"), -1);
  // Shorter than a header.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << original.substr(0, 20);
  EXPECT_EQ(file_has_text("A.FMR", "head"), -1);
}

TEST_F(SearchLibrary, StepsThroughTheLessonsInCatalogueOrder) {
  // Lesson 1: two occurrences on page 1, one on page 2. Lesson 2: none. Lesson 3: one, but its
  // file goes away after the scan. Lesson 4: one, emphasised and in capitals.
  lesson("LESSON1.FMR", 1,
         {{"Shift your weight. Weight moves.", {{1, 3, 2, 40, 3}}},
          {"Then the weight", {{2, 3, 4, 40, 2}}}});
  lesson("LESSON2.FMR", 2, {{"Grip and stance", {{1, 3, 2, 40, 3}}}});
  lesson("LESSON3.FMR", 3, {{"weight", {{1, 3, 2, 40, 3}}}});
  lesson("LESSON4.FMR", 4, {{"A " + emphasised("WEIGHT") + " shift", {{3, 10, 6, 40, 3}}}});
  start();
  fs::remove(host_file("LESSON3.FMR"));

  EXPECT_EQ(search_next(state_), nullptr) << "no search active";
  state_.search_text = "weight";
  state_.search_restart = 1;
  EXPECT_EQ(step(), "LESSON1.FMR p1 14,2-20,3");
  EXPECT_EQ(state_.highlight_active, 1);
  EXPECT_EQ(state_.start_at_first_page, 0);
  EXPECT_EQ(state_.search_occurrence, 1);
  EXPECT_EQ(step(), "LESSON1.FMR p1 22,2-28,3");
  EXPECT_EQ(step(), "LESSON1.FMR p2 12,4-18,5");
  EXPECT_EQ(step(), "LESSON4.FMR p3 12,6-18,7");
  EXPECT_EQ(state_.search_lesson_index, 3);
  state_.start_at_first_page = 1;
  EXPECT_EQ(step(), "");
  EXPECT_EQ(state_.highlight_active, 0);
  EXPECT_EQ(state_.start_at_first_page, 1);
  EXPECT_EQ(state_.search_lesson_index, 4);
  EXPECT_EQ(step(), "") << "exhausted until a new search";

  state_.search_restart = 1;
  EXPECT_EQ(step(), "LESSON1.FMR p1 14,2-20,3");
}

TEST_F(SearchLibrary, ALessonRewrittenAfterTheScanIsSearchedAsItIsNow) {
  lesson("LESSON1.FMR", 1, {{"Grip and stance", {{1, 3, 2, 40, 3}}}});
  // A library that has stood a while: the scan's knowledge of the file counts while it is so.
  fs::last_write_time(host_file("LESSON1.FMR"),
                      fs::file_time_type::clock::now() - std::chrono::hours(1));
  start();
  state_.search_text = "grip";
  state_.search_restart = 1;
  EXPECT_EQ(step(), "LESSON1.FMR p1 3,2-7,3");
  // Rewritten with a longer text: the word lies beyond the section the scan saw.
  lesson("LESSON1.FMR", 1, {{"Grip and stance, and then tempo", {{1, 3, 2, 40, 3}}}});
  state_.search_text = "tempo";
  state_.search_restart = 1;
  EXPECT_EQ(step(), "LESSON1.FMR p1 29,2-34,3");
}

TEST_F(SearchLibrary, SearchStartReportsATextThatIsNowhere) {
  lesson("LESSON1.FMR", 1, {{"Grip and stance", {{1, 3, 2, 40, 3}}}});
  start();
  text_mode_on();
  host_.keys = {key::escape};
  EXPECT_EQ(search_start(state_, "slice"), 0);
  ASSERT_EQ(host_.screens.size(), 1u);
  EXPECT_NE(host_.screens[0].find("  This word or phrase could not"), std::string::npos);
  EXPECT_EQ(*state_.search_text, "slice");

  // An empty text finds nothing and says so too.
  host_.keys = {key::escape};
  EXPECT_EQ(search_start(state_, ""), 0);
  ASSERT_EQ(host_.screens.size(), 2u);
  EXPECT_NE(host_.screens[1].find("  be located in the Fore Mentor"), std::string::npos);
}

TEST_F(SearchLibrary, SearchNextReportingTellsOnlyAnActiveSearchIsExhausted) {
  lesson("LESSON1.FMR", 1, {{"Grip and stance", {{1, 3, 2, 40, 3}}}});
  start();
  text_mode_on();
  EXPECT_EQ(search_next_reporting(state_), nullptr);
  EXPECT_TRUE(host_.screens.empty()) << "no search, no message";

  state_.search_text = "tempo";
  state_.search_restart = 1;
  host_.keys = {'x'};
  EXPECT_EQ(search_next_reporting(state_), nullptr);
  ASSERT_EQ(host_.screens.size(), 1u);
  // The message ends in a line feed, which in a text-mode box of three rows scrolls its first
  // line away; the viewer shows it in graphics, where every line stands.
  EXPECT_NE(host_.screens[0].find("  word or phrase could be located"), std::string::npos);
  EXPECT_NE(host_.screens[0].find("  in the Fore Mentor tutorial."), std::string::npos);
}

// ---- In the lesson viewer ----

using Seen = std::vector<std::string>;

// Lessons 1 to 3 of one frame a page (columns 2-59, rows 2-5): two hits on page 1 of lesson 1,
// one on its page 2, none in lesson 2, one in lesson 3. Each key wait is named after the page
// shown (with its highlighted cells) and tells whether the page was drawn again since the wait
// before: a mark put into an empty part of the page survives only when it was not.
class SearchViewer : public viewer_harness::Library {
 protected:
  void lay_out() {
    add("LESSON", "LESSON1.FMR", viewer_harness::lesson(1),
        {"Weight here and weight there", "more WEIGHT"});
    add("LESSON", "LESSON2.FMR", viewer_harness::lesson(2), {"no match here"});
    add("LESSON", "LESSON3.FMR", viewer_harness::lesson(3), {"a " + emphasised("weight")});
    start();
    graphics_mode_on();
    highlighted("LESSON1.FMR", 1, 2, 8);
    highlighted("LESSON1.FMR", 1, 18, 24);
    highlighted("LESSON1.FMR", 2, 7, 13);
    highlighted("LESSON3.FMR", 1, 4, 10);
    pc::video_set_mode(3);
    host_.identify = [this] { return seen_now(); };
  }
  // The reference: the page drawn alone and the cells of row 2 from `left` to `right` inverted.
  void highlighted(const std::string& name, int page, int left, int right) {
    Rect cells;
    rect_set(cells, left, 2, right, 3);
    references_[name + ":" + std::to_string(page) + " " + std::to_string(left) + "-" +
                std::to_string(right)] = render("LESSON", name, page, &cells);
  }
  std::string seen_now() {
    if (machine_.video().mode != 6) return "text";
    uint8_t& mark = machine_.display_memory()[viewer_harness::screen_base + mark_offset];
    const bool kept = marked_ && mark == mark_value;
    if (kept) mark = unmarked_;
    std::string name = identify();
    unmarked_ = mark;
    mark = mark_value;
    marked_ = true;
    return kept ? name + " kept" : name;
  }
  static constexpr std::size_t mark_offset = 80 * 80 + 70;  // row 160, pixels 560-567
  static constexpr uint8_t mark_value = 0x5A;
  bool marked_ = false;
  uint8_t unmarked_ = 0;
};

using viewer_harness::ext;
using viewer_harness::plain;

TEST_F(SearchViewer, ReturnGoesFromHitToHitThroughTheLessons) {
  lay_out();
  keys({plain(key::enter), plain(key::enter), plain(key::enter), plain(key::enter), plain('x'),
        plain(key::escape)});
  EXPECT_EQ(search_start(state_, "weight"), 1);
  EXPECT_EQ(host_.seen, (Seen{"LESSON1.FMR:1 2-8",
                              // the highlight moves on the same page, without drawing it again
                              "LESSON1.FMR:1 18-24 kept",
                              // another page, then another lesson
                              "LESSON1.FMR:2 7-13", "LESSON3.FMR:1 4-10",
                              // the message, over the page without its highlight; then the page
                              "? kept", "LESSON3.FMR:1 kept"}));
  EXPECT_EQ(state_.highlight_active, 0);
  EXPECT_EQ(state_.start_at_first_page, 1);
  EXPECT_EQ(machine_.video().mode, 3);
}

TEST_F(SearchViewer, AfterTheLastHitReturnKeepsTellingThereIsNoMore) {
  lay_out();
  keys({ext(key::right), ext(key::right), plain(key::enter), plain('x'), plain(key::enter),
        plain('x'), plain(key::escape)});
  state_.search_text = "weight";
  state_.search_restart = 0;
  state_.search_lesson_index = 3;  // past the last lesson: exhausted
  viewer_search_hook(search_next_reporting);
  view_lesson(state_, entry("LESSON3.FMR"));
  EXPECT_EQ(host_.seen, (Seen{"LESSON3.FMR:1", "LESSON1.FMR:1", "LESSON1.FMR:2", "? kept",
                              "LESSON1.FMR:2 kept", "? kept", "LESSON1.FMR:2 kept"}));
}

TEST_F(SearchViewer, ReturnWithoutASearchDoesNothing) {
  lay_out();
  viewer_search_hook(search_next_reporting);
  keys({plain(key::enter), plain(key::escape)});
  view_lesson(state_, entry("LESSON1.FMR"));
  EXPECT_EQ(host_.seen, (Seen{"LESSON1.FMR:1", "LESSON1.FMR:1 kept"}));
}

TEST_F(SearchViewer, TheSearchGoesOnInALessonOpenedByNumber) {
  lay_out();
  keys({plain(key::escape)});
  EXPECT_EQ(search_start(state_, "WEIGHT"), 1);
  // The lesson-number window: Up to 2, RETURN views lesson 2 at page 1; RETURN there goes on
  // from the first hit to the second, in lesson 1; ESC, ESC.
  keys(
      {ext(key::up), plain(key::enter), plain(key::enter), plain(key::escape), plain(key::escape)});
  lesson_number_search(state_);
  EXPECT_EQ(host_.seen, (Seen{"LESSON1.FMR:1 2-8", "text", "text", "LESSON2.FMR:1",
                              "LESSON1.FMR:1 18-24", "text"}));
}

TEST_F(SearchViewer, TheDialogSearchesAndAsksAgainWhenNothingIsFound) {
  lay_out();
  // "slice" is nowhere: the message, then the field again with the same text, which is
  // changed into "weight" (five Dels at its start) and found.
  keys({plain('s'), plain('l'), plain('i'), plain('c'), plain('e'), plain(key::enter), plain('x')});
  for (int i = 0; i < 5; ++i) keys({ext(key::del)});
  keys({plain('w'), plain('e'), plain('i'), plain('g'), plain('h'), plain('t'), plain(key::enter),
        plain(key::escape)});
  search_text_dialog(state_);
  ASSERT_EQ(host_.seen.size(), 20u);
  EXPECT_EQ(host_.seen[6], "text");  // the could-not-be-located message
  EXPECT_EQ(host_.seen[19], "LESSON1.FMR:1 2-8");
  // Once a lesson was viewed the window is closed.
  EXPECT_EQ(state_.top_window, nullptr);
  EXPECT_EQ(*state_.search_text, "weight");
}

TEST_F(SearchViewer, LessonNumbersWrapBothWaysAndAMissingLessonIsReported) {
  lay_out();
  // Down from 1 is 25 (not catalogued: on a fixed disk nothing is shown); Up from 25 is 1, and
  // Right is Up: 2; Left is Down: 1.
  keys({ext(key::down), plain(key::enter), ext(key::up), ext(key::right), ext(key::left),
        plain(key::enter), plain(key::escape), plain(key::escape)});
  lesson_number_search(state_);
  EXPECT_EQ(host_.seen,
            (Seen{"text", "text", "text", "text", "text", "text", "LESSON1.FMR:1", "text"}));
}

TEST_F(SearchViewer, OnADisketteAMissingLessonIsNamedAndTheFunctionKeysStayLive) {
  lay_out();
  state_.drive_config = drive_one_diskette;
  static int credits = 0, printer = 0;
  credits = printer = 0;
  hotkey_screens().show_credits = [](app_state&) { ++credits; };
  hotkey_screens().printer_menu = [](app_state&) { ++printer; };
  // What the text screen shows on rows 10-14 (the number field, the message), at each key wait.
  host_.identify = [this] {
    if (machine_.video().mode == 6) return identify();
    const uint8_t* cells = machine_.display_memory() + machine_.text_base();
    std::string rows;
    for (int row = 9; row <= 13; ++row) {
      for (int col = 0; col < 80; ++col) rows += static_cast<char>(cells[2 * (row * 80 + col)]);
    }
    return rows;
  };
  keys({ext(key::down), plain(key::enter), plain('x'), ext(key::f2), ext(key::f10),
        plain(key::escape)});
  lesson_number_search(state_);
  hotkey_screens() = HotkeyScreens{};
  ASSERT_EQ(host_.seen.size(), 6u);
  // The number field: row 6 of the window, screen row 10.
  EXPECT_NE(host_.seen[1].find(" Lesson 25 "), std::string::npos);
  EXPECT_NE(host_.seen[2].find("  Cannot locate the file LESSON25.FMR"), std::string::npos);
  EXPECT_NE(host_.seen[3].find(" Lesson 25 "), std::string::npos) << "the window stays";
  EXPECT_EQ(credits, 1);
  EXPECT_EQ(printer, 1);
}

}  // namespace
