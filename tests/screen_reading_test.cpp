// The screen as a reader hears it, on screens of the built lesson library.
#include "host/cells/screen_reading.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/options.h"
#include "app/run.h"
#include "host/cells/font_symbols.h"
#include "support/test_support.h"

namespace {

// The tutorial on the built library; at each key read with none typed the next step runs.
class ReadingRun : public pc::Host {
 public:
  // On the fixed disk, or (`diskettes`) on one diskette drive with the two diskettes.
  explicit ReadingRun(bool diskettes = false) : diskettes_(diskettes) {
    // The run works on a copy in a temporary folder, so anything it writes there leaves the
    // build's own files as they were.
    std::filesystem::copy(std::filesystem::path(FM_BINARY_DIR) / (diskettes ? "diskettes" : "home"),
                          home_.path() / "home", std::filesystem::copy_options::recursive);
  }
  void present(const pc::Machine&) override {}
  void pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds) override {
    // Other kinds of wait are passed over, so a step runs when the program has come to rest at a
    // key read and its screen is complete.
    if (why != pc::WaitKind::key_read) return;
    // With the steps used up, the run ends by switching the machine off with code 3. Tests compare
    // run()'s result with 3 to know that the script came to its end and the program did not stop
    // by itself.
    if (steps_.empty()) throw pc::PowerOff{3};
    // The step is taken off the queue before it runs. A read types no key, so the program goes on
    // waiting and the next call gets the next step.
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step(m);
  }
  void key(uint8_t character, uint8_t scan) {
    // One key to a step: each is typed when the program asks for it, so reads queued between keys
    // see the screen after exactly the keys before them.
    steps_.push_back([=](pc::Machine& m) { m.type_key(character, scan); });
  }
  void keys(std::initializer_list<std::pair<uint8_t, uint8_t>> ks) {
    for (auto [c, s] : ks) key(c, s);
  }
  // Reads the screen as it is at this step.
  void read(const std::function<void(const cells::ScreenReading&, const cells::CellScreen&)>& f) {
    // The callback is copied into the step but runs later, inside run(). Locals that a test's
    // lambda captures by reference must outlive that call, and the reading and the cells must be
    // copied out, as both end with the step.
    steps_.push_back([f](pc::Machine& m) {
      const auto font = cells::load_home_font(m);
      // The home font may be absent; read_cells then gets a null pointer. The pointer refers to
      // the local optional and holds for this step only.
      const cells::CellScreen s = cells::read_cells(m, font ? &*font : nullptr);
      f(cells::read_screen(s), s);
    });
  }
  int run() {
    app::Options o;
    o.ui = "headless";
    if (diskettes_) {
      // Both diskettes go to the one drive, lesson first, so the program has to ask for a change
      // of disk; AMessageBoxOverAPageIsReadAsAMessage relies on that.
      o.floppy_a = {home_.path() / "home/lesson", home_.path() / "home/illus"};
    } else {
      o.data = home_.path() / "home";
    }
    o.printer = home_.path() / "printer.out";
    return app::run_program(o, *this);
  }

 private:
  bool diskettes_;
  test_support::TempDir home_;
  std::deque<std::function<void(pc::Machine&)>> steps_;
};

// Pairs of character and scan code. Arrow keys carry character 0, so the scan code alone tells
// them apart.
constexpr std::pair<uint8_t, uint8_t> down{0, 80}, right{0, 77}, enter{13, 0x1C}, esc{27, 0x01};

using Lines = std::vector<std::string>;

// The window at the foot of the menu screens. Each paragraph is one line of the reading, joined
// from its wrapped rows, which is why long strings stand here as single entries.
const Lines instructions = {
    "Instructions",
    "MENUS: Scroll through menu options using the four arrow keys. To choose a menu option, press "
    "RETURN. To find out more about a menu option, press F1. To return to the previous menu, press "
    "ESC.",
    "LESSONS: Page through lessons using the left & right arrow keys. To view an illustration "
    "referred to in a lesson, press the function key associated with that illustration as listed "
    "at the bottom of the screen. To return to the menus from a lesson, press ESC.",
};

// Takes its lines by value and adds the instructions at the end, the place where the reading puts
// the lowest window.
Lines with_instructions(Lines lines) {
  lines.insert(lines.end(), instructions.begin(), instructions.end());
  return lines;
}

