#include <gtest/gtest.h>

#ifdef FM_HAVE_WINDOW
#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "host/render/render.h"
#include "host/scale/scale.h"
#include "host/shot/shot.h"
#include "host/window/keys.h"
#include "host/window/mouse_keys.h"
#include "host/window/overlay.h"
#include "host/window/window_host.h"
#include "pc/bios.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "support/test_support.h"

namespace {

using scale::Placement;
using scale::ScaleMode;

// ---- Placement and scaling -------------------------------------------------------------------

struct PlacementCase {
  int picture_width, picture_height, area_width, area_height;
  ScaleMode mode;
  Placement expected;
};

TEST(WindowPlacement, FitsEachScreenAsTheModeSays) {
  const PlacementCase cases[] = {
      // 4:3 as large as fits, centred on black.
      {640, 400, 960, 720, ScaleMode::aspect, {0, 0, 960, 720}},
      {640, 200, 1280, 800, ScaleMode::aspect, {107, 0, 1066, 800}},
      {720, 348, 800, 1000, ScaleMode::aspect, {0, 200, 800, 600}},
      // Whole multiples, as near 4:3 as whole numbers come: text 1.2, CGA 2.4, Hercules 1.55
      // rows down for each column across.
      {640, 400, 1280, 960, ScaleMode::integer, {0, 80, 1280, 800}},
      {640, 400, 1920, 1600, ScaleMode::integer, {0, 0, 1920, 1600}},
      {640, 200, 1280, 1024, ScaleMode::integer, {0, 12, 1280, 1000}},
      {640, 200, 1280, 960, ScaleMode::integer, {320, 280, 640, 400}},
      {720, 348, 1280, 960, ScaleMode::integer, {280, 132, 720, 696}},
      {640, 400, 1280, 500, ScaleMode::integer, {320, 50, 640, 400}},
      // Too small for one times: 4:3 after all.
      {640, 400, 600, 450, ScaleMode::integer, {0, 0, 600, 450}},
      {640, 400, 1000, 300, ScaleMode::stretch, {0, 0, 1000, 300}},
  };
  for (const auto& c : cases) {
    Placement p = scale::place_picture(c.picture_width, c.picture_height, c.area_width,
                                       c.area_height, c.mode);
    EXPECT_EQ(p, c.expected) << c.picture_width << "x" << c.picture_height << " in " << c.area_width
                             << "x" << c.area_height << " mode " << static_cast<int>(c.mode)
                             << ": got " << p.x << "," << p.y << " " << p.width << "x" << p.height;
  }
}

TEST(WindowPlacement, ScaleModesByName) {
  EXPECT_EQ(scale::scale_mode_named("aspect"), ScaleMode::aspect);
  EXPECT_EQ(scale::scale_mode_named("integer"), ScaleMode::integer);
  EXPECT_EQ(scale::scale_mode_named("stretch"), ScaleMode::stretch);
  EXPECT_EQ(scale::scale_mode_named("bilinear"), std::nullopt);
}

// A picture of distinct colours: each pixel tells its place.
render::Image test_picture(int width, int height) {
  render::Image img;
  img.width = width;
  img.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      img.pixels.push_back(static_cast<uint8_t>(x * 37));
      img.pixels.push_back(static_cast<uint8_t>(y * 53));
      img.pixels.push_back(static_cast<uint8_t>((x + y) % 2 ? 255 : 0));
    }
  return img;
}

