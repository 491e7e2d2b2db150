#include "host/terminal/terminal_view.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>

#include "app/options.h"
#include "app/run.h"
#include "host/render/cp437.h"
#include "host/terminal/frame_writer.h"
#include "host/terminal/key_map.h"
#include "host/terminal/linear_reader.h"
#include "host/terminal/terminal_answers.h"
#include "support/test_support.h"
#include "support/vterm_screen.h"

namespace {

using term::Colour;
using term::Frame;
using term::FrameWriter;
using term::Style;
using test_support::SeenColour;
using test_support::VtermScreen;

// The terminal shows `f` cell for cell: characters, colours and reverse video.
void expect_shows(const VtermScreen& vt, const Frame& f) {
  for (int row = 0; row < f.rows; ++row) {
    for (int column = 0; column < f.columns; ++column) {
      const auto seen = vt.cell(column, row);
      const auto& want = f.at(column, row);
      ASSERT_EQ(seen.character, want.character) << column << "," << row;
      ASSERT_EQ(seen.reverse, want.style.reverse) << column << "," << row;
      ASSERT_EQ(seen.bold, want.style.bold) << column << "," << row;
      auto colour = [](const Colour& c) {
        SeenColour s;
        if (c.kind == Colour::Kind::ansi) s = {SeenColour::Kind::indexed, c.index, 0, 0, 0};
        if (c.kind == Colour::Kind::rgb) s = {SeenColour::Kind::rgb, 0, c.r, c.g, c.b};
        return s;
      };
      ASSERT_EQ(seen.background, colour(want.style.background)) << column << "," << row;
      if (want.character != U' ') {
        ASSERT_EQ(seen.foreground, colour(want.style.foreground)) << column << "," << row;
      }
    }
  }
  ASSERT_EQ(vt.cursor_visible(), f.cursor_visible);
  if (f.cursor_visible) {
    EXPECT_EQ(vt.cursor_column(), f.cursor_column);
    EXPECT_EQ(vt.cursor_row(), f.cursor_row);
  }
}

Frame sample_frame() {
  Frame f(20, 5);
  Style blue;
  blue.foreground = Colour::ansi(15);
  blue.background = Colour::ansi(4);
  const std::u32string text = U"╔═ Menu ═╗ ░▒▓";
  for (std::size_t i = 0; i < text.size(); ++i) f.at(static_cast<int>(i) + 2, 1) = {text[i], blue};
  Style rgb;
  rgb.foreground = Colour::rgb(0, 0, 0);
  rgb.background = Colour::rgb(0xAA, 0x55, 0);
  rgb.reverse = true;
  f.at(19, 4) = {U'X', rgb};  // the last cell of the screen
  f.cursor_visible = true;
  f.cursor_column = 5;
  f.cursor_row = 3;
  return f;
}

TEST(FrameWriter, DrawsAFrameAndThenOnlyWhatChanged) {
  VtermScreen vt(20, 5);
  FrameWriter w;
  Frame f = sample_frame();
  vt.feed(w.update(f));
  expect_shows(vt, f);
  EXPECT_EQ(w.update(f), "") << "an unchanged frame sends nothing";

  f.at(5, 1).character = U'm';
  f.at(9, 1).character = U'u';  // a gap of three unchanged cells: written again, no cursor move
  const std::string bytes = w.update(f);
  vt.feed(bytes);
  expect_shows(vt, f);
  EXPECT_LT(bytes.size(), 40u) << bytes;

  f.cursor_visible = false;
  f.at(0, 0) = {U'a', Style{}};
  vt.feed(w.update(f));
  expect_shows(vt, f);
  w.forget();
  const std::string again = w.update(f);
  EXPECT_EQ(again.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u)
      << "a forgotten screen is cleared and drawn whole";
  VtermScreen fresh(20, 5);
  fresh.feed(again);
  expect_shows(fresh, f);
}

TEST(TerminalKeys, FunctionAndCursorKeysAsThePcKeyboardGivesThem) {
  const term::KeyTable keys = term::KeyTable::named_keys();
  struct Case {
    int code;
    bool numlock;
    uint8_t character, scan;
  };
  const Case cases[] = {
      {KEY_F(1), false, 0, 59},     {KEY_F(10), false, 0, 68},  {KEY_F(13), false, 0, 84},
      {KEY_F(25), false, 0, 94},    {KEY_F(49), false, 0, 104}, {KEY_UP, false, 0, 72},
      {KEY_NPAGE, false, 0, 81},    {KEY_DC, false, 0, 83},     {KEY_A1, false, 0, 71},
      {KEY_A1, true, '7', 0x47},    {KEY_C3, true, '3', 0x51},  {KEY_BACKSPACE, false, 8, 0x0E},
      {KEY_ENTER, false, 13, 0x1C},
  };
  for (const auto& c : cases) {
    const term::KeyEvent e = keys.code(c.code, c.numlock);
    ASSERT_TRUE(e.key) << c.code;
    EXPECT_EQ(e.key->character, c.character) << c.code;
    EXPECT_EQ(e.key->scan, c.scan) << c.code;
  }
  EXPECT_EQ(keys.code(KEY_F(28), false).host, term::HostKey::next_diskette_a);
  EXPECT_EQ(keys.code(KEY_F(40), false).host, term::HostKey::next_diskette_b);
  EXPECT_EQ(keys.code(KEY_F(33), false).host, term::HostKey::quit);
  EXPECT_FALSE(keys.code(KEY_B2, false).key) << "keypad 5 gives no cursor key";
}

TEST(TerminalKeys, CharactersAndTheTerminalsOwnKeys) {
  struct Case {
    char32_t c;
    bool alt;
    term::HostKey host;
    uint8_t character, scan;
  };
  const Case cases[] = {
      {3, false, term::HostKey::interrupt, 0, 0},
      {14, false, term::HostKey::next_diskette_a, 0, 0},
      {15, false, term::HostKey::next_diskette_b, 0, 0},
      {11, false, term::HostKey::numlock, 0, 0},
      {12, false, term::HostKey::redraw, 0, 0},
      {18, false, term::HostKey::reader, 0, 0},
      // ESC or Alt with a digit: F1 ... F9, and 0 for F10.
      {'1', true, term::HostKey::none, 0, 0x3B},
      {'9', true, term::HostKey::none, 0, 0x43},
      {'0', true, term::HostKey::none, 0, 0x44},
      {27, false, term::HostKey::none, 27, 0x01},
      {13, false, term::HostKey::none, 13, 0x1C},
      {127, false, term::HostKey::none, 8, 0x0E},
      {'y', false, term::HostKey::none, 'y', 0x15},
      {'Y', false, term::HostKey::none, 'Y', 0x15},
      {'x', true, term::HostKey::none, 0, 0x2D},
      {4, false, term::HostKey::none, 4, 0x20},
      {U'é', false, term::HostKey::none, 0x82, 0},
  };
  for (const auto& c : cases) {
    const term::KeyEvent e = term::key_for_character(c.c, c.alt);
    EXPECT_EQ(e.host, c.host) << static_cast<int>(c.c);
    if (c.host != term::HostKey::none) continue;
    ASSERT_TRUE(e.key) << static_cast<int>(c.c);
    EXPECT_EQ(e.key->character, c.character) << static_cast<int>(c.c);
    EXPECT_EQ(e.key->scan, c.scan) << static_cast<int>(c.c);
  }
}

// The tutorial on the built lesson library, shown through the terminal view into a terminal in
// the process; each time it waits for a key with none typed, the next step runs.
class ViewRun : public pc::Host {
 public:
  explicit ViewRun(int columns = 80, int rows = 25, const term::PictureOptions& pictures = {})
      : view(term::ColourDepth::ansi16, pictures), vt(columns, rows) {
    view.resize(columns, rows);
    std::filesystem::copy(std::filesystem::path(FM_BINARY_DIR) / "home", home_.path() / "home",
                          std::filesystem::copy_options::recursive);
  }
  void present(const pc::Machine& m) override {
    const std::string bytes = view.update(m);
    all += bytes;
    // libvterm knows no kitty graphics: their commands are left out of what it is shown.
    std::string text = bytes;
    for (auto at = text.find("\x1b_G"); at != std::string::npos; at = text.find("\x1b_G", at))
      text.erase(at, text.find("\x1b\\", at) + 2 - at);
    vt.feed(text);
    sent += bytes.size();
  }
  void pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds) override {
    present(m);
    if (why != pc::WaitKind::key_read) return;
    if (steps.empty()) throw pc::PowerOff{3};
    auto step = std::move(steps.front());
    steps.pop_front();
    step(m);
  }
  void key(uint8_t character, uint8_t scan) {
    steps.push_back([=](pc::Machine& m) { m.type_key(character, scan); });
  }
  void look(const std::function<void()>& f) {
    steps.push_back([f](pc::Machine&) { f(); });
  }
  int run() {
    app::Options o;
    o.ui = "headless";  // the virtual clock: the lesson's animation takes no time
    o.data = home_.path() / "home";
    o.printer = home_.path() / "printer.out";
    return app::run_program(o, *this);
  }

