#include "viewer/animation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "display_state/display_state.h"
#include "document/info_block.h"
#include "library/catalogue.h"
#include "library/file_location.h"
#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "raster/raster.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

pc::MachineConfig config_for(const std::filesystem::path& disk) {
  pc::MachineConfig c;
  c.fixed_disk = disk;
  c.virtual_clock = true;
  return c;
}

// Timer ticks of the virtual clock since power-on.
uint64_t ticks(const pc::Machine& m) { return m.elapsed_ms() * 1193182 / (65536ull * 1000); }

// Ink at page pixel (x, y) of the CGA screen.
bool page_ink(int x, int y) {
  int sx = x + 8, sy = y + 8;
  uint8_t b = pc::display_memory()[0x8000 + (sy & 1) * 0x2000 + (sy >> 1) * 80 + sx / 8];
  return ((b >> (7 - sx % 8)) & 1) == 0;
}

class AnimationTest : public ::testing::Test {
 protected:
  AnimationTest() : machine_(config_for(dir_.path())), scope_(machine_) {
    std::filesystem::create_directory(dir_.path() / "LESSON");
    display_select(9);
    graphics_mode_on();
  }
  ~AnimationTest() override { display_state_reset(); }

  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_.path() / name, std::ios::binary) << bytes;
  }

  static bool ink(int x, int y) { return page_ink(x, y); }

  static Bytes screen() {
    const uint8_t* m = pc::display_memory() + 0x8000;
    return Bytes(m, m + 0x4000);
  }

  test_support::TempDir dir_;
  pc::Machine machine_;
  pc::MachineScope scope_;
  app_state state_;
};

std::string strokes(int16_t count, uint8_t orientation, const std::vector<Bytes>& records) {
  std::string s;
  s.push_back(static_cast<char>(count & 0xFF));
  s.push_back(static_cast<char>((count >> 8) & 0xFF));
  s.push_back(static_cast<char>(orientation));
  s.push_back(0);
  for (const Bytes& r : records) s.append(r.begin(), r.end());
  return s;
}

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct Expected {
  std::string name, data_file;
  int16_t x, y;
};

struct ScriptCase {
  const char* what;
  std::string text;
  std::vector<Expected> entries;  // empty: no script
};

