#include "display/page_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "display_state/display_state.h"
#include "document/document.h"
#include "pc/machine.h"
#include "raster/raster.h"

namespace {

Rect cells(int left, int top, int right, int bottom) {
  Rect r;
  rect_set(r, left, top, right, bottom);
  return r;
}

// Text bytes with bit 7 set: emphasised.
std::string emph(const std::string& s) {
  std::string out = s;
  for (auto& c : out) c = static_cast<char>(static_cast<unsigned char>(c) | 0x80);
  return out;
}

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.c_str()); }

// ---- line breaking

struct Slot {
  int start;  // offset in the text, -1 for an empty row
  int advance, shown;
};
struct LayoutCase {
  const char* name;
  std::string text;
  int count;  // -1: the whole text
  int width, rows;
  int consumed;
  std::vector<Slot> slots;
};

TEST(FrameLayoutTest, BreaksLinesByTheRules) {
  const LayoutCase cases[] = {
      {"spaces at the break are consumed, not shown",
       "aaaa bbbb cccc",
       -1,
       10,
       3,
       14,
       {{0, 10, 9}, {10, 4, 4}, {-1, 0, 0}}},
      {"a run of spaces reaching the width is cut there",
       "ab      cd",
       -1,
       5,
       3,
       10,
       {{0, 5, 2}, {5, 5, 5}, {-1, 0, 0}}},
      {"a word that fits exactly takes its space",
       "abcde fgh",
       -1,
       5,
       2,
       9,
       {{0, 6, 5}, {6, 3, 3}}},
      {"a leading line feed gives an empty row",
       "\nabc",
       -1,
       10,
       3,
       4,
       {{0, 1, 0}, {1, 3, 3}, {-1, 0, 0}}},
      {"a single line feed", "\n", -1, 10, 3, 1, {{0, 1, 0}, {-1, 0, 0}, {-1, 0, 0}}},
      {"a word too long for the frame takes nothing",
       "abcdefghijkl",
       -1,
       5,
       2,
       0,
       {{-1, 0, 0}, {-1, 0, 0}}},
      {"a too long word after a short one waits for the next frame",
       "ab abcdefghij",
       -1,
       5,
       3,
       3,
       {{0, 3, 2}, {-1, 0, 0}, {-1, 0, 0}}},
      {"a break after a hyphen shows the hyphen",
       "well-known fact",
       -1,
       8,
       3,
       15,
       {{0, 5, 5}, {5, 6, 5}, {11, 4, 4}}},
      {"the count ends the text early", "abcdef", 3, 10, 2, 3, {{0, 3, 3}, {-1, 0, 0}}},
      {"an emphasised space is a space",
       "ab" + emph(" ") + "cd",
       -1,
       3,
       2,
       5,
       {{0, 3, 2}, {3, 2, 2}}},
      {"more text than rows", "one two three four", -1, 4, 2, 8, {{0, 4, 3}, {4, 4, 3}}},
  };
  for (const auto& c : cases) {
    auto frame = frame_new(cells(1, 1, 1 + c.width, 1 + c.rows), 1);
    const uint8_t* text = bytes(c.text);
    const int count = c.count < 0 ? static_cast<int>(c.text.size()) : c.count;
    EXPECT_EQ(frame_layout(text, static_cast<uint16_t>(count), *frame), c.consumed) << c.name;
    ASSERT_EQ(frame->lines.size(), c.slots.size());
    for (std::size_t i = 0; i < c.slots.size(); ++i) {
      const LineSlot& s = frame->lines[i];
      const Slot& want = c.slots[i];
      EXPECT_EQ(s.start == nullptr ? -1 : static_cast<int>(s.start - text), want.start)
          << c.name << " row " << i;
      EXPECT_EQ(s.advance, want.advance) << c.name << " row " << i;
      EXPECT_EQ(s.shown, want.shown) << c.name << " row " << i;
    }
  }
}

TEST(FrameLayoutTest, ANullTextOrAFrameWithoutRowsTakesNothing) {
  auto frame = frame_new(cells(1, 1, 10, 3), 1);
  frame->lines[0] = LineSlot{bytes("x"), 1, 1};
  EXPECT_EQ(frame_layout(nullptr, 5, *frame), 0);
  EXPECT_EQ(frame->lines[0].start, nullptr);
  auto flat = frame_new(cells(1, 4, 10, 4), 1);
  EXPECT_EQ(frame_layout(bytes("text"), 4, *flat), 0);
}

TEST(FrameLayoutTest, TextFlowsOnThroughTheFramesOfAStory) {
  Story story;
  // 3 rows of 20 columns on page 1, then a frame on page 2.
  story_set_text(story, "aaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbb ccccccccccccccccccc fourth line");
  story.frames.push_back(frame_new(cells(1, 1, 21, 4), 1));
  story.frames.push_back(frame_new(cells(1, 1, 21, 1), 2));  // no rows: takes nothing
  story.frames.push_back(frame_new(cells(1, 1, 21, 4), 2));
  story_layout(story);
  EXPECT_EQ(story.frames[2]->lines[0].start - story.text.data(), 60);
  EXPECT_EQ(story.frames[2]->lines[0].shown, 11);
}

