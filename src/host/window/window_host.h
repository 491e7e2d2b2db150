#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/files/output_folder.h"
#include "host/render/render.h"
#include "host/scale/scale.h"
#include "host/scale/scaled_picture.h"
#include "host/window/mouse_keys.h"
#include "pc/machine.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
struct SDL_MouseButtonEvent;
struct SDL_MouseWheelEvent;

// The desktop window: shows the rendered screen scaled into the window, centred on black, and
// types the keyboard (and, with --mouse keys, the mouse as cursor keys) into the machine. Keys it
// keeps for itself: F11 and Alt+Enter fullscreen, F12 the list of keys, Ctrl+F4 the next
// diskette of A: (Ctrl+Shift+F4: B:), Ctrl+F5 a screenshot, Ctrl+F9 ends the run at once
// (PowerOff{0}). Closing the window asks the program to leave in its own order. Notices (a print
// job, a screenshot, a diskette) are drawn over the picture's bottom edge for a few seconds.
namespace window {

struct WindowOptions {
  scale::ScaleMode scale = scale::ScaleMode::aspect;
  bool fullscreen = false;
  bool mouse_keys = false;    // the mouse moves as the cursor keys, its buttons are RETURN and ESC
  int width = 0, height = 0;  // the window's size at start; 0: chosen to suit the desktop
  std::filesystem::path screenshots;  // where Ctrl+F5 writes, made when first needed
  std::filesystem::path home;         // when given, the screenshots may not lead out of this folder
  // A click is a key only on a picture that has stood still this long: what it chooses has
  // been in view first.
  std::chrono::milliseconds click_settle{600};
  // The time that input is measured by (how long the picture stood still, how long since the
  // window came to the front, the pauses in the mouse's movement): the steady clock when
  // empty. Tests drive it, so that a loaded machine's late events are no later for it.
  std::function<std::chrono::steady_clock::time_point()> input_clock;
};

class WindowHost : public pc::Host {
 public:
  // How long a notice stays on the picture.
  static constexpr std::chrono::milliseconds notice_time{5000};
  // What the window says on the picture while the program waits at a disk prompt.
  static constexpr const char* diskette_hint = "Ctrl+F4: next diskette";

  // Opens the window; null, with the reason in `error`, when there is no display.
  static std::unique_ptr<WindowHost> open(const WindowOptions& options, std::string& error);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Draws the screen when it changed since the last picture: only the rows that changed are
  // scaled and sent to the display.
  void present(const pc::Machine& m) override;
  // Shows the screen, then waits for input at most `budget` and types it into the machine.
  void pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds budget) override;
  // A notice for the person at the window (where a print job went), shown on the picture.
  void notice(const std::string& text);
  // The program has ended: when it left at a close request without saving its settings (their
  // diskette was not in), the window says so for a moment before it closes.
  void ended(const pc::Machine& m);

  // The title as it is now: the program's name and the diskettes in the drives.
  std::string title() const;
  // The notice on the picture now, empty when there is none.
  std::string notice_shown() const;
  // Whether the list of keys (F12) is on the picture.
  bool keys_shown() const { return keys_shown_; }
  bool fullscreen() const { return fullscreen_; }
  // Where the picture is in the drawable area, in pixels.
  scale::Placement placement() const { return picture_.placement(); }
  // Frames sent to the display so far.
  uint64_t frames() const { return frames_; }

 private:
  // A panel over the picture and its texture.
  struct Overlay {
    std::string shows;  // what the panel was made for; empty: none
    scale::Placement made_for;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_Texture* texture = nullptr;
  };

  explicit WindowHost(const WindowOptions& options);
  void handle(pc::Machine& m, const SDL_Event& e);
  void key_down(pc::Machine& m, const SDL_Event& e);
  void text_input(pc::Machine& m, const char* text);
  std::chrono::steady_clock::time_point input_now() const;
  void mouse_motion(pc::Machine& m, int dx, int dy);
  void mouse_button(pc::Machine& m, const SDL_MouseButtonEvent& e);
  void mouse_wheel(pc::Machine& m, const SDL_MouseWheelEvent& e);
  void type(pc::Machine& m, uint8_t character, uint8_t scan);
  void toggle_fullscreen();
  void screenshot(const pc::Machine& m);
  void next_diskette(pc::Machine& m, int drive);
  void passing_notice(const std::string& text);
  // The title and the notices as the machine and the clock have them now; redraws on a change.
  void refresh(const pc::Machine& m, pc::WaitKind why);
  // Fits the picture to the drawable area again; true when its place or size changed.
  bool layout();
  // Sends what changed of the scaled picture to the texture.
  void show(const scale::ScaledPicture::Change& change);
  void update_overlays();
  void draw();
  void log(const char* what);

  WindowOptions options_;
  host::OutputFolder home_;  // options_.home, held from the start
  std::string home_failure_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;

  scale::ScaledPicture picture_;  // the scaled picture, as in the texture
  uint64_t frames_ = 0;
  std::chrono::steady_clock::time_point picture_changed_{};
  std::chrono::steady_clock::time_point last_mouse_key_{};  // a key the mouse typed

  bool fullscreen_ = false;
  bool covering_display_ = false;  // fullscreen without a window manager's help
  struct {
    int x = 0, y = 0, w = 0, h = 0;
  } before_fullscreen_;
  bool swallow_text_ = false;  // the last key press may come again as text
  MouseKeys mouse_{1};
  bool skip_motion_ = true;  // the pointer is not over the window yet
  std::chrono::steady_clock::time_point focus_gained_{};

  std::string title_;
  std::string passing_;  // a notice of a few seconds
  std::chrono::steady_clock::time_point passing_until_{};
  bool at_disk_prompt_ = false;
  bool keys_shown_ = false;
  Overlay notice_overlay_;
  Overlay keys_overlay_;

  std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_present_{};
  std::chrono::steady_clock::time_point last_events_{};
  std::unique_ptr<std::ofstream> frame_log_;  // FM_FRAME_LOG: key and frame times, for benchmarks
};

}  // namespace window