TEST_F(AnimationTest, ReadsTheScriptRecordByRecord) {
  const std::string long_word(85, 'n');
  const ScriptCase cases[] = {
      {"two records",
       "walk walk.dat 10 20\nswing SWING.DAT -5 +7\n",
       {{"walk", "walk.dat", 10, 20}, {"swing", "SWING.DAT", -5, 7}}},
      {"a record over several lines", "  walk\twalk.dat\n\n 3\r\n 4", {{"walk", "walk.dat", 3, 4}}},
      {"x not a number: dropped, the word read again as a name",
       "a a.dat oops b.dat 3 4\n",
       {{"oops", "b.dat", 3, 4}}},
      {"y not a number",
       "a a.dat 1 y2 c.dat 5 6 d d.dat 7 8",
       {{"y2", "c.dat", 5, 6}, {"d", "d.dat", 7, 8}}},
      {"x and y not numbers", "a a.dat x y b b.dat 1 2", {{"b", "b.dat", 1, 2}}},
      {"an incomplete last record", "a a.dat 1 2 b b.dat 3", {{"a", "a.dat", 1, 2}}},
      {"words longer than the buffer are cut",
       long_word + " 1 2 3",
       {{std::string(79, 'n'), "nnnnnn", 1, 2}}},
      {"nothing that converts", "only words here", {}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    write("anima.dat", c.text);
    int read = animation_script_read(state_);
    EXPECT_EQ(read, c.entries.empty() ? 0 : 1) << c.what;
    if (c.entries.empty()) {
      EXPECT_EQ(state_.animation_script, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(state_.animation_script, nullptr) << c.what;
    ASSERT_EQ(state_.animation_script->size(), c.entries.size()) << c.what;
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      const AnimationEntry& e = *(*state_.animation_script)[i];
      EXPECT_EQ(e.name, c.entries[i].name) << c.what;
      EXPECT_EQ(e.data_file, c.entries[i].data_file) << c.what;
      EXPECT_EQ(e.x, c.entries[i].x) << c.what;
      EXPECT_EQ(e.y, c.entries[i].y) << c.what;
      EXPECT_FALSE(e.data) << c.what;
    }
    animation_script_free(state_);
    EXPECT_EQ(state_.animation_script, nullptr);
  }
}

TEST_F(AnimationTest, NoScriptFileMeansNoScript) {
  state_.animation_script = std::make_shared<AnimationScript>();
  EXPECT_EQ(animation_script_read(state_), 0);
  EXPECT_EQ(state_.animation_script, nullptr);
}

TEST_F(AnimationTest, HorizontalStrokesAreTwoPixelUnitsOneRowHigh) {
  // Origin (100, 50): dx 3, dy 2, length 4 covers x 106..113 of row 52.
  strokes_draw(bytes(strokes(1, 1, {{3, 2, 4, 1}})), 100, 50);
  for (int x = 104; x < 116; ++x) EXPECT_EQ(ink(x, 52), x >= 106 && x < 114) << x;
  EXPECT_FALSE(ink(108, 51));
  EXPECT_FALSE(ink(108, 53));
}

TEST_F(AnimationTest, VerticalStrokesAreTwoPixelsWide) {
  // Origin (100, 50): dx -1, dy -2, length 3 covers x 98..99, rows 48..50.
  strokes_draw(bytes(strokes(1, 0, {{0xFF, 0xFE, 3, 9}})), 100, 50);
  for (int y = 46; y < 53; ++y) {
    EXPECT_EQ(ink(98, y), y >= 48 && y < 51) << y;
    EXPECT_EQ(ink(99, y), y >= 48 && y < 51) << y;
  }
  EXPECT_FALSE(ink(97, 49));
  EXPECT_FALSE(ink(100, 49));
}

TEST_F(AnimationTest, PaperStrokesErase) {
  set_draw_mode(1);
  Rect r;
  rect_set(r, 0, 0, 40, 10);
  rect_fill(r);
  strokes_draw(bytes(strokes(1, 1, {{1, 5, 3, 0}})), 0, 0);
  EXPECT_TRUE(ink(1, 5));
  for (int x = 2; x < 8; ++x) EXPECT_FALSE(ink(x, 5)) << x;
  EXPECT_TRUE(ink(8, 5));
}

TEST_F(AnimationTest, StrokesThatDrawNothing) {
  const Bytes before = screen();
  const struct {
    const char* what;
    std::string data;
  } cases[] = {
      {"length 0", strokes(2, 1, {{5, 5, 0, 1}, {5, 6, 0, 1}})},
      {"length 0, vertical", strokes(1, 0, {{5, 5, 0, 1}})},
      {"count 0", strokes(0, 1, {{5, 5, 4, 1}})},
      {"negative count", strokes(-3, 1, {{5, 5, 4, 1}})},
      {"shorter than the header", std::string("\x05\x00\x01", 3)},
      {"nothing", ""},
      {"outside the page", strokes(1, 1, {{100, 0, 20, 1}})},  // x 624..663: the right margin
  };
  for (const auto& c : cases) {
    strokes_draw(bytes(c.data), 424, 0);
    EXPECT_EQ(screen(), before) << c.what;
  }
}

TEST_F(AnimationTest, StrokeCountBeyondTheDataStopsAtItsEnd) {
  // The count says 50, the data holds two whole records and part of a third.
  std::string data = strokes(50, 1, {{0, 0, 1, 1}, {0, 2, 1, 1}});
  data += std::string("\x00\x04", 2);
  Bytes block = bytes(data);
  strokes_draw(block, 10, 10);
  EXPECT_TRUE(ink(10, 10));
  EXPECT_TRUE(ink(10, 12));
  EXPECT_FALSE(ink(10, 14));
}

// Counts, at every read of the clock, how many rows the strokes have inked so far.
class StrokeCounter : public pc::Host {
 public:
  void present(const pc::Machine&) override {}
  void pump(pc::Machine&, pc::WaitKind why, std::chrono::milliseconds) override {
    if (why != pc::WaitKind::clock_poll) return;
    int rows = 0;
    for (int y = 0; y < 100; ++y) rows += page_ink(0, y) ? 1 : 0;
    seen.insert(rows);
  }
  std::set<int> seen;
};

TEST_F(AnimationTest, TenStrokesToEachTickOfTheClock) {
  for (int count : {9, 25, 100}) {
    std::vector<Bytes> records;
    for (int i = 0; i < count; ++i) records.push_back({0, static_cast<uint8_t>(i), 1, 1});
    graphics_mode_on();
    StrokeCounter counter;
    machine_.set_host(&counter);
    uint64_t start = ticks(machine_);
    strokes_draw(bytes(strokes(static_cast<int16_t>(count), 1, records)), 0, 0);
    machine_.set_host(nullptr);
    EXPECT_EQ(ticks(machine_) - start, static_cast<uint64_t>(count / 10)) << count;
    // The clock is read only before the first stroke and after every tenth.
    std::set<int> expected;
    for (int n = 0; n <= count; n += 10) expected.insert(n);
    EXPECT_EQ(counter.seen, expected) << count;
  }
}

TEST_F(AnimationTest, PlaysInOrderWithAPauseOnlyBetweenAnimations) {
  AnimationEntry a, b, c;
  a.data = bytes(strokes(1, 1, {{0, 0, 1, 1}}));
  b.data = bytes(strokes(0, 1, {}));              // draws nothing, still counts
  c.data = bytes(strokes(1, 1, {{0, 0, 1, 0}}));  // erases what a drew
  a.x = c.x = 20;
  a.y = c.y = 30;
  const struct {
    AnimationList list;
    int pauses;
  } cases[] = {{{&a}, 0}, {{&a, &b}, 1}, {{&a, &b, &c}, 2}};
  for (const auto& k : cases) {
    graphics_mode_on();
    uint64_t start = machine_.elapsed_ms();
    EXPECT_EQ(animations_play(&k.list), static_cast<int>(k.list.size()));
    uint64_t spent = machine_.elapsed_ms() - start;
    EXPECT_GE(spent, 1000u * k.pauses);
    EXPECT_LT(spent, 1000u * k.pauses + 20);
    EXPECT_EQ(ink(20, 30), k.list.size() < 3);
  }
  EXPECT_EQ(animations_play(nullptr), 0);
}

TEST_F(AnimationTest, LoadsTheLessonsAnimationsFromTheLessonDisk) {
  state_.drive_config = drive_fixed_disk;
  state_.home_directory = "C:\\";
  write("anima.dat",
        "Walk WALK.DAT 1 2\nSwing swing.dat 3 4\nGone gone.dat 5 6\nwalk other.dat 7 8\n");
  ASSERT_EQ(animation_script_read(state_), 1);
  write("LESSON/WALK.DAT", strokes(1, 1, {{1, 1, 1, 1}}));
  write("LESSON/SWING.DAT", strokes(2, 0, {{1, 1, 1, 1}, {2, 2, 2, 0}}));

  InfoFields fields;
  fields.animation_names = {"swing", "missing", "WALK", "gone"};
  CatalogueEntry lesson;
  lesson.info = *info_build(fields);

  auto list = lesson_animations_load(state_, lesson);
  ASSERT_NE(list, nullptr);
  const AnimationScript& script = *state_.animation_script;
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0], script[1].get());
  EXPECT_EQ((*list)[1], script[0].get());  // the first entry of that name
  EXPECT_EQ(*(*list)[0]->data, bytes(strokes(2, 0, {{1, 1, 1, 1}, {2, 2, 2, 0}})));
  EXPECT_EQ(*(*list)[1]->data, bytes(strokes(1, 1, {{1, 1, 1, 1}})));
  EXPECT_FALSE(script[2]->data);

  lesson_animations_free(list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(script.size(), 4u);
  for (const auto& e : script) EXPECT_FALSE(e->data) << e->name;

  fields.animation_names = {"missing", "gone"};
  lesson.info = *info_build(fields);
  EXPECT_EQ(lesson_animations_load(state_, lesson), nullptr);

  fields.animation_names = {"walk"};
  lesson.info = *info_build(fields);
  animation_script_free(state_);
  EXPECT_EQ(lesson_animations_load(state_, lesson), nullptr);
}

// Files read whole would take what their size says. A stroke file is read only as far as its
// count can use, and the script only as far as the records it keeps: under an address-space
// limit far below their sizes, each still loads what it holds.
TEST_F(AnimationTest, HugeFilesAreReadOnlyAsFarAsTheyAreUsed) {
  state_.drive_config = drive_fixed_disk;
  state_.home_directory = "C:\\";
  constexpr uint64_t gb = uint64_t{1} << 30;
  // A file holding `start` and made `size` bytes long: the rest is a hole that reads as zeros.
  auto sparse = [this](const std::string& name, const std::string& start, uint64_t size) {
    write(name, start);
    if (size > start.size()) std::filesystem::resize_file(dir_.path() / name, size);
  };
  struct Case {
    const char* what;
    std::string script;
    uint64_t script_size;
    std::string strokes;
    uint64_t strokes_size;
    std::size_t script_entries;  // entries the script keeps
    std::size_t data_size;       // bytes of stroke data loaded
  };
  std::string many;
  for (int i = 0; i < 40000; ++i) many += "walk WALK.DAT 1 2\n";
  const Case cases[] = {
      {"a 40 GB stroke file counting 32,767 strokes", "walk WALK.DAT 1 2\n", 0,
       strokes(32767, 1, {}), 40 * gb, 1, stroke_file_most},
      {"a 3 GB stroke file counting 5 strokes", "walk WALK.DAT 1 2\n", 0, strokes(5, 1, {}), 3 * gb,
       1, 24},
      {"a 3 GB stroke file with a negative count", "walk WALK.DAT 1 2\n", 0, strokes(-1, 1, {}),
       3 * gb, 1, stroke_header_size},
      {"a 3 GB script", "walk WALK.DAT 1 2\n", 3 * gb, strokes(1, 1, {{0, 0, 1, 1}}), 0, 1, 8},
      {"a script of more records than a list holds", many, 0, strokes(1, 1, {{0, 0, 1, 1}}), 0,
       32767, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sparse("anima.dat", c.script, c.script_size);
    sparse("LESSON/WALK.DAT", c.strokes, c.strokes_size);
    const std::size_t limit = test_support::address_limits_work()
                                  ? test_support::address_space_in_use() + (std::size_t{256} << 20)
                                  : 0;
    const auto end = test_support::in_child(
        [&] {
          if (animation_script_read(state_) != 1) return 1;
          if (state_.animation_script->size() != c.script_entries) return 2;
          InfoFields fields;
          fields.animation_names = {"walk"};
          CatalogueEntry lesson;
          lesson.info = *info_build(fields);
          auto list = lesson_animations_load(state_, lesson);
          if (!list || list->size() != 1) return 3;
          return (*list)[0]->data->size() == c.data_size ? 0 : 4;
        },
        limit);
    ASSERT_TRUE(end.exited) << "ended by signal " << end.status;
    EXPECT_EQ(end.status, 0) << "1: no script, 2: entries, 3: no animation, 4: data size";
  }
}

}  // namespace