TEST(FrameLayoutTest, ATooLongWordBeginsTheNextFrame) {
  Story story;
  story_set_text(story, "ab abcdefghij");
  story.frames.push_back(frame_new(cells(1, 1, 6, 3), 2));
  story.frames.push_back(frame_new(cells(1, 1, 21, 3), 3));
  story_layout(story);
  EXPECT_EQ(story.frames[1]->lines[0].start - story.text.data(), 3);
  EXPECT_EQ(story.frames[1]->lines[0].shown, 10);
}

// ---- drawing

class PageDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { use(9); }
  void TearDown() override {
    scope_.reset();
    machine_.reset();
    display_state_reset();
  }

  // A machine with the adapter's display values and a font whose glyphs are ink on their left
  // half and paper on their right half (the space all paper).
  void use(int adapter) {
    scope_.reset();
    machine_.reset();
    display_state_reset();
    pc::MachineConfig config;
    config.adapter = adapter;
    machine_ = std::make_unique<pc::Machine>(config);
    scope_ = std::make_unique<pc::MachineScope>(*machine_);
    display_select(static_cast<int16_t>(adapter));
    auto font = std::make_unique<uint8_t[]>(font_size);
    for (std::size_t i = 0; i < font_size; ++i) font[i] = (i % font_plane) == ' ' ? 0xFF : 0x0F;
    display_state().font = std::move(font);
    screen_clear();
  }

  // Whether page pixel (x, y) holds ink.
  bool ink(int x, int y) const {
    const DisplayState& ds = display_state();
    const int sx = x - ds.screen.screen_rect.left, sy = y - ds.screen.screen_rect.top;
    const bool hercules = ds.display_layout == layout_hercules;
    const int banks = hercules ? 4 : 2;
    const uint32_t at = ds.screen.video_memory + 0x2000 * (sy % banks) +
                        ds.screen.bytes_per_row * (sy / banks) + sx / 8;
    return ((machine_->display_memory()[at] >> (7 - sx % 8)) & 1) == 0;
  }
  // The ink pattern of page row y from x, one character a pixel ('#' ink, '.' paper).
  std::string row(int x, int y, int n) const {
    std::string s;
    for (int i = 0; i < n; ++i) s += ink(x + i, y) ? '#' : '.';
    return s;
  }

  Document document_with(const std::vector<std::pair<std::string, Rect>>& stories,
                         uint16_t page = 1) {
    Document doc;
    for (const auto& [text, rect] : stories) {
      doc.stories.push_back(story_new());
      story_set_text(*doc.stories.back(), text);
      doc.stories.back()->frames.push_back(frame_new(rect, page));
    }
    doc.page_count = page;
    doc_bind_display(doc);
    return doc;
  }

  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<pc::MachineScope> scope_;
};

TEST_F(PageDrawTest, BindCopiesTheDisplayState) {
  set_draw_mode(7);
  Document doc;
  doc_bind_display(doc);
  EXPECT_EQ(doc.line_height, 8);
  EXPECT_EQ(doc.display_adapter, 9);
  EXPECT_EQ(doc.display_layout, layout_cga);
  EXPECT_EQ(doc.video_memory, video_memory_b800);
  EXPECT_EQ(doc.bytes_per_row, 80);
  EXPECT_EQ(doc.screen_rect, cells(-8, -8, 632, 192));
  EXPECT_EQ(doc.page_rect, cells(0, 0, 624, 184));
  EXPECT_EQ(doc.draw_mode, 7);
  EXPECT_EQ(doc.inverse_byte, 0xFF);
}

TEST_F(PageDrawTest, ScreenClearKeepsThePageRectAndLeavesPaperMode) {
  std::memset(machine_->display_memory(), 0, pc::display_memory_size);
  set_draw_mode(1);
  screen_clear();
  EXPECT_EQ(display_state().page_rect, cells(0, 0, 624, 184));
  EXPECT_EQ(display_state().draw_mode, 7);
  EXPECT_FALSE(ink(-8, -8));
  EXPECT_FALSE(ink(631, 191));
}

TEST_F(PageDrawTest, PlainTextIsInkOnPaperAtTheFramesCells) {
  Document doc = document_with({{"ab", cells(3, 2, 20, 3)}});
  page_draw(doc, 1, true);
  EXPECT_EQ(row(16, 8, 16), "####....####....");
  EXPECT_EQ(row(32, 8, 8), "........");
  EXPECT_EQ(row(16, 16, 8), "........");  // the row below the line
}

struct BarCase {
  const char* name;
  std::string text;
  int from;  // page x where the expected pattern starts, on row 0
  const char* pattern;
};