  term::TerminalView view;
  VtermScreen vt;
  std::deque<std::function<void(pc::Machine&)>> steps;
  std::size_t sent = 0;
  std::string all;  // every byte sent

 private:
  test_support::TempDir home_;
};

constexpr uint8_t down = 80, right = 77;

TEST(TerminalView, AMenuMoveSendsTheTwoRowsThatChanged) {
  ViewRun r;
  std::size_t before = 0, move = 0;
  r.look([&] { before = r.sent; });
  r.key(0, down);
  r.look([&] {
    move = r.sent - before;
    expect_shows(r.vt, *r.view.shown());
  });
  EXPECT_EQ(r.run(), 3);
  EXPECT_GT(move, 0u);
  EXPECT_LT(move, 300u) << "two rows of a menu, not the screen";
}

TEST(TerminalView, APageTurnSendsWhatChangedAndTheTerminalShowsThePage) {
  ViewRun r;
  for (int i = 0; i < 3; ++i) r.key(0, down);
  r.key(13, 0x1C);
  r.key(13, 0x1C);
  r.key(13, 0x1C);
  std::size_t before = 0, turn = 0, whole = 0;
  r.look([&] {
    before = r.sent;
    expect_shows(r.vt, *r.view.shown());
    EXPECT_NE(r.vt.row_text(3).find("A slice starts close to the target"), std::string::npos)
        << r.vt.row_text(3);
  });
  r.key(0, right);
  r.look([&] {
    turn = r.sent - before;
    expect_shows(r.vt, *r.view.shown());
    EXPECT_NE(r.vt.row_text(1).find("THE SLICE: WHAT HAPPENS AT IMPACT"), std::string::npos);
    // The same page drawn whole, for comparison.
    term::FrameWriter w;
    whole = w.update(*r.view.shown()).size();
  });
  EXPECT_EQ(r.run(), 3);
  EXPECT_GT(turn, 0u);
  EXPECT_LT(turn, 8000u) << "a page turn is a few kilobytes";
  EXPECT_LT(turn, whole) << "only what changed is sent";
}

