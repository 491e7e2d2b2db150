#include "viewer/print_document.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/key_legend.h"
#include "display/page_draw.h"
#include "display_state/display_state.h"
#include "document/fmr.h"
#include "host/printer/virtual_printer.h"
#include "library/catalogue.h"
#include "library/file_location.h"
#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "print/printer.h"
#include "raster/raster.h"
#include "support/fixture_documents.h"
#include "support/test_support.h"
#include "viewer/illustration_viewer.h"
#include "viewer/lesson_viewer.h"

namespace {

using Bitmap = std::vector<uint8_t>;

// Types keys at given key polls of the program, counting from 1.
class KeysAtPolls : public pc::Host {
 public:
  void present(const pc::Machine&) override {}
  void pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds) override {
    if (why == pc::WaitKind::key_read) {
      // The viewers' key reads: the next key of the queue, and the run ends when there is none.
      if (reads.empty()) throw pc::PowerOff{9};
      m.type_key(reads.front().first, reads.front().second);
      reads.erase(reads.begin());
      return;
    }
    if (why != pc::WaitKind::key_poll) return;
    ++polls;
    for (const auto& [at, key] : keys) {
      if (at == polls) m.type_key(static_cast<uint8_t>(key), key == 27 ? 0x01 : 0x2D);
    }
    if (on_poll) on_poll(polls);
  }
  std::vector<std::pair<int, int>> keys;
  std::vector<std::pair<uint8_t, uint8_t>> reads;  // (character, scan)
  std::function<void(int)> on_poll;
  int polls = 0;
};

Rect capture_rect() {
  Rect r;
  rect_set(r, -8, -8, 632, 192);
  return r;
}

Bitmap capture() {
  Bitmap b(image_size(capture_rect()));
  image_save(capture_rect(), b.data(), b.size(), false);
  return b;
}

// The sheet is the captured screen turned as the dot-matrix printer prints it.
bool sheet_is(const host::PrintedPage& page, const Bitmap& screen) {
  long inked = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      bool ink = ((screen[y * 81 + x / 8] >> (7 - x % 8)) & 1) == 0;
      inked += ink;
      for (int k = 0; k < 2; ++k) {
        if (page.dot(host::dot_matrix_home_x + 2 * (199 - y) + k, x) != ink) return false;
      }
    }
  }
  long dots = 0;
  for (uint8_t d : page.dots) dots += d;
  return dots == 2 * inked;
}

class PrintDocumentTest : public ::testing::Test {
 protected:
  PrintDocumentTest() : machine_(config()), scope_(machine_) {
    std::filesystem::create_directory(dir_.path() / "LESSON");
    std::filesystem::create_directory(dir_.path() / "ILLUS");
    printer_.on_page = [this](const host::PrintedPage& p, const std::filesystem::path&) {
      sheets_.push_back(p);
    };
    printer_.on_job_done = [this](const std::filesystem::path&, int n) { jobs_.push_back(n); };
    machine_.set_host(&host_);
    state_.drive_config = drive_fixed_disk;
    state_.home_directory = "C:\\";
    state_.printer_choice = printer_epson;
    display_select(9);
    graphics_mode_on();
    auto font = std::make_unique<uint8_t[]>(font_size);
    for (std::size_t i = 0; i < font_size; ++i) font[i] = static_cast<uint8_t>(i * 37 + (i >> 7));
    display_state().font = std::move(font);
    state_.in_graphics = 1;

    pc::dos_change_dir("\\ILLUS");
    InfoFields ill = fixture::info(kind_illustration, 0, "Grip");
    fixture::write_document("ILLUS1.FMR", ill, {"The grip, seen from above"});
    ill.keys = {{"Stance", "ILLUS2.FMR"}};
    fixture::write_document("ILLUS3.FMR", ill, {"Illustration with a key"});
    ill.keys.clear();
    fixture::write_document("ILLUS2.FMR", ill, {"The stance, first page", "and its second"});
    pc::dos_change_dir("\\LESSON");
    fixture::write_document("LESSON2.FMR", fixture::info(kind_lesson, 2, "Other"), {"Lesson 2"});
    fixture::write_document("OVERLAY.FMR", fixture::info(kind_lesson, 0),
                            {"                               overlay text"});
  }
  ~PrintDocumentTest() override {
    machine_.set_host(nullptr);
    display_state_reset();
  }

  pc::MachineConfig config() {
    pc::MachineConfig c;
    c.fixed_disk = dir_.path();
    c.virtual_clock = true;
    c.printer_sink = printer_.sink();
    return c;
  }