uint32_t word(const render::Image& img, int x, int y) {
  render::Rgb c = img.at(x, y);
  return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

TEST(WindowScaler, WholeScalesAreNearestNeighbour) {
  const render::Image src = test_picture(7, 5);
  for (auto [sx, sy] : {std::pair{1, 1}, {2, 3}, {4, 4}, {3, 1}}) {
    scale::Scaler s(7, 5, 7 * sx, 5 * sy);
    std::vector<uint32_t> out = s.scale(src);
    int wrong = 0;
    for (int y = 0; y < 5 * sy; ++y)
      for (int x = 0; x < 7 * sx; ++x) wrong += out[y * 7 * sx + x] != word(src, x / sx, y / sy);
    EXPECT_EQ(wrong, 0) << sx << " x " << sy;
  }
}

TEST(WindowScaler, OtherScalesMixOnlyAtPixelBoundaries) {
  // 1.5 across and 2.4 down: each output pixel is either exactly a source pixel or lies
  // between the source pixels it covers, and most are exact.
  const render::Image src = test_picture(4, 5);
  scale::Scaler s(4, 5, 6, 12);
  std::vector<uint32_t> out = s.scale(src);
  int exact = 0;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 6; ++x) {
      const int x0 = x * 4 / 6, x1 = ((x + 1) * 4 - 1) / 6;
      const int y0 = y * 5 / 12, y1 = ((y + 1) * 5 - 1) / 12;
      uint32_t got = out[y * 6 + x];
      if (x0 == x1 && y0 == y1) {
        EXPECT_EQ(got, word(src, x0, y0)) << x << "," << y;
        ++exact;
      }
      for (int shift : {16, 8, 0}) {
        int lo = 255, hi = 0;
        for (int yy = y0; yy <= y1; ++yy)
          for (int xx = x0; xx <= x1; ++xx) {
            int v = static_cast<int>(word(src, xx, yy) >> shift & 0xFF);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
          }
        int v = static_cast<int>(got >> shift & 0xFF);
        EXPECT_TRUE(v >= lo && v <= hi) << x << "," << y;
      }
    }
  }
  EXPECT_GT(exact, 6 * 12 / 3);
  // A boundary pixel across: output column 1 covers source columns 0 and 1 half each.
  render::Image two;
  two.width = 2;
  two.height = 1;
  two.pixels = {0, 0, 0, 200, 100, 50};
  scale::Scaler half(2, 1, 3, 1);
  EXPECT_EQ(half.scale(two), (std::vector<uint32_t>{0x000000, 0x643219, 0xC86432}));
}

TEST(WindowScaler, RowsReachedCoverEveryOutputRowThatReadsTheSourceRows) {
  scale::Scaler s(640, 200, 1066, 800);  // 4 rows down per source row
  EXPECT_EQ(s.rows_reached(0, 1), (std::pair{0, 4}));
  EXPECT_EQ(s.rows_reached(10, 12), (std::pair{40, 48}));
  scale::Scaler t(640, 400, 960, 720);                 // 1.8
  EXPECT_EQ(t.rows_reached(1, 2), (std::pair{1, 4}));  // rows 1..3 read source row 1
  EXPECT_EQ(t.rows_reached(5, 5), (std::pair{0, 0}));
  EXPECT_EQ(t.rows_reached(399, 400), (std::pair{718, 720}));
}

TEST(WindowScaler, ABandOfRowsIsThePartOfTheWholePicture) {
  const render::Image src = test_picture(16, 10);
  scale::Scaler s(16, 10, 27, 23);
  std::vector<uint32_t> whole = s.scale(src);
  std::vector<uint32_t> band(27 * 5);
  s.scale_rows(src, 9, 14, band.data(), 27);
  EXPECT_TRUE(std::equal(band.begin(), band.end(), whole.begin() + 9 * 27));
}

// ---- Keys ------------------------------------------------------------------------------------

SDL_Keysym keysym(SDL_Scancode s, Uint16 mod = KMOD_NONE, SDL_Keycode sym = SDLK_UNKNOWN) {
  SDL_Keysym k{};
  k.scancode = s;
  k.sym = sym;
  k.mod = mod;
  return k;
}

struct KeyCase {
  const char* what;
  SDL_Keysym key;
  bool numlock;
  int character, scan;  // -1: no key for the PC
  window::HostKey host;
};