TEST(TerminalView, ASmallTerminalIsToldSoAndALargerOneCentresTheScreen) {
  ViewRun r(120, 40);
  r.look([&] {
    expect_shows(r.vt, *r.view.shown());
    EXPECT_EQ(r.vt.row_text(7).substr(20, 7), " ╔═") << r.vt.row_text(7);
    r.view.resize(60, 20);
    r.vt.feed("\x1b[8;20;60t");
  });
  r.key(0, down);
  r.look([&] {
    const Frame& f = *r.view.shown();
    ASSERT_EQ(f.columns, 60);
    std::string all;
    for (int row = 0; row < f.rows; ++row)
      for (int column = 0; column < f.columns; ++column)
        render::append_utf8(all, f.at(column, row).character);
    EXPECT_NE(all.find("Fore Mentor needs a terminal"), std::string::npos);
    EXPECT_NE(all.find("this one is 60 x 20"), std::string::npos);
  });
  EXPECT_EQ(r.run(), 3);
}

TEST(TerminalView, NoticesStandBelowThePictureWhereThereIsRoom) {
  ViewRun r(80, 26);
  r.look([&] {
    r.view.set_lasting_notice("printed 3 pages to /home/prints/print-001.pdf\x1b[2J\x9b");
  });
  r.key(0, down);
  r.look([&] {
    EXPECT_NE(r.vt.row_text(25).find("printed 3 pages to"), std::string::npos) << r.vt.row_text(25);
    EXPECT_NE(r.vt.row_text(25).find("print-001.pdf?[2J?"), std::string::npos)
        << "control characters in a notice are shown, not obeyed: " << r.vt.row_text(25);
    EXPECT_TRUE(r.vt.cell(1, 25).reverse);
    EXPECT_NE(r.vt.row_text(1).find("Main Menu"), std::string::npos)
        << "the picture stays at the top";
  });
  EXPECT_EQ(r.run(), 3);
}

}  // namespace