  // A lesson of `pages` pages whose key list names these targets.
  Document lesson(int pages, const std::vector<std::string>& targets) {
    InfoFields f = fixture::info(kind_lesson, 1, "Lesson");
    for (const auto& t : targets) f.keys.push_back({"Key", t});
    std::vector<std::string> texts;
    for (int i = 1; i <= pages; ++i) texts.push_back("Lesson page " + std::to_string(i));
    pc::dos_change_dir("\\LESSON");
    fixture::write_document("LESSON1.FMR", f, texts);
    return load("LESSON1.FMR");
  }

  static Document load(const std::string& name) {
    Document d;
    doc_init(d);
    EXPECT_TRUE(doc_load(name, &d)) << name;
    doc_bind_display(d);
    return d;
  }

  // The screens the viewer would show: the lesson's pages over its legend, and illustrations.
  static Bitmap lesson_screen(Document& doc, const KeyLegendItem* keys, int page) {
    screen_clear();
    key_legend_draw(&doc, keys);
    page_draw(doc, static_cast<uint16_t>(page), true);
    return capture();
  }
  static Bitmap illustration_screen(const std::string& path) {
    pc::dos_change_dir("\\ILLUS");
    Document d = load(path);
    screen_clear();
    auto keys = key_list_build(d.info);
    key_legend_draw(&d, keys.get());
    page_draw(d, 1, true);
    doc_free(d);
    return capture();
  }

  test_support::TempDir dir_;
  host::VirtualPrinter printer_;
  pc::Machine machine_;
  pc::MachineScope scope_;
  KeysAtPolls host_;
  app_state state_;
  std::vector<host::PrintedPage> sheets_;
  std::vector<int> jobs_;
};

TEST_F(PrintDocumentTest, PagesThenTheKeyedIllustrationsInKeyOrder) {
  Document doc = lesson(3, {"ILLUS2.FMR", "LESSON2.FMR", "MISSING.FMR", "ILLUS1.FMR"});
  auto keys = key_list_build(doc.info);
  ASSERT_NE(keys, nullptr);
  screen_clear();
  key_legend_draw(&doc, keys.get());
  print_document(doc, state_, nullptr, nullptr, keys.get());
  ASSERT_EQ(jobs_, std::vector<int>{5});
  ASSERT_EQ(sheets_.size(), 5u);
  for (int page = 1; page <= 3; ++page) {
    EXPECT_TRUE(sheet_is(sheets_[page - 1], lesson_screen(doc, keys.get(), page))) << page;
  }
  EXPECT_TRUE(sheet_is(sheets_[3], illustration_screen("ILLUS2.FMR")));
  EXPECT_TRUE(sheet_is(sheets_[4], illustration_screen("ILLUS1.FMR")));
  EXPECT_FALSE(sheet_is(sheets_[3], illustration_screen("ILLUS1.FMR")));
  key_list_free(keys);
  doc_free(doc);
}

TEST_F(PrintDocumentTest, NothingAfterTheLastIllustrationWhenALessonEndsTheKeyList) {
  Document doc = lesson(2, {"ILLUS1.FMR", "LESSON2.FMR"});
  auto keys = key_list_build(doc.info);
  print_document(doc, state_, nullptr, nullptr, keys.get());
  EXPECT_EQ(jobs_, std::vector<int>{3});
  key_list_free(keys);
  doc_free(doc);
}

// Pages that hold no frame and no picture are not printed, so a damaged page number costs one
// sheet; the pages that hold something print in order, page 1 also for its overlay alone.
TEST_F(PrintDocumentTest, PagesThatHoldNothingAreSkipped) {
  struct Case {
    const char* what;
    std::vector<uint16_t> frames;    // pages of the lesson's frames (page 1's text comes first)
    std::vector<uint16_t> pictures;  // pages of pictures without rows
    bool overlay;
    std::vector<int> printed;
  };
  const Case cases[] = {
      {"a damaged page word", {1, 0xFFFF}, {}, false, {1, 0xFFFF}},
      {"a gap before a picture", {1}, {3}, false, {1, 3}},
      {"an empty first page", {2}, {}, false, {2}},
      {"an empty first page over an overlay", {2}, {}, true, {1, 2}},
  };
  Document overlay = load("OVERLAY.FMR");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sheets_.clear();
    Document doc;
    doc_init(doc);
    doc_bind_display(doc);
    Rect r;
    rect_set(r, 2, 2, 60, 6);
    for (uint16_t page : c.frames) {
      story_set_text(*story_push(doc, r, page), "Text on page " + std::to_string(page));
      doc.page_count = std::max(doc.page_count, page);
    }
    for (uint16_t page : c.pictures) {
      picture_push(doc, r, page);
      doc.page_count = std::max(doc.page_count, page);
    }
    print_document(doc, state_, c.overlay ? &overlay : nullptr, nullptr, nullptr);
    ASSERT_EQ(sheets_.size(), c.printed.size());
    for (std::size_t i = 0; i < c.printed.size(); ++i) {
      screen_clear();
      if (c.printed[i] == 1 && c.overlay) page_draw(overlay, 1, true);
      page_draw(doc, static_cast<uint16_t>(c.printed[i]), !(c.printed[i] == 1 && c.overlay));
      EXPECT_TRUE(sheet_is(sheets_[i], capture())) << c.printed[i];
    }
    doc_free(doc);
  }
  doc_free(overlay);
}

