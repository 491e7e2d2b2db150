#include <gtest/gtest.h>

#ifdef FM_HAVE_WINDOW
#include <SDL.h>

#include <cstdlib>

#include "host/window/window_host.h"
#include "pc/console.h"
#include "pc/machine.h"

namespace {

// The window host on SDL's offscreen driver: no display is needed, the events are pushed.
struct WindowRun {
  pc::Machine machine{pc::MachineConfig{}};
  pc::MachineScope scope{machine};
  std::unique_ptr<window::WindowHost> host;

  WindowRun() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    host = window::WindowHost::open(error);
  }
  void key(SDL_Scancode s) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = s;
    SDL_PushEvent(&e);
  }
  void text(const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, t, sizeof e.text.text);
    SDL_PushEvent(&e);
  }
  std::vector<int> keys() {
    host->pump(machine, pc::WaitKind::key_read, std::chrono::milliseconds(1));
    std::vector<int> out;
    while (!machine.keyboard_empty()) out.push_back(pc::con_get_key());
    return out;
  }
};

TEST(Window, KeysReachTheMachineAsThePcGivesThem) {
  WindowRun w;
  if (!w.host) GTEST_SKIP() << "SDL cannot open its offscreen driver here";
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

TEST(Window, KeypadFollowsTheProgramsNumLock) {
  WindowRun w;
  if (!w.host) GTEST_SKIP() << "SDL cannot open its offscreen driver here";
  w.key(SDL_SCANCODE_KP_8);
  EXPECT_EQ(w.keys(), (std::vector<int>{0, 72}));
  w.key(SDL_SCANCODE_NUMLOCKCLEAR);
  w.key(SDL_SCANCODE_KP_8);
  EXPECT_EQ(w.keys(), (std::vector<int>{'8'}));
  EXPECT_TRUE(w.machine.numlock());
}

TEST(Window, ClosingTheWindowEndsTheRun) {
  WindowRun w;
  if (!w.host) GTEST_SKIP() << "SDL cannot open its offscreen driver here";
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  try {
    w.host->pump(w.machine, pc::WaitKind::key_read, std::chrono::milliseconds(10));
    FAIL() << "no PowerOff";
  } catch (const pc::PowerOff& off) {
    EXPECT_EQ(off.exit_status, 0);
  }
}

}  // namespace

#else

TEST(Window, NotBuilt) { GTEST_SKIP() << "this build has no window host (FM_WINDOW=OFF)"; }

#endif