namespace {

TEST(TerminalAnswers, KittySixelAndTheCellSize) {
  struct Case {
    const char* answers;
    bool answered, kitty, sixel;
    int cell_width, cell_height;
  };
  const Case cases[] = {
      {"\x1b[?1;2c", true, false, false, 0, 0},                      // tmux
      {"\x1b[6;20;10t\x1b[?62;4;9;22c", true, false, true, 10, 20},  // xterm as a VT340
      {"\x1b_Gi=31;OK\x1b\\\x1b[6;17;8t\x1b[?62;22c", true, true, false, 8, 17},  // kitty
      {"\x1b[?62;1", false, false, false, 0, 0},  // not all there yet
      {"", false, false, false, 0, 0},
  };
  for (const auto& c : cases) {
    const term::TerminalAnswers a = term::read_answers(c.answers);
    EXPECT_EQ(a.answered, c.answered) << c.answers;
    EXPECT_EQ(a.kitty, c.kitty) << c.answers;
    EXPECT_EQ(a.sixel, c.sixel) << c.answers;
    EXPECT_EQ(a.cell_width, c.cell_width) << c.answers;
    EXPECT_EQ(a.cell_height, c.cell_height) << c.answers;
  }
}

// The first kitty image in `bytes` is whole: its chunks, base64-decoded and inflated, are the
// RGB pixels its size says, ink and paper.
void expect_kitty_image(const std::string& bytes) {
  const auto first = bytes.find("\x1b_Ga=T");
  ASSERT_NE(first, std::string::npos);
  auto key = [&](const std::string& name) {
    const auto at = bytes.find("," + name + "=", first);
    return std::stoi(bytes.substr(at + name.size() + 2));
  };
  const int width = key("s"), height = key("v");
  std::string data;
  for (auto at = first;;) {
    const auto semicolon = bytes.find(';', at);
    const auto end = bytes.find("\x1b\\", semicolon);
    data += bytes.substr(semicolon + 1, end - semicolon - 1);
    if (bytes.compare(semicolon - 3, 3, "m=0") == 0) break;
    at = bytes.find("\x1b_G", end);
    ASSERT_NE(at, std::string::npos) << "the image's last chunk is missing";
  }
  static const std::string digits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> packed;
  uint32_t bits = 0;
  int count = 0;
  for (char c : data) {
    if (c == '=') break;
    bits = bits << 6 | static_cast<uint32_t>(digits.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      packed.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  std::vector<uint8_t> rgb(static_cast<std::size_t>(width * height * 3));
  uLongf size = static_cast<uLongf>(rgb.size());
  ASSERT_EQ(uncompress(rgb.data(), &size, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
  ASSERT_EQ(size, rgb.size());
  EXPECT_NE(std::count(rgb.begin(), rgb.end(), uint8_t{0}), 0) << "no ink";
  EXPECT_NE(std::count(rgb.begin(), rgb.end(), uint8_t{255}), 0) << "no paper";
}

// A lesson page through a view drawing its pictures as images: the text still as characters, and
// each picture one image over the cells of its box, sent again only when the picture changes.
TEST(TerminalView, PicturesAsKittyAndSixelImages) {
  for (auto protocol : {term::PixelProtocol::kitty, term::PixelProtocol::sixel}) {
    term::PictureOptions pictures;
    pictures.pixels = protocol;
    ViewRun r(80, 25, pictures);
    for (int i = 0; i < 3; ++i) r.key(0, down);
    r.key(13, 0x1C);
    r.key(13, 0x1C);
    r.key(13, 0x1C);
    r.look([&] {
      EXPECT_NE(r.vt.row_text(3).find("A slice starts close to the target"), std::string::npos);
      EXPECT_EQ(r.vt.cell(60, 10).character, U' ') << "no mosaic under the images";
    });
    EXPECT_EQ(r.run(), 3);
    const std::string start =
        protocol == term::PixelProtocol::kitty ? "\x1b_Ga=T,f=24,o=z" : "\x1bP";
    const std::string& page_bytes = r.all;
    if (protocol == term::PixelProtocol::kitty) expect_kitty_image(page_bytes);
    EXPECT_NE(page_bytes.find(start), std::string::npos)
        << (protocol == term::PixelProtocol::kitty ? "kitty" : "sixel");
  }
}

}  // namespace

namespace {

TEST(TerminalOptions, UiTerminalAndItsGraphics) {
  test_support::TempDir dir;
  const std::string d = dir.path().string();
  struct Case {
    std::vector<std::string> args;
    bool ok;
    term::Graphics graphics;
  };
  const Case cases[] = {
      {{"--ui", "terminal", "--data", d}, true, term::Graphics::automatic},
      {{"--ui=terminal", "--data", d, "--graphics", "sixel"}, true, term::Graphics::sixel},
      {{"--ui", "terminal", "--data", d, "--graphics=kitty"}, true, term::Graphics::kitty},
      {{"--ui", "terminal", "--data", d, "--graphics", "symbols"}, true, term::Graphics::symbols},
      {{"--ui", "terminal", "--data", d, "--graphics", "ascii"}, false, {}},
      {{"--ui", "terminal", "--data", d, "--scale", "integer"}, false, {}},
      {{"--ui", "terminal", "--data", d, "--script", d}, false, {}},
      {{"--data", d, "--graphics", "kitty"}, false, {}},  // the window has no --graphics
  };
  for (const auto& c : cases) {
    std::string error;
    const auto o = app::parse_options(c.args, error);
    EXPECT_EQ(o.has_value(), c.ok) << c.args.back() << ": " << error;
    if (!o || !c.ok) continue;
    EXPECT_EQ(o->ui, "terminal");
    EXPECT_EQ(o->graphics, c.graphics);
  }
  const std::string help = app::usage();
  EXPECT_NE(help.find("--ui terminal"), std::string::npos);
  EXPECT_NE(help.find("Keys the terminal keeps for itself"), std::string::npos);
  EXPECT_NE(help.find("Ctrl+F4, Ctrl+N"), std::string::npos);
}

}  // namespace

namespace {

// The plain text a reader's bytes print, with the cursor's moves taken out.
std::string printed(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b') {
      while (i < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[i]))) ++i;
      continue;
    }
    if (bytes[i] != '\r') out += bytes[i];
  }
  return out;
}

TEST(LinearReader, PrintsTheScreenThenOnlyWhatChangedWithTheCursorOnTheChoice) {
  ViewRun r;
  term::LinearReader reader;
  std::vector<std::string> said;
  auto read = [&] {
    r.steps.push_back([&](pc::Machine& m) { said.push_back(reader.update(m, 80)); });
  };
  read();
  read();  // nothing changed: nothing printed
  r.key(0, down);
  read();
  r.key(27, 0x01);
  read();
  r.key('n', 0x31);
  r.key(0, 72);  // up: the first row again
  for (int i = 0; i < 3; ++i) r.key(0, down);
  r.key(13, 0x1C);
  r.key(13, 0x1C);
  r.key(13, 0x1C);
  read();
  EXPECT_EQ(r.run(), 3);
  ASSERT_EQ(said.size(), 5u);
  const std::string menu = printed(said[0]);
  // The panels first, the menu (the active part) last, next to the cursor.
  const auto chosen =
      menu.find("Menu: Main Menu\n> A Guide To Fore Mentor\n  How You Will Be Taught\n");
  ASSERT_NE(chosen, std::string::npos) << menu;
  EXPECT_LT(menu.find("LESSONS: Page through lessons"), chosen);
  EXPECT_EQ(menu.find("\xE2\x95"), std::string::npos) << "no box drawing";
  // The cursor goes back up to the chosen row: its row and every row printed below it.
  const auto up = said[0].rfind("\x1b[");
  ASSERT_NE(up, std::string::npos);
  const std::string below = menu.substr(menu.find("> A Guide"));
  const int rows = std::stoi(said[0].substr(up + 2));
  EXPECT_EQ(said[0].substr(up), "\x1b[" + std::to_string(rows) + "A\r");
  EXPECT_EQ(rows, static_cast<int>(std::count(below.begin(), below.end(), '\n')));
  EXPECT_EQ(said[1], "");
  // A move of the highlight: back down to the end, and only the new chosen row.
  EXPECT_EQ(printed(said[2]), "> How You Will Be Taught\n");
  EXPECT_EQ(said[2].rfind("\x1b[" + std::to_string(rows) + "B", 0), 0u);
  // The exit prompt: the box and what it changed, not the whole screen again.
  const std::string prompt = printed(said[3]);
  EXPECT_NE(prompt.find("Message: Exit Fore Mentor\nExit Fore Mentor (Yes or No)?\n"),
            std::string::npos)
      << prompt;
  EXPECT_EQ(prompt.find("Instructions"), std::string::npos) << prompt;
  // A lesson page: its heading, text, picture and keys.
  const std::string page = printed(said[4]);
  EXPECT_EQ(
      page.rfind("\nLESSON 1: THE SLICE\nPage 1 of 5\nA slice starts close to the target line", 0),
      0u)
      << page;
  EXPECT_NE(page.find("\nPicture: Ball flight; Club path, face\n"), std::string::npos) << page;
  EXPECT_NE(page.find("\nKeys: F1 9 Flights, F2 Face Open, F3 Out-to-In"), std::string::npos)
      << page;
}

}  // namespace