TEST(WindowKeys, KeyPressesGiveTheBiosCodesOrStayWithTheWindow) {
  using window::HostKey;
  const KeyCase cases[] = {
      {"F1", keysym(SDL_SCANCODE_F1), false, 0, 59, HostKey::none},
      {"F10", keysym(SDL_SCANCODE_F10), false, 0, 68, HostKey::none},
      {"Shift+F2", keysym(SDL_SCANCODE_F2, KMOD_LSHIFT), false, 0, 85, HostKey::none},
      {"Ctrl+F1", keysym(SDL_SCANCODE_F1, KMOD_LCTRL), false, 0, 94, HostKey::none},
      {"Alt+F10", keysym(SDL_SCANCODE_F10, KMOD_LALT), false, 0, 113, HostKey::none},
      {"Home", keysym(SDL_SCANCODE_HOME), false, 0, 71, HostKey::none},
      {"Ctrl+Right", keysym(SDL_SCANCODE_RIGHT, KMOD_RCTRL), false, 0, 116, HostKey::none},
      {"PgDn", keysym(SDL_SCANCODE_PAGEDOWN), false, 0, 81, HostKey::none},
      {"Del", keysym(SDL_SCANCODE_DELETE), false, 0, 83, HostKey::none},
      {"Return", keysym(SDL_SCANCODE_RETURN), false, 13, 0x1C, HostKey::none},
      {"keypad Enter", keysym(SDL_SCANCODE_KP_ENTER), false, 13, 0x1C, HostKey::none},
      {"Esc", keysym(SDL_SCANCODE_ESCAPE), false, 27, 0x01, HostKey::none},
      {"Backspace", keysym(SDL_SCANCODE_BACKSPACE), false, 8, 0x0E, HostKey::none},
      {"Shift+Tab", keysym(SDL_SCANCODE_TAB, KMOD_LSHIFT), false, 0, 0x0F, HostKey::none},
      {"keypad 8, NUM-LOCK off", keysym(SDL_SCANCODE_KP_8), false, 0, 72, HostKey::none},
      {"keypad 8, NUM-LOCK on", keysym(SDL_SCANCODE_KP_8), true, '8', 0x48, HostKey::none},
      {"Shift+keypad 8, NUM-LOCK on", keysym(SDL_SCANCODE_KP_8, KMOD_LSHIFT), true, 0, 72,
       HostKey::none},
      {"keypad 5, NUM-LOCK off", keysym(SDL_SCANCODE_KP_5), false, -1, -1, HostKey::none},
      {"keypad . off", keysym(SDL_SCANCODE_KP_PERIOD), false, 0, 83, HostKey::none},
      {"keypad . on", keysym(SDL_SCANCODE_KP_PERIOD), true, '.', 0x53, HostKey::none},
      {"Ctrl+c", keysym(SDL_SCANCODE_C, KMOD_LCTRL, SDLK_c), false, 3, 0x2E, HostKey::none},
      {"Alt+x", keysym(SDL_SCANCODE_X, KMOD_LALT, SDLK_x), false, 0, 0x2D, HostKey::none},
      {"Alt+1", keysym(SDL_SCANCODE_1, KMOD_LALT, SDLK_1), false, 0, 120, HostKey::none},
      // A letter alone, or with AltGr, comes as text.
      {"q", keysym(SDL_SCANCODE_Q, KMOD_NONE, SDLK_q), false, -1, -1, HostKey::none},
      {"AltGr+q", keysym(SDL_SCANCODE_Q, KMOD_RALT | KMOD_MODE, SDLK_q), false, -1, -1,
       HostKey::none},
      // The window's own keys.
      {"F11", keysym(SDL_SCANCODE_F11), false, -1, -1, HostKey::toggle_fullscreen},
      {"Alt+Enter", keysym(SDL_SCANCODE_RETURN, KMOD_LALT), false, -1, -1,
       HostKey::toggle_fullscreen},
      {"Ctrl+F4", keysym(SDL_SCANCODE_F4, KMOD_LCTRL), false, -1, -1, HostKey::next_diskette_a},
      {"Ctrl+Shift+F4", keysym(SDL_SCANCODE_F4, KMOD_LCTRL | KMOD_LSHIFT), false, -1, -1,
       HostKey::next_diskette_b},
      {"Ctrl+F5", keysym(SDL_SCANCODE_F5, KMOD_RCTRL), false, -1, -1, HostKey::screenshot},
      {"Ctrl+F9", keysym(SDL_SCANCODE_F9, KMOD_LCTRL), false, -1, -1, HostKey::quit},
      {"F12", keysym(SDL_SCANCODE_F12), false, -1, -1, HostKey::key_list},
  };
  for (const auto& c : cases) {
    window::KeyPress p = window::translate_key(c.key, c.numlock);
    EXPECT_EQ(p.host, c.host) << c.what;
    if (c.character < 0) {
      EXPECT_FALSE(p.key.has_value()) << c.what;
      continue;
    }
    ASSERT_TRUE(p.key.has_value()) << c.what;
    EXPECT_EQ(p.key->character, c.character) << c.what;
    EXPECT_EQ(p.key->scan, c.scan) << c.what;
  }
  EXPECT_TRUE(window::translate_key(keysym(SDL_SCANCODE_NUMLOCKCLEAR), false).numlock);
}

