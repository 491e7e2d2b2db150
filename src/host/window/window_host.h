#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/render/render.h"
#include "host/window/mouse_keys.h"
#include "host/window/scale.h"
#include "pc/machine.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

// The desktop window: shows the rendered screen scaled into the window, centred on black, and
// types the keyboard (and, as cursor keys, the mouse) into the machine. Keys it keeps for
// itself: F11 and Alt+Enter fullscreen, Ctrl+F4 the next diskette of A: (Ctrl+Shift+F4: B:),
// Ctrl+F5 a screenshot, Ctrl+F9 ends the run, as closing the window does (PowerOff{0}).
namespace window {

struct WindowOptions {
  ScaleMode scale = ScaleMode::aspect;
  bool fullscreen = false;
  bool mouse_keys = true;     // the mouse moves as the cursor keys, its buttons are RETURN and ESC
  int width = 0, height = 0;  // the window's size at start; 0: chosen to suit the desktop
  std::filesystem::path screenshots;  // where Ctrl+F5 writes, made when first needed
};

class WindowHost : public pc::Host {
 public:
  // How long a notice of the window's own (a screenshot, a diskette) stays in the title.
  static constexpr std::chrono::milliseconds notice_time{4000};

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
  // A lasting line for the person at the window (where a print job went), shown in its title.
  void notice(const std::string& text);

  // The title as it is now.
  std::string title() const;
  bool fullscreen() const { return fullscreen_; }
  // Where the picture is in the drawable area, in pixels.
  Placement placement() const { return placement_; }
  // Frames sent to the display so far.
  uint64_t frames() const { return frames_; }

 private:
  explicit WindowHost(const WindowOptions& options);
  void handle(pc::Machine& m, const SDL_Event& e);
  void key_down(pc::Machine& m, const SDL_Event& e);
  void text_input(pc::Machine& m, const char* text);
  void mouse_motion(pc::Machine& m, int dx, int dy);
  void type(pc::Machine& m, uint8_t character, uint8_t scan);
  void toggle_fullscreen();
  void screenshot(const pc::Machine& m);
  void next_diskette(pc::Machine& m, int drive);
  void transient_notice(const std::string& text);
  void show_title();
  // Fits the picture to the drawable area again; true when its place or size changed.
  bool layout();
  void repaint_rows(int first, int last);  // rows of the rendered screen
  void draw();
  void log(const char* what);

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;

  render::Image shown_;  // the rendered screen the picture shows
  uint64_t shown_signature_ = 0;
  bool shown_any_ = false;
  Placement placement_;
  std::optional<Scaler> scaler_;
  std::vector<uint32_t> picture_;  // the scaled picture, as in the texture
  uint64_t frames_ = 0;

  bool fullscreen_ = false;
  bool swallow_text_ = false;  // the last key press may come again as text
  MouseKeys mouse_{1};
  bool skip_motion_ = true;  // the pointer is not over the window yet
  std::chrono::steady_clock::time_point focus_gained_{};

  std::string lasting_title_;
  std::string passing_title_;
  std::chrono::steady_clock::time_point passing_until_{};

  std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_present_{};
  std::chrono::steady_clock::time_point last_events_{};
  std::unique_ptr<std::ofstream> frame_log_;  // FM_FRAME_LOG: key and frame times, for benchmarks
};

}  // namespace window