namespace {

TEST(TerminalColours, EveryPairReadsOnEightAndSixteenColours) {
  for (const auto depth : {term::ColourDepth::ansi16, term::ColourDepth::ansi8}) {
    const int colours = depth == term::ColourDepth::ansi8 ? 8 : 16;
    for (int fg = 0; fg < 16; ++fg)
      for (int bg = 0; bg < 16; ++bg) {
        Style s;
        s.foreground = term::pc_colour(fg, depth);
        s.background = term::pc_colour(bg, depth);
        const Style r = term::readable(s, depth, fg == bg);
        EXPECT_LT(r.foreground.index, colours) << fg << " on " << bg;
        EXPECT_LT(r.background.index, colours) << fg << " on " << bg;
        if (fg == bg) continue;  // text the PC hides stays hidden
        EXPECT_GE(term::terminal_contrast(r.foreground.index, r.background.index),
                  term::least_contrast)
            << fg << " on " << bg << " in " << colours << " colours";
        if (term::terminal_contrast(s.foreground.index, s.background.index) >=
            term::least_contrast) {
          EXPECT_EQ(r, s) << "a readable pair is left as it is";
        }
      }
  }
  // Light grey on bright white, the windows behind the front one, in xterm's palette 1.26 : 1.
  EXPECT_LT(term::terminal_contrast(7, 15), 1.3);
}

TEST(TerminalColours, TheMenuTheExitPromptAndALessonPageReadInSixteenColours) {
  ViewRun r;
  std::vector<std::string> failures;
  auto measure = [&](const char* what) {
    r.look([&, what] {
      const Frame& f = *r.view.shown();
      for (int row = 0; row < f.rows; ++row)
        for (int column = 0; column < f.columns; ++column) {
          const auto& c = f.at(column, row);
          if (c.character == U' ' || c.style.invisible) continue;
          const Colour& fg = c.style.reverse ? c.style.background : c.style.foreground;
          const Colour& bg = c.style.reverse ? c.style.foreground : c.style.background;
          if (fg.kind != Colour::Kind::ansi || bg.kind != Colour::Kind::ansi ||
              fg.index == bg.index)
            continue;
          if (term::terminal_contrast(fg.index, bg.index) < term::least_contrast)
            failures.push_back(std::string(what) + " " + std::to_string(column) + "," +
                               std::to_string(row));
        }
    });
  };
  measure("menu");
  r.key(27, 0x01);
  measure("exit prompt");
  r.key('n', 0x31);
  for (int i = 0; i < 3; ++i) r.key(0, down);
  r.key(13, 0x1C);
  r.key(13, 0x1C);
  r.key(13, 0x1C);
  measure("lesson page");
  EXPECT_EQ(r.run(), 3);
  EXPECT_TRUE(failures.empty()) << failures.size() << " cells, first "
                                << (failures.empty() ? "" : failures.front());
}

}  // namespace

namespace {

TEST(TerminalView, ALongNoticeTakesTheTerminalsWidthOrLosesItsMiddle) {
  const std::string notice =
      "printed 12 pages to /home/golfer/.local/share/fore-mentor/prints/2026-12-30/print-001.pdf";
  for (const int columns : {120, 80}) {
    ViewRun r(columns, 26);
    r.look([&] { r.view.set_lasting_notice(notice); });
    r.key(0, down);
    r.look([&] {
      const std::string line = r.vt.row_text(25);
      if (columns == 120) {
        EXPECT_NE(line.find(notice), std::string::npos) << line;
      } else {
        EXPECT_NE(line.find("printed 12 pages to /home/"), std::string::npos) << line;
        EXPECT_NE(line.find("\u2026"), std::string::npos) << line;
        EXPECT_NE(line.find("/print-001.pdf"), std::string::npos) << line;
      }
    });
    EXPECT_EQ(r.run(), 3);
  }
}

}  // namespace