TEST_F(PageDrawTest, EmphasisIsDrawnReversedOnAnInkBar) {
  const BarCase cases[] = {
      // The bar starts one pixel left of the run and stops at the next character.
      {"in the middle of a line", "ab " + emph("cd") + " ef", 16,
       ".......#....####....####........####...."},
      // A run that ends the line reaches the frame's right edge, (21 - 1) * 8.
      {"at the end of a line", "ab " + emph("cd"), 152, "########........"},
      {"the last character alone", "abc" + emph("d"), 16, "####...#....####"},
      {"the last character alone, to the edge", "abc" + emph("d"), 152, "########........"},
  };
  for (const auto& c : cases) {
    screen_clear();
    Document doc = document_with({{c.text, cells(1, 1, 21, 2)}});
    page_draw(doc, 1, true);
    EXPECT_EQ(row(c.from, 0, static_cast<int>(std::strlen(c.pattern))), c.pattern) << c.name;
  }
}

TEST_F(PageDrawTest, ABarAtColumnOneIsClippedToThePage) {
  Document doc = document_with({{emph("a") + "b", cells(1, 1, 21, 2)}});
  page_draw(doc, 1, true);
  EXPECT_FALSE(ink(-1, 0));  // the bar's extra pixel lies left of the page
  EXPECT_EQ(row(0, 0, 16), "....########....");
}

TEST_F(PageDrawTest, EqualKeysDrawInListOrderAndSmallerKeysFirst) {
  // A picture at column 10, row 1 (key 31), a frame at column 10, row 2 (key 32) and a picture
  // at column 11, row 1 (key 34), all three moved onto the frame's first character.
  Document doc = document_with({{emph("X"), cells(10, 2, 20, 3)}});
  auto first = picture_new(cells(10, 1, 11, 2), 1);
  auto last = picture_new(cells(11, 1, 12, 2), 1);
  for (Picture* p : {last.get(), first.get()}) {
    rect_set(p->image_rect, 0, 0, 8, 1);
    p->row_bytes = 1;
    p->y_offset = 8;
    p->image_length = 2;
    p->name = "P";
  }
  first->image = {0x00, 0x00};  // solid ink
  last->x_offset = -8;
  last->image = {0x00, 0xCF};               // ink at its pixels 2 and 3 only
  doc.pictures.push_back(std::move(last));  // listed first, drawn last: its key is larger
  doc.pictures.push_back(std::move(first));
  page_draw(doc, 1, true);
  // The frame covers the first picture (its glyph lit on its bar); the last picture comes on top.
  EXPECT_EQ(row(72, 8, 8), "..######");
}

TEST_F(PageDrawTest, EqualKeysKeepStoryOrder) {
  // Keys 3 * 11 + 1 and 3 * 10 + 4 are equal; the second story's plain "ZZ" overlaps the first
  // story's emphasised X on page row 4 and is drawn after it.
  Document doc =
      document_with({{"\n\n\n" + emph("X"), cells(11, 1, 20, 5)}, {"ZZ", cells(10, 4, 20, 5)}});
  page_draw(doc, 1, true);
  EXPECT_EQ(row(80, 24, 8), "########");
  std::swap(doc.stories[0], doc.stories[1]);
  page_draw(doc, 1, true);
  EXPECT_EQ(row(80, 24, 8), "....####");
}

TEST_F(PageDrawTest, PagesWithoutItemsDrawOnlyTheClearing) {
  Document doc = document_with({{"text", cells(1, 1, 20, 2)}}, 2);
  for (uint16_t page : {0, 1, 3}) {
    std::memset(machine_->display_memory(), 0, pc::display_memory_size);
    page_draw(doc, page, true);
    EXPECT_FALSE(ink(0, 0)) << page;
    EXPECT_FALSE(ink(623, 183)) << page;
    EXPECT_TRUE(ink(-1, 0)) << page;  // outside the page nothing changes
  }
  std::memset(machine_->display_memory(), 0, pc::display_memory_size);
  page_draw(doc, 3, false);
  EXPECT_TRUE(ink(100, 100));
}

TEST_F(PageDrawTest, AStoryContinuesFromPageTwoToPageThree) {
  Document doc;
  doc.stories.push_back(story_new());
  story_set_text(*doc.stories[0], "aaaa bbbb cccc");
  doc.stories[0]->frames.push_back(frame_new(cells(1, 1, 6, 2), 2));
  doc.stories[0]->frames.push_back(frame_new(cells(1, 5, 6, 7), 3));
  doc.page_count = 3;
  doc_bind_display(doc);
  page_draw(doc, 3, true);
  EXPECT_TRUE(ink(0, 32));  // "bbbb" on row 5 of page 3
  EXPECT_TRUE(ink(24, 32));
  EXPECT_FALSE(ink(32, 32));  // its fifth cell stays empty
  EXPECT_TRUE(ink(0, 40));    // "cccc" on row 6
  EXPECT_FALSE(ink(0, 0));    // page 2's frame is not drawn here
}

TEST_F(PageDrawTest, TheHerculesLayoutDrawsTheSamePage) {
  use(7);
  Document doc = document_with({{"ab " + emph("c"), cells(3, 2, 20, 3)}});
  page_draw(doc, 1, true);
  EXPECT_EQ(row(16, 8, 24), "####....####...........#");
  EXPECT_EQ(row(40, 8, 8), "....####");
}

}  // namespace