TEST_F(PrintDocumentTest, FromTheIllustrationViewerItsOwnKeysAreFollowed) {
  pc::dos_change_dir("\\ILLUS");
  Document ill = load("ILLUS3.FMR");
  auto keys = key_list_build(ill.info);
  print_document(ill, state_, nullptr, nullptr, keys.get());
  ASSERT_EQ(sheets_.size(), 2u);
  EXPECT_TRUE(sheet_is(sheets_[1], illustration_screen("ILLUS2.FMR")));
  key_list_free(keys);
  doc_free(ill);
}

TEST_F(PrintDocumentTest, FirstPagePrintsAsItLooksAfterItsAnimations) {
  Document doc = lesson(2, {});
  Document overlay = load("OVERLAY.FMR");
  AnimationEntry walk;
  walk.x = 300;
  walk.y = 100;
  // Twelve ink strokes, then one in paper that erases part of the first.
  std::vector<uint8_t> data = {13, 0, 1, 0};
  for (int i = 0; i < 12; ++i) data.insert(data.end(), {0, static_cast<uint8_t>(i), 20, 1});
  data.insert(data.end(), {0, 0, 5, 0});
  walk.data = data;
  AnimationList animations = {&walk};

  screen_clear();
  uint64_t start = machine_.elapsed_ms();
  print_document(doc, state_, &overlay, &animations, nullptr);
  EXPECT_GT(machine_.elapsed_ms() - start, 40u);  // the strokes took their tick
  ASSERT_EQ(sheets_.size(), 2u);

  screen_clear();
  page_draw(overlay, 1, true);
  page_draw(doc, 1, false);
  strokes_draw(data, 300, 100);
  Bitmap finished = capture();
  EXPECT_TRUE(sheet_is(sheets_[0], finished));
  // The strokes are on the sheet: screen row 108 (page row 100) inked from screen x 308 to 347,
  // then erased again up to 317; the row below keeps all its ink.
  EXPECT_FALSE(sheets_[0].dot(host::dot_matrix_home_x + 2 * (199 - 108), 312));
  EXPECT_TRUE(sheets_[0].dot(host::dot_matrix_home_x + 2 * (199 - 108), 330));
  EXPECT_TRUE(sheets_[0].dot(host::dot_matrix_home_x + 2 * (199 - 109), 312));
  doc_free(overlay);
  doc_free(doc);
}

TEST_F(PrintDocumentTest, EscapeBeforeTheFirstCaptureStopsTheRun) {
  Document doc = lesson(3, {});
  host_.keys = {{1, 27}};  // at the check after page 1 is drawn
  print_document(doc, state_, nullptr, nullptr, nullptr);
  EXPECT_TRUE(sheets_.empty());
  printer_.finish();
  EXPECT_TRUE(jobs_.empty());  // a job end with no page: nothing came out
  doc_free(doc);
}

TEST_F(PrintDocumentTest, EscapeDuringAPageEndsThePageAndTheRun) {
  Document doc = lesson(3, {});
  // Poll 1 is the check after drawing page 1; polls 2.. come once per printed line.
  host_.keys = {{5, 27}};
  print_document(doc, state_, nullptr, nullptr, nullptr);
  EXPECT_EQ(jobs_, std::vector<int>{1});  // the sheet ejected and the job ended
  EXPECT_EQ(host_.polls, 5);
  doc_free(doc);
}

TEST_F(PrintDocumentTest, OtherKeysDoNotStopPrinting) {
  Document doc = lesson(2, {});
  host_.keys = {{1, 'x'}, {3, 'y'}};
  print_document(doc, state_, nullptr, nullptr, nullptr);
  EXPECT_EQ(jobs_, std::vector<int>{2});
  doc_free(doc);
}