// ---- The mouse as cursor keys ----------------------------------------------------------------

TEST(WindowMouseKeys, MovementPastAStepTypesCursorKeysAndAJiggleNone) {
  using window::MouseKey;
  using namespace std::chrono_literals;
  window::MouseKeys m(40);
  auto t = window::MouseKeys::Clock::time_point{} + 10s;
  // A jiggle back and forth, for a long time: nothing.
  for (int i = 0; i < 50; ++i)
    EXPECT_TRUE(m.move(i % 2 ? 15 : -15, 10 - i % 3 * 10, t += 20ms).empty());
  // Down in small steps: one key per 40.
  std::vector<MouseKey> keys;
  for (int i = 0; i < 10; ++i)
    for (MouseKey k : m.move(1, 10, t += 10ms)) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<MouseKey>{MouseKey::down, MouseKey::down}));
  // A long stroke left gives several keys at once; a slant gives its main direction only.
  EXPECT_EQ(m.move(-125, 0, t += 1s), (std::vector<MouseKey>(3, MouseKey::left)));
  EXPECT_EQ(m.move(30, -45, t += 1s), (std::vector<MouseKey>{MouseKey::up}));
  // Movement that stops for a moment is forgotten.
  EXPECT_TRUE(m.move(39, 0, t += 1s).empty());
  EXPECT_TRUE(m.move(39, 0, t += 1s).empty());
  EXPECT_EQ(m.move(39, 0, t += 100ms), (std::vector<MouseKey>{MouseKey::right}));
}

// ---- The window on SDL's offscreen driver: no display needed, events are pushed -------------

struct WindowRun {
  test_support::TempDir home;
  pc::Machine machine;
  pc::MachineScope scope{machine};
  std::unique_ptr<window::WindowHost> host;

  static pc::MachineConfig config(const std::filesystem::path& home, const std::string& first) {
    pc::MachineConfig c;
    std::filesystem::create_directories(home / first);
    std::filesystem::create_directories(home / "a2");
    c.floppy_a.diskettes = {home / first, home / "a2"};
    return c;
  }
  // `first`: the folder of the first diskette in drive A:.
  explicit WindowRun(window::WindowOptions o = {}, const std::string& first = "a1")
      : machine(config(home.path(), first)) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    o.width = 960;
    o.height = 720;
    o.home = home.path();
    o.screenshots = home.path() / "screenshots";
    std::string error;
    host = window::WindowHost::open(o, error);
  }
  void key(SDL_Scancode s, Uint16 mod = KMOD_NONE, SDL_Keycode sym = SDLK_UNKNOWN) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym = keysym(s, mod, sym);
    SDL_PushEvent(&e);
  }
  void text(const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, t, sizeof e.text.text);
    SDL_PushEvent(&e);
  }
  void motion(int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    SDL_PushEvent(&e);
  }
  void enter() {  // the pointer comes over the window
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_ENTER;
    SDL_PushEvent(&e);
  }
  void button(Uint8 b) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = b;
    SDL_PushEvent(&e);
  }
  void wheel(int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    SDL_PushEvent(&e);
  }
  void pump() { host->pump(machine, pc::WaitKind::key_read, std::chrono::milliseconds(1)); }
  std::vector<int> keys() {
    pump();
    std::vector<int> out;
    while (!machine.keyboard_empty()) out.push_back(pc::con_get_key());
    return out;
  }
  // The run's end, by a key or the window.
  std::optional<int> power_off() {
    try {
      host->pump(machine, pc::WaitKind::key_read, std::chrono::milliseconds(10));
    } catch (const pc::PowerOff& off) {
      return off.exit_status;
    }
    return std::nullopt;
  }
};