TEST(ScreenReading, TheMainMenuIsItsRowsThenThePanelBesideThenTheWindowBelow) {
  ReadingRun r;
  std::vector<cells::ScreenReading> seen;
  r.read([&](const auto& x, const auto&) { seen.push_back(x); });
  r.keys({down});
  r.read([&](const auto& x, const auto&) { seen.push_back(x); });
  EXPECT_EQ(r.run(), 3);
  ASSERT_EQ(seen.size(), 2u);
  // The mark \"> \" stands before the chosen row and two blanks before the others, so the texts
  // line up.
  const Lines menu = {
      "Menu: Main Menu",
      "> A Guide To Fore Mentor",
      "  How You Will Be Taught",
      "  Impact Factors You Should Understand",
      "  Specific Full-Shot Problems",
      "  Specific Short-Game Problems",
      "  Search By Lesson Number",
      "  Search For Text",
      "  Exit Fore Mentor",
      "FORE MENTOR",
      "By Lesson Author and Programmer",
      "Fore Mentor is a computer-based tutorial designed to help golfers identify and correct "
      "problems with their golf game. The sec-tions of Fore Mentor titled \"How You Will Be "
      "Taught\" and \"Impact Factors You Should Understand\" introduce the basic concepts found in "
      "the tutorial and should be read first.",
  };
  EXPECT_EQ(cells::reading_lines(seen[0]), with_instructions(menu));
  EXPECT_EQ(seen[0].role, cells::ScreenRole::menu);
  EXPECT_EQ(seen[0].title, "Main Menu");
  // The menu, the panel beside it and the window below. The menu holds the focus and is the active
  // part.
  ASSERT_EQ(seen[0].parts.size(), 3u);
  EXPECT_TRUE(seen[0].parts[0].active);
  EXPECT_FALSE(seen[0].parts[1].active);
  // The chosen row follows the arrow, and the focus with it.
  const cells::ReadingItem* chosen = seen[1].chosen();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->text, "How You Will Be Taught");
  // The focus is the first cell of the chosen item, given as column and row, so moving the choice
  // by one row moves the focus by one row too.
  EXPECT_EQ(seen[1].focus, std::pair(chosen->where.column, chosen->where.row));
  EXPECT_EQ(chosen->where.row, seen[0].chosen()->where.row + 1);
  EXPECT_EQ(cells::item_line(*seen[0].chosen()), "> A Guide To Fore Mentor");
}

TEST(ScreenReading, AMessageBoxIsItsTextWithTheWindowBehindByItsTitleOnly) {
  ReadingRun r;
  std::optional<cells::ScreenReading> seen;
  // Esc at the main menu does not leave the program at once but raises the question read here.
  r.keys({esc});
  r.read([&](const auto& x, const auto&) { seen = x; });
  EXPECT_EQ(r.run(), 3);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->role, cells::ScreenRole::message);
  EXPECT_EQ(seen->title, "Exit Fore Mentor");
  // What lies behind comes first and the box after it. The menu shrinks to its title without rows,
  // and of the panel beside it the two heading lines remain while its long paragraph is gone.
  EXPECT_EQ(cells::reading_lines(*seen), with_instructions({
                                             "Behind: Main Menu",
                                             "FORE MENTOR",
                                             "By Lesson Author and Programmer",
                                             "Message: Exit Fore Mentor",
                                             "Exit Fore Mentor (Yes or No)?",
                                         }))
      << "the panel the box covers in part is left out, not read as fragments";
}

TEST(ScreenReading, StackedMenusReadTheFrontOneAColumnAtATimeWithItsDefinitions) {
  ReadingRun r;
  std::vector<cells::ScreenReading> seen;
  // Four steps down from the first row reach \"Specific Short-Game Problems\", and Enter opens its
  // menu. The second Enter, after the first read, takes that menu's first row.
  r.keys({down, down, down, down, enter});
  r.read([&](const auto& x, const auto&) { seen.push_back(x); });
  r.keys({enter});
  r.read([&](const auto& x, const auto&) { seen.push_back(x); });
  EXPECT_EQ(r.run(), 3);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(cells::reading_lines(seen[0]), with_instructions({
                                               "Behind: Main Menu",
                                               "Menu: Short-Game Problem Menu",
                                               "> Poor Overall Short Game",
                                               "  Poor Putting",
                                               "  Poor Chipping",
                                               "  Poor Pitching",
                                               "  Poor Sand Shots",
                                               "  Return to Main Menu",
                                           }));
  const Lines general = cells::reading_lines(seen[1]);
  // Two titles behind, the front menu's title and its three rows make six. The count also shows
  // that the instructions are not read here, unlike on the screen before.
  ASSERT_EQ(general.size(), 6u) << ::testing::PrintToString(general);
  EXPECT_EQ(general[0], "Behind: Main Menu");
  EXPECT_EQ(general[1], "Behind: Short-Game Problem Menu");
  EXPECT_EQ(general[2], "Menu: General Shot Patterns That Involve Poor Overall Short Game");
  // A row and its definition become one line, name, colon and text, with the wrapped column joined
  // before the next column is read.
  EXPECT_EQ(general[3],
            "> Set-Up: Posture, ball position, stance and weight at address set up all four impact "
            "factors before the swing begins. Learn the address for each club and how its faults "
            "cause fat and thin shots, toe hits and pulls and pushes.");
  // rfind with position 0 tries the start of the string alone, so this is a test of the prefix;
  // the rest of the definition is left open.
  EXPECT_EQ(general[4].rfind("  Putting: Putts that miss on either side of the hole", 0), 0u);
  EXPECT_EQ(general[5].rfind("  Lag Putts: Long putts", 0), 0u);
  EXPECT_EQ(seen[1].title, "General Shot Patterns That Involve Poor Overall Short Game");
}