TEST_F(PrintDocumentTest, TheNoticeShowsWhilePrintingAndIsNeverPrinted) {
  Document doc = lesson(1, {});
  Bitmap during;
  host_.on_poll = [&](int poll) {
    if (poll == 2) during = capture();
  };
  print_document(doc, state_, nullptr, nullptr, nullptr);
  ASSERT_EQ(sheets_.size(), 1u);
  Bitmap page = lesson_screen(doc, nullptr, 1);
  EXPECT_TRUE(sheet_is(sheets_[0], page));
  EXPECT_NE(during, page);
  EXPECT_FALSE(sheet_is(sheets_[0], during));
  doc_free(doc);
}

TEST_F(PrintDocumentTest, EveryPrinterPrintsTheWholeRun) {
  Document doc = lesson(2, {"ILLUS1.FMR"});
  auto keys = key_list_build(doc.info);
  for (int16_t choice = 0; choice < 18; ++choice) {
    state_.printer_choice = choice;
    print_document(doc, state_, nullptr, nullptr, keys.get());
    ASSERT_EQ(jobs_.size(), static_cast<std::size_t>(choice + 1)) << choice;
    EXPECT_EQ(jobs_.back(), 3) << choice;
  }
  key_list_free(keys);
  doc_free(doc);
}

constexpr std::pair<uint8_t, uint8_t> f10_key{0, 68};
constexpr std::pair<uint8_t, uint8_t> escape_key{27, 0x01};

TEST_F(PrintDocumentTest, F10InTheLessonViewerPrintsPageOneAsItsAnimationsLeaveIt) {
  pc::dos_change_dir("\\LESSON");
  std::vector<uint8_t> strokes = {12, 0, 1, 0};
  for (int i = 0; i < 12; ++i) strokes.insert(strokes.end(), {0, static_cast<uint8_t>(i), 30, 1});
  {
    auto f = pc::dos_open("WALK.DAT", pc::OpenMode::write);
    ASSERT_TRUE(f);
    f->write(strokes.data(), strokes.size());
    auto a = pc::dos_open("anima.dat", pc::OpenMode::write);
    ASSERT_TRUE(a);
    std::string script = "Walk WALK.DAT 200 90\n";
    a->write(script.data(), script.size());
  }
  ASSERT_EQ(animation_script_read(state_), 1);
  InfoFields f = fixture::info(kind_lesson, 1, "Lesson");
  f.overlay_name = "OVERLAY.FMR";
  f.animation_names = {"walk"};
  f.keys = {{"Grip", "ILLUS1.FMR"}};
  ASSERT_TRUE(fixture::write_document("LESSON1.FMR", f, {"Lesson page 1", "Lesson page 2"}));
  auto entry = catalogue_read_entry("LESSON1.FMR");
  ASSERT_NE(entry, nullptr);
  state_.lesson_catalogue = std::make_shared<LessonCatalogue>(LessonCatalogue{entry});

  host_.reads = {f10_key, escape_key};
  viewer_run(state_, entry.get());
  EXPECT_TRUE(host_.reads.empty());
  ASSERT_EQ(jobs_, std::vector<int>{3});

  pc::dos_change_dir("\\LESSON");
  Document doc = load("LESSON1.FMR");
  Document overlay = load("OVERLAY.FMR");
  auto keys = key_list_build(doc.info);
  screen_clear();
  key_legend_draw(&doc, keys.get());
  page_draw(overlay, 1, true);
  page_draw(doc, 1, false);
  strokes_draw(strokes, 200, 90);
  EXPECT_TRUE(sheet_is(sheets_[0], capture()));
  EXPECT_TRUE(sheet_is(sheets_[1], lesson_screen(doc, keys.get(), 2)));
  EXPECT_TRUE(sheet_is(sheets_[2], illustration_screen("ILLUS1.FMR")));
  key_list_free(keys);
  doc_free(overlay);
  doc_free(doc);
}

TEST_F(PrintDocumentTest, F10InTheIllustrationViewerPrintsItAndItsKeyedIllustrations) {
  std::string name = "ILLUS3.FMR";
  host_.reads = {f10_key, escape_key};
  show_illustration(state_, name);
  EXPECT_TRUE(host_.reads.empty());
  ASSERT_EQ(jobs_, std::vector<int>{2});
  EXPECT_TRUE(sheet_is(sheets_[1], illustration_screen("ILLUS2.FMR")));
}

}  // namespace