#define SKIP_WITHOUT_OFFSCREEN(w) \
  if (!(w).host) GTEST_SKIP() << "SDL cannot open its offscreen driver here"

TEST(Window, KeysReachTheMachineAsThePcGivesThem) {
  WindowRun w;
  SKIP_WITHOUT_OFFSCREEN(w);
  w.key(SDL_SCANCODE_UP);
  w.key(SDL_SCANCODE_F10);
  w.key(SDL_SCANCODE_PAGEDOWN);
  w.key(SDL_SCANCODE_RETURN);
  w.key(SDL_SCANCODE_KP_ENTER);
  w.key(SDL_SCANCODE_ESCAPE);
  w.key(SDL_SCANCODE_BACKSPACE);
  w.text("a\xC3\xA9");  // 'a' and e acute, code page 437's 82h
  EXPECT_EQ(w.keys(), (std::vector<int>{0, 72, 0, 68, 0, 81, 13, 13, 27, 8, 'a', 0x82}));
}

TEST(Window, KeypadFollowsTheProgramsNumLockAndIsNotTypedTwice) {
  WindowRun w;
  SKIP_WITHOUT_OFFSCREEN(w);
  w.key(SDL_SCANCODE_KP_8);
  EXPECT_EQ(w.keys(), (std::vector<int>{0, 72}));
  w.key(SDL_SCANCODE_NUMLOCKCLEAR);
  EXPECT_TRUE(w.keys().empty());
  EXPECT_TRUE(w.machine.numlock());
  // With the desktop's NUM-LOCK on the keypad also comes as text: the digit is typed once.
  w.key(SDL_SCANCODE_KP_8);
  w.text("8");
  w.key(SDL_SCANCODE_KP_2);  // no text this time: the next key's text is typed
  w.key(SDL_SCANCODE_X, KMOD_NONE, SDLK_x);
  w.text("x");
  EXPECT_EQ(w.keys(), (std::vector<int>{'8', '2', 'x'}));
  w.key(SDL_SCANCODE_NUMLOCKCLEAR);
  w.key(SDL_SCANCODE_KP_2);
  EXPECT_EQ(w.keys(), (std::vector<int>{0, 80}));
  EXPECT_FALSE(w.machine.numlock());
}

// A diskette folder's name may hold any character: the title shows control characters as "?".
TEST(Window, TheTitleShowsNoControlCharacter) {
  WindowRun w({}, "a1\x1b]0;retitled\x07\xc2\x9b");
  SKIP_WITHOUT_OFFSCREEN(w);
  w.pump();
  EXPECT_EQ(w.host->title(),
            "Fore Mentor - A: 1 of 2 (a1?]0;retitled?"
            "?)");
}