TEST(ScreenReading, ALessonPageIsItsHeadingTextPicturesWithCaptionsAndKeys) {
  ReadingRun r;
  std::vector<cells::ScreenReading> seen;
  std::string legend_row;
  int legend_pictures = 0;  // the key bars' edges left as pictures
  // Three steps down reach the full-shot problems. The first Enter opens them and the next two
  // accept the row already chosen, which leads into the lesson.
  r.keys({down, down, down, enter, enter, enter});
  r.read([&](const auto& x, const cells::CellScreen& s) {
    seen.push_back(x);
    legend_row = s.row_text(24);
    // The picture flag is added up as 0 or 1 over row 24, the last of the 25. Any key bar edge not
    // recognised as part of the legend would make the sum greater than 0.
    for (int column = 0; column < s.columns; ++column) legend_pictures += s.at(column, 24).picture;
  });
  r.keys({right});
  r.read([&](const auto& x, const auto&) { seen.push_back(x); });
  EXPECT_EQ(r.run(), 3);
  ASSERT_EQ(seen.size(), 2u);
  // The legend is the same on both pages and closes both readings, so it is written once and
  // appended to each list.
  const Lines keys = {
      "Keys: F1 9 Flights, F2 Face Open, F3 Out-to-In, F4 The Grip, F5 Aim, F6 PullSlice"};
  // Heading, page number, one entry to a paragraph, then the picture with its captions parted by
  // semicolons.
  Lines first = {
      "LESSON 1: THE SLICE",
      "Page 1 of 5",
      "A slice starts close to the target line, then bends away to the right (for a right-handed "
      "golfer; a left-hander reads left for right throughout). It often climbs high, falls softly "
      "and runs very little.",
      "Watch the two panels: first the ball flight, then the Clubhead Path seen from above. The "
      "path cuts across the ball from out-to-in while the face points at the target, so the face "
      "is open to the path.",
      "It is the commonest miss in golf. A topped or fat shot costs more on the one swing it "
      "spoils, but a slice taxes almost every swing: the ball climbs, bends away and runs little. "
      "Turn the page to see why it happens.",
      "Picture: Ball flight; Club path, face",
  };
  first.insert(first.end(), keys.begin(), keys.end());
  EXPECT_EQ(cells::reading_lines(seen[0]), first);
  // The legend's cells keep a blank between each key and its label, as the page parts them.
  EXPECT_EQ(
      legend_row.find("  F1 9 Flights F2 Face Open F3 Out-to-In F4 The Grip F5 Aim F6 PullSlice"),
      0u)
      << legend_row;
  EXPECT_EQ(legend_pictures, 0);
  EXPECT_EQ(seen[0].role, cells::ScreenRole::page);
  EXPECT_EQ(seen[0].title, "LESSON 1: THE SLICE");
  Lines second = {
      "THE SLICE: WHAT HAPPENS AT IMPACT",
      "Page 2 of 5",
      "Two impact factors shape every shot. Clubface Alignment decides, more than anything else, "
      "where the ball starts: with a driver about 85 % of the start direction comes from the "
      "face, with a 7-iron about three quarters. The difference between the face and the "
      "Clubhead Path decides how it curves.",
      "In a slice the face at impact points about at the target but is open to the path, which "
      "is travelling out-to-in. The ball starts near the target, its spin axis tilted to the "
      "right, and curves right. The more open the face is to the path, the harder the curve.",
      "The gap between face and path adds spin as well, so a slice climbs, hangs and falls short "
      "of a straight shot.",
      // The font's own degree and times signs, as the page shows them.
      "Picture: From above: path 5\u00B0 left, face 0\u00B0, so the face is 5\u00B0 open to the "
      "path. Angles drawn \u00D73.",
  };
  second.insert(second.end(), keys.begin(), keys.end());
  EXPECT_EQ(cells::reading_lines(seen[1]), second);
  // The legend is the last item of the last part. Besides its spoken line it carries the keys as
  // separate pairs of key and label, which the checks below compare.
  const cells::ReadingItem& legend = seen[1].parts.back().items.back();
  ASSERT_EQ(legend.kind, cells::ReadingItem::Kind::keys);
  ASSERT_EQ(legend.keys.size(), 6u);
  EXPECT_EQ(legend.keys[1], (cells::KeyLabel{"F2", "Face Open"}));
}

