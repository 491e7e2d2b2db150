#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/machine.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

// The desktop window: shows the rendered screen as a 4:3 picture and types the keyboard into
// the machine. Closing the window ends the run (PowerOff{0}).
namespace window {

class WindowHost : public pc::Host {
 public:
  // Opens the window; null, with the reason in `error`, when there is no display.
  static std::unique_ptr<WindowHost> open(std::string& error);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Draws the screen when it changed since the last picture.
  void present(const pc::Machine& m) override;
  // Shows the screen, then waits for input at most `budget` and types it into the machine.
  void pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds budget) override;
  // A line for the person at the window (where a print job went), shown in its title.
  void notice(const std::string& text);

 private:
  WindowHost() = default;
  void handle(pc::Machine& m, const SDL_Event& e);
  void draw();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0, texture_height_ = 0;
  uint64_t shown_signature_ = 0;
  bool shown_any_ = false;
  bool skip_keypad_text_ = false;  // the host's own NUM-LOCK also sends the keypad digit as text
  std::chrono::steady_clock::time_point last_present_{};
  std::chrono::steady_clock::time_point last_events_{};
};

}  // namespace window