TEST(Window, HostKeysAreNotPassedOn) {
  WindowRun w;
  SKIP_WITHOUT_OFFSCREEN(w);
  ASSERT_EQ(w.machine.config().floppy_a.inserted, 0u);
  w.pump();
  EXPECT_EQ(w.host->title(), "Fore Mentor - A: 1 of 2 (a1)");
  w.key(SDL_SCANCODE_F4, KMOD_LCTRL);
  w.key(SDL_SCANCODE_F4, KMOD_LCTRL | KMOD_LSHIFT);  // no drive B:
  w.key(SDL_SCANCODE_F11);
  w.key(SDL_SCANCODE_RETURN, KMOD_LALT);
  EXPECT_TRUE(w.keys().empty());
  EXPECT_EQ(w.machine.config().floppy_a.inserted, 1u);
  EXPECT_EQ(w.host->notice_shown(), "no diskette drive B:");
  EXPECT_EQ(w.host->title(), "Fore Mentor - A: 2 of 2 (a2)");
  EXPECT_FALSE(w.host->fullscreen());  // toggled twice
  w.key(SDL_SCANCODE_F4, KMOD_LCTRL);
  EXPECT_TRUE(w.keys().empty());
  EXPECT_EQ(w.machine.config().floppy_a.inserted, 0u);
  EXPECT_EQ(w.host->notice_shown(), "drive A: diskette 1 of 2, a1");
  EXPECT_EQ(w.host->title(), "Fore Mentor - A: 1 of 2 (a1)");
}

TEST(Window, AtADiskPromptTheNoticeNamesTheKeyThatAnswersIt) {
  WindowRun w;
  SKIP_WITHOUT_OFFSCREEN(w);
  w.pump();
  EXPECT_EQ(w.host->notice_shown(), "");
  EXPECT_FALSE(pc::dos_file_exists("ILLUS1.FMR"));  // not on this diskette: a prompt follows
  w.pump();
  EXPECT_EQ(w.host->notice_shown(), window::WindowHost::diskette_hint);
  w.key(SDL_SCANCODE_RETURN);
  EXPECT_EQ(w.keys(), (std::vector<int>{13}));  // the prompt is answered
  w.host->pump(w.machine, pc::WaitKind::clock_poll, std::chrono::milliseconds(1));
  EXPECT_EQ(w.host->notice_shown(), "");
}

TEST(Window, TheKeyListClosesWithTheNextKeyWhichGoesNoFurther) {
  WindowRun w;
  SKIP_WITHOUT_OFFSCREEN(w);
  w.key(SDL_SCANCODE_F12);
  EXPECT_TRUE(w.keys().empty());
  EXPECT_TRUE(w.host->keys_shown());
  w.key(SDL_SCANCODE_LSHIFT);  // not a key on its own
  w.key(SDL_SCANCODE_X, KMOD_NONE, SDLK_x);
  w.text("x");
  EXPECT_TRUE(w.keys().empty());
  EXPECT_FALSE(w.host->keys_shown());
  w.key(SDL_SCANCODE_DOWN);
  EXPECT_EQ(w.keys(), (std::vector<int>{0, 80}));
  // Every line of the list fits the picture of the smallest window.
  for (const std::string& line : window::key_list_lines()) EXPECT_LE(line.size(), 78u) << line;
}

TEST(Window, ScreenshotKeyWritesThePictureAsShownAndSaysWhere) {
  WindowRun w;
  SKIP_WITHOUT_OFFSCREEN(w);
  pc::con_put_string("hello");
  w.pump();
  w.key(SDL_SCANCODE_F5, KMOD_LCTRL);
  w.key(SDL_SCANCODE_F5, KMOD_LCTRL);
  EXPECT_TRUE(w.keys().empty());
  const auto dir = w.home.path() / "screenshots";
  EXPECT_TRUE(std::filesystem::exists(dir / "screenshot-001.png"));
  ASSERT_TRUE(std::filesystem::exists(dir / "screenshot-002.png"));
  EXPECT_EQ(w.host->notice_shown(), "screenshot " + (dir / "screenshot-002.png").string());
  EXPECT_EQ(w.host->title(), "Fore Mentor - A: 1 of 2 (a1)");
  // The 640 x 400 text screen 4:3 at twice its width: the bytes of that picture's PNG.
  const auto expected = w.home.path() / "expected.png";
  const render::Image shown = scale::picture_as_shown(render::render_screen(w.machine), 2);
  EXPECT_EQ(shown.width, 1280);
  EXPECT_EQ(shown.height, 960);
  ASSERT_TRUE(render::write_png(shown, expected));
  auto bytes = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(bytes(dir / "screenshot-002.png"), bytes(expected));
  // A print job's notice takes the place of the screenshot's.
  w.host->notice("printed 1 page to x.pdf");
  EXPECT_EQ(w.host->notice_shown(), "printed 1 page to x.pdf");
}