TEST(ScreenReading, AMessageBoxOverAPageIsReadAsAMessage) {
  // The run starts from diskettes, and no key is typed: the first key read is already the request
  // to change the disk.
  ReadingRun r(true);
  std::optional<cells::ScreenReading> seen;
  r.read([&](const auto& x, const auto&) { seen = x; });
  EXPECT_EQ(r.run(), 3);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->role, cells::ScreenRole::message);
  ASSERT_FALSE(seen->parts.empty());
  const cells::ReadingPart& box = seen->parts.back();
  EXPECT_TRUE(box.active);
  // The box's wrapped rows count as one item, so the sentence is read without breaks.
  ASSERT_EQ(box.items.size(), 1u);
  EXPECT_EQ(box.items[0].text,
            "Please replace your Fore Mentor Lesson Disk with your Fore Mentor Illustration Disk "
            "and then press any key to continue.");
  // Said as a message, and the title page's drawing no longer holds the box's words.
  const auto lines = cells::reading_lines(*seen);
  // Has to hold before the next line, where size() - 2 would wrap to a huge index on a shorter
  // list.
  ASSERT_GE(lines.size(), 2u);
  // A box without a title is announced by the bare word, where the exit question above gives
  // \"Message: Exit Fore Mentor\". Its text follows as the last line.
  EXPECT_EQ(lines[lines.size() - 2], "Message");
  for (const auto& l : lines)
    EXPECT_EQ(l.find("Picture: a drawing labelled Please"), std::string::npos);
}

TEST(ScreenReading, JsonCarriesEveryFieldWithItsTextEscaped) {
  cells::ScreenReading r;
  r.role = cells::ScreenRole::menu;
  r.title = "Say \"yes\"\\no\x01";
  r.focus = std::pair(3, 4);
  cells::ReadingPart part;
  part.active = true;
  // Column, row, columns and rows, in that order, as the expected text shows.
  part.where = {1, 2, 30, 10};
  cells::ReadingItem row;
  row.kind = cells::ReadingItem::Kind::menu_row;
  row.text = "Slicing";
  row.chosen = true;
  row.where = {3, 4, 7, 1};
  // Text, chosen and place are left at their defaults. They still appear in the output, as an
  // empty string, false and zeros, so a consumer finds the same fields on every item.
  cells::ReadingItem legend;
  legend.kind = cells::ReadingItem::Kind::keys;
  legend.keys = {{"F1", "9 Flights"}};
  part.items = {row, legend};
  r.parts = {part};
  // Compared as one exact string, so the order of the fields and the absence of blanks are part of
  // the check.
  EXPECT_EQ(cells::reading_json(r),
            "{\"role\":\"menu\",\"title\":\"Say \\\"yes\\\"\\\\no\\u0001\",\"focus\":{\"column\":3,"
            "\"row\":4},\"parts\":[{\"title\":\"\",\"active\":true,\"behind\":false,\"where\":{"
            "\"column\":1,\"row\":2,\"columns\":30,\"rows\":10},\"items\":[{\"kind\":\"menu_row\","
            "\"text\":\"Slicing\",\"chosen\":true,\"keys\":[],\"labels\":[],\"where\":{\"column\":"
            "3,\"row\":4,\"columns\":7,\"rows\":1}},{\"kind\":\"keys\",\"text\":\"\",\"chosen\":"
            "false,\"keys\":[{\"key\":\"F1\",\"label\":\"9 Flights\"}],\"labels\":[],\"where\":{"
            "\"column\":0,\"row\":0,\"columns\":0,\"rows\":0}}]}]}");
}

// The program's own font differs from code page 437 in the low codes: 0x05 is a bullet here, not a
// club, and 0x06 a degree sign. Codes without a symbol, such as 0x00 and 0x0A, read as a blank.
TEST(FontSymbols, EachSymbolCodeShowsItsCharacterAndTextCodesThemselves) {
  EXPECT_EQ(cells::font_unicode('A'), U'A');
  EXPECT_EQ(cells::font_unicode(0x05), U'\u2022');
  EXPECT_EQ(cells::font_unicode(0x06), U'\u00B0');
  EXPECT_EQ(cells::font_unicode(0x0C), U'\u00D7');
  EXPECT_EQ(cells::font_unicode(0x1C), U'\u2500');
  EXPECT_EQ(cells::font_unicode(0x7F), U'\u2302');
  EXPECT_EQ(cells::font_unicode(0x00), U' ');
  EXPECT_EQ(cells::font_unicode(0x0A), U' ');
}

}  // namespace
