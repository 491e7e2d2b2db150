#include "document/document.h"

#include <gtest/gtest.h>

namespace {

Rect cells(int left, int top, int right, int bottom) {
  Rect r;
  rect_set(r, left, top, right, bottom);
  return r;
}

TEST(DocumentTest, InitClearsTheDocumentAndKeepsTheSnapshot) {
  Document doc;
  doc.stories.push_back(story_new());
  doc.pictures.push_back(picture_new(cells(1, 1, 2, 2), 1));
  doc.info = {1, 2, 3};
  doc.info_length = 3;
  doc.page_count = 4;
  doc.line_height = 8;
  doc.bytes_per_row = 80;
  doc.page_rect = cells(0, 0, 624, 184);
  doc_init(doc);
  EXPECT_TRUE(doc.stories.empty());
  EXPECT_TRUE(doc.pictures.empty());
  EXPECT_TRUE(doc.info.empty());
  EXPECT_EQ(doc.info_length, 0);
  EXPECT_EQ(doc.page_count, 0);
  EXPECT_EQ(doc.line_height, 0);
  EXPECT_EQ(doc.bytes_per_row, 80);
  EXPECT_EQ(doc.page_rect, cells(0, 0, 624, 184));
}

struct FrameCase {
  int top, bottom;
  bool made;
  std::size_t slots;
};

TEST(DocumentTest, FrameNewGivesOneSlotPerRowAndRefusesAnUpsideDownRectangle) {
  const FrameCase cases[] = {{3, 6, true, 3}, {5, 5, true, 0}, {6, 5, false, 0}, {-2, 1, true, 3}};
  for (const auto& c : cases) {
    auto frame = frame_new(cells(2, c.top, 40, c.bottom), 7);
    ASSERT_EQ(frame != nullptr, c.made) << c.top << " " << c.bottom;
    if (!frame) continue;
    EXPECT_EQ(frame->lines.size(), c.slots);
    EXPECT_EQ(frame->rect, cells(2, c.top, 40, c.bottom));
    EXPECT_EQ(frame->page, 7);
  }
}

TEST(DocumentTest, PictureNewStartsWithoutImageOrName) {
  auto p = picture_new(cells(3, 4, 10, 9), 2);
  EXPECT_EQ(p->rect, cells(3, 4, 10, 9));
  EXPECT_EQ(p->page, 2);
  EXPECT_TRUE(p->image.empty());
  EXPECT_TRUE(p->name.empty());
  EXPECT_EQ(p->image_length, 0);
  EXPECT_EQ(p->x_offset, 0);
  EXPECT_EQ(p->y_offset, 0);
}

// A document of two stories: the first with frames on pages 1, 2 and 3, the second with one.
Document two_stories(TextFrame*& a, TextFrame*& b, TextFrame*& c, TextFrame*& d) {
  Document doc;
  for (int s = 0; s < 2; ++s) {
    doc.stories.push_back(story_new());
    story_set_text(*doc.stories.back(), s == 0 ? "first" : "second");
  }
  for (int page = 1; page <= 3; ++page) {
    doc.stories[0]->frames.push_back(frame_new(cells(1, 1, 10, 3), static_cast<uint16_t>(page)));
  }
  doc.stories[1]->frames.push_back(frame_new(cells(1, 5, 10, 8), 1));
  a = doc.stories[0]->frames[0].get();
  b = doc.stories[0]->frames[1].get();
  c = doc.stories[0]->frames[2].get();
  d = doc.stories[1]->frames[0].get();
  return doc;
}

TEST(DocumentTest, FrameRemoveUnlinksFromHeadOrMiddleAndTakesTheStoryWithTheLastFrame) {
  TextFrame *a, *b, *c, *d;
  Document doc = two_stories(a, b, c, d);
  Story* first = doc.stories[0].get();
  frame_remove(&doc, first, b);  // middle
  ASSERT_EQ(first->frames.size(), 2u);
  EXPECT_EQ(first->frames[0].get(), a);
  EXPECT_EQ(first->frames[1].get(), c);
  frame_remove(&doc, first, a);  // head
  ASSERT_EQ(first->frames.size(), 1u);
  EXPECT_EQ(first->frames[0].get(), c);
  frame_remove(&doc, first, c);  // last: the story goes too
  ASSERT_EQ(doc.stories.size(), 1u);
  EXPECT_EQ(doc.stories[0]->frames[0].get(), d);
}

TEST(DocumentTest, RemovingWithANullArgumentOrAStrangerDoesNothing) {
  TextFrame *a, *b, *c, *d;
  Document doc = two_stories(a, b, c, d);
  frame_remove(nullptr, doc.stories[0].get(), a);
  frame_remove(&doc, nullptr, a);
  frame_remove(&doc, doc.stories[0].get(), nullptr);
  frame_remove(&doc, doc.stories[0].get(), d);  // d belongs to the other story
  picture_remove(&doc, nullptr);
  picture_remove(nullptr, nullptr);
  EXPECT_EQ(doc.stories.size(), 2u);
  EXPECT_EQ(doc.stories[0]->frames.size(), 3u);
  EXPECT_EQ(doc.stories[1]->frames.size(), 1u);
}

TEST(DocumentTest, PictureRemoveUnlinksOnePicture) {
  Document doc;
  for (int i = 0; i < 3; ++i) doc.pictures.push_back(picture_new(cells(i + 1, 1, 5, 5), 1));
  Picture* middle = doc.pictures[1].get();
  Picture* last = doc.pictures[2].get();
  picture_remove(&doc, middle);
  ASSERT_EQ(doc.pictures.size(), 2u);
  EXPECT_EQ(doc.pictures[1].get(), last);
}

TEST(DocumentTest, FreeReleasesStoriesWithoutFramesPicturesAndTheBlock) {
  Document doc;
  doc.stories.push_back(story_new());  // no frame at all
  story_set_text(*doc.stories.back(), "orphan");
  TextFrame *a, *b, *c, *d;
  Document other = two_stories(a, b, c, d);
  for (auto& s : other.stories) doc.stories.push_back(std::move(s));
  doc.pictures.push_back(picture_new(cells(1, 1, 2, 2), 3));
  doc.info.assign(60, 0);
  doc.info_length = 60;
  doc.page_count = 3;
  doc_free(doc);
  EXPECT_TRUE(doc.stories.empty());
  EXPECT_TRUE(doc.pictures.empty());
  EXPECT_TRUE(doc.info.empty());
  EXPECT_EQ(doc.info_length, 0);
  EXPECT_EQ(doc.page_count, 0);
  doc_free(doc);  // an empty document: nothing to do
  EXPECT_TRUE(doc.stories.empty());
}

TEST(DocumentTest, BuildingOperationsPushAtTheHead) {
  Document doc;
  Story* s1 = story_push(doc, cells(1, 1, 20, 4), 1);
  ASSERT_NE(s1, nullptr);
  EXPECT_EQ(s1->capacity, 256);
  ASSERT_EQ(s1->text.size(), 256u);
  EXPECT_EQ(s1->text[0], 0);
  ASSERT_EQ(s1->frames.size(), 1u);
  Story* s2 = story_push(doc, cells(1, 5, 20, 8), 2);
  EXPECT_EQ(doc.stories[0].get(), s2);
  EXPECT_EQ(doc.stories[1].get(), s1);
  EXPECT_EQ(story_push(doc, cells(1, 5, 20, 4), 1), nullptr);
  EXPECT_EQ(doc.stories.size(), 2u);

  TextFrame* f = frame_push(*s1, cells(30, 1, 40, 10), 3);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(s1->frames[0].get(), f);
  EXPECT_EQ(frame_push(*s1, cells(1, 3, 2, 2), 3), nullptr);
  EXPECT_EQ(s1->frames.size(), 2u);

  Picture* p1 = picture_push(doc, cells(1, 1, 2, 2), 1);
  Picture* p2 = picture_push(doc, cells(3, 1, 4, 2), 1);
  EXPECT_EQ(doc.pictures[0].get(), p2);
  EXPECT_EQ(doc.pictures[1].get(), p1);
}

TEST(DocumentTest, FrameResizeMatchesTheSlotsToTheNewRows) {
  auto frame = frame_new(cells(1, 1, 10, 4), 1);
  EXPECT_TRUE(frame_resize(*frame, cells(1, 1, 10, 11)));
  EXPECT_EQ(frame->lines.size(), 10u);
  EXPECT_FALSE(frame_resize(*frame, cells(1, 5, 10, 4)));
  EXPECT_EQ(frame->lines.size(), 10u);
  EXPECT_EQ(frame->rect, cells(1, 1, 10, 11));
}

TEST(DocumentTest, StorySetTextKeepsTheTextTerminated) {
  Story story;
  story_set_text(story, "a longer text");
  story_set_text(story, "short");
  EXPECT_EQ(story_text_length(story), 5u);
  EXPECT_GE(story.capacity, 6);
  EXPECT_EQ(story.text[5], 0);
}

}  // namespace