TEST(Window, ScreenshotsNeverLeadOutOfTheHome) {
  struct Case {
    const char* what;
    const char* link;  // made in the home, leading to `target` in a folder outside it
    const char* target;
    const char* written;  // the screenshot that must be written, or "" for none
  };
  const Case cases[] = {
      {"the folder a link outside", "screenshots", "", ""},
      {"a dangling link in the folder's first name", "screenshots/screenshot-001.png", "made.png",
       "screenshot-002.png"},
      {"a link to a file outside", "screenshots/screenshot-001.png", "canary",
       "screenshot-002.png"},
  };
  for (const auto& c : cases) {
    WindowRun w;
    SKIP_WITHOUT_OFFSCREEN(w);
    // Outside: a sibling of the home whose name begins with the home's.
    struct Sibling {
      std::filesystem::path p;
      ~Sibling() { std::filesystem::remove_all(p); }
      const std::filesystem::path& path() const { return p; }
    } outside{w.home.path().string() + "ward"};
    std::filesystem::create_directories(outside.path());
    std::ofstream(outside.path() / "canary") << "untouched";
    const auto link = w.home.path() / c.link;
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink(outside.path() / c.target, link);
    w.pump();
    w.key(SDL_SCANCODE_F5, KMOD_LCTRL);
    EXPECT_TRUE(w.keys().empty()) << c.what;
    EXPECT_FALSE(std::filesystem::exists(outside.path() / "made.png")) << c.what;
    EXPECT_FALSE(std::filesystem::exists(outside.path() / "screenshot-001.png")) << c.what;
    std::ifstream canary(outside.path() / "canary");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(canary), {}), "untouched") << c.what;
    if (*c.written) {
      EXPECT_TRUE(std::filesystem::exists(w.home.path() / "screenshots" / c.written)) << c.what;
      EXPECT_EQ(w.host->notice_shown().rfind("screenshot ", 0), 0u) << c.what;
    } else {
      EXPECT_NE(w.host->notice_shown().find("leads outside the home folder"), std::string::npos)
          << c.what << ": " << w.host->notice_shown();
    }
  }
}

// The home is held from the start: renamed while the program runs, and a link to a folder
// outside put in its place, it still gets the screenshots.
TEST(Window, ScreenshotsGoToTheHomeHeldFromTheStart) {
  namespace fs = std::filesystem;
  test_support::TempDir outside;
  WindowRun w;
  SKIP_WITHOUT_OFFSCREEN(w);
  const fs::path home = w.home.path(), moved = home.string() + ".moved";
  fs::rename(home, moved);
  fs::create_directory_symlink(outside.path(), home);
  w.pump();
  w.key(SDL_SCANCODE_F5, KMOD_LCTRL);
  EXPECT_TRUE(w.keys().empty());
  EXPECT_TRUE(fs::is_empty(outside.path()));
  EXPECT_TRUE(fs::exists(moved / "screenshots" / "screenshot-001.png"));
  fs::remove(home);
  fs::rename(moved, home);
}

TEST(Window, CtrlF9EndsTheRunAndClosingAsksTheProgramToLeave) {
  {
    WindowRun w;
    SKIP_WITHOUT_OFFSCREEN(w);
    w.key(SDL_SCANCODE_F9, KMOD_LCTRL);
    EXPECT_EQ(w.power_off(), 0);
    EXPECT_FALSE(w.machine.close_requested());
  }
  WindowRun w;
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  EXPECT_EQ(w.power_off(), std::nullopt);
  EXPECT_TRUE(w.machine.close_requested());
}

TEST(Window, MouseKeysMoveByLongStrokesAndTheWheelAndClickOnAStillPicture) {
  window::WindowOptions o;
  o.mouse_keys = true;
  o.click_settle = std::chrono::milliseconds(150);
  std::chrono::steady_clock::time_point now{std::chrono::seconds(100)};
  o.input_clock = [&now] { return now; };
  WindowRun w(o);
  SKIP_WITHOUT_OFFSCREEN(w);
  w.pump();  // the first picture
  // Coming over the window from far away is no movement of the user's.
  w.enter();
  w.motion(0, 500);
  w.motion(3, -2);  // a jiggle
  w.motion(-3, 2);
  w.motion(60, 0);  // a nudge: far less than a quarter of the window's height (720)
  EXPECT_TRUE(w.keys().empty());
  const int step = 720 / 4;
  w.motion(0, step);
  w.button(SDL_BUTTON_LEFT);  // right after the stroke: nothing
  EXPECT_EQ(w.keys(), (std::vector<int>{0, 80}));
  w.wheel(-2);
  w.wheel(1);
  EXPECT_EQ(w.keys(), (std::vector<int>{0, 80, 0, 80, 0, 72}));
  now += std::chrono::milliseconds(149);
  w.button(SDL_BUTTON_LEFT);  // not quite still long enough
  EXPECT_TRUE(w.keys().empty());
  now += std::chrono::milliseconds(1);
  w.button(SDL_BUTTON_LEFT);
  w.button(SDL_BUTTON_RIGHT);  // the RETURN before it has not been read yet: nothing
  EXPECT_EQ(w.keys(), (std::vector<int>{13}));
  w.button(SDL_BUTTON_RIGHT);
  EXPECT_EQ(w.keys(), (std::vector<int>{27}));
  // A picture that has only just changed takes no click either.
  pc::con_put_string("x");
  w.pump();
  w.button(SDL_BUTTON_LEFT);
  EXPECT_TRUE(w.keys().empty());
}

// The click that brings the window to the front is not a RETURN on what is highlighted; one a
// moment later is.
TEST(Window, TheClickThatBringsTheWindowToTheFrontTypesNothing) {
  window::WindowOptions o;
  o.mouse_keys = true;
  std::chrono::steady_clock::time_point now{std::chrono::seconds(100)};
  o.input_clock = [&now] { return now; };
  WindowRun w(o);
  SKIP_WITHOUT_OFFSCREEN(w);
  w.pump();
  now += std::chrono::seconds(5);  // the picture has stood still long enough
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&e);
  w.button(SDL_BUTTON_LEFT);
  EXPECT_TRUE(w.keys().empty());
  now += std::chrono::milliseconds(300);
  w.button(SDL_BUTTON_LEFT);
  EXPECT_EQ(w.keys(), std::vector<int>{13});
}

TEST(Window, MouseOffTypesNothing) {
  WindowRun w;  // --mouse off is the default
  SKIP_WITHOUT_OFFSCREEN(w);
  w.pump();
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  w.enter();
  w.motion(0, 1);
  w.motion(0, 500);
  w.wheel(-3);
  w.button(SDL_BUTTON_LEFT);
  w.button(SDL_BUTTON_RIGHT);
  EXPECT_TRUE(w.keys().empty());
}

TEST(Window, PresentsOnlyWhatChanged) {
  WindowRun w;
  SKIP_WITHOUT_OFFSCREEN(w);
  for (int i = 0; i < 5; ++i) w.pump();  // the window's first events draw it as well
  const uint64_t first = w.host->frames();
  EXPECT_GE(first, 1u);
  for (int i = 0; i < 5; ++i) w.pump();
  EXPECT_EQ(w.host->frames(), first);
  pc::con_put_string("x");
  w.host->present(w.machine);
  EXPECT_EQ(w.host->frames(), first + 1);
  EXPECT_EQ(w.host->placement(), (Placement{0, 0, 960, 720}));
}

}  // namespace

#else

TEST(Window, NotBuilt) { GTEST_SKIP() << "this build has no window host (FM_WINDOW=OFF)"; }

#endif
