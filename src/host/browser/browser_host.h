#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/cells/glyph_font.h"
#include "host/cells/screen_reading.h"
#include "host/keys/pc_keys.h"
#include "host/printer/printer_sheets.h"
#include "host/render/render.h"
#include "host/scale/scale.h"
#include "host/scale/scaled_picture.h"
#include "pc/machine.h"

// The web page: shows the rendered screen on the page's canvas, placed and scaled as the window
// does, types the page's keys and touch keys into the machine, and hands the page what it offers
// for download (screenshots, printed sheets). Whenever the program waits, the host gives the
// browser its turn (emscripten's ASYNCIFY unwinds the program there and resumes it later), so
// the program keeps its blocking key reads and an idle program costs the page nothing.
namespace browser {

struct PageOptions {
  scale::ScaleMode scale = scale::ScaleMode::aspect;
  // The settings file the program writes, and where the page puts the copy it keeps across
  // visits (each new one is handed to the page, which keeps it in the browser's storage).
  std::filesystem::path settings_file;
  std::filesystem::path kept_settings;
};

// What a page's control asks of the host, besides keys.
enum class Command {
  screenshot = 1,
  next_diskette_a = 2,
  next_diskette_b = 3,
  toggle_numlock = 4,
  // The page is going away or hidden: the program leaves in its own order, saving its
  // settings, without giving the browser a turn on the way (a page being unloaded gets none).
  close = 5,
};

class BrowserHost : public pc::Host {
 public:
  explicit BrowserHost(PageOptions options);

  // Draws the screen when it changed: only the rows that changed are scaled and put on the
  // canvas.
  void present(const pc::Machine& m) override;
  // Shows the screen, types what the page queued, and lets the browser run: until input comes or
  // the budget is spent when the program waits, now and then when it is busy.
  void pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds budget) override;

  // Input from the page, queued until the program next waits. Each answers whether the program
  // reads it, so that the page keeps the browser's own meaning of the key from it.
  bool key(std::string_view dom_code, hostkeys::Modifiers mods);
  bool character(char32_t code_point);
  void command(Command c);
  // The canvas's size in device pixels.
  void resize(int width, int height);

  // Hands the settings file to the page, to keep in the browser's storage, when the program
  // wrote a new one.
  void keep_settings();

  // Printed sheets and jobs, handed to the page as they come out of the virtual printer: each
  // sheet upright and at square dots, as it is read.
  void sheet(const host::PrintedPage& page);
  void job_done(int pages);
  // A line for the person at the page (a print job that failed).
  void notice(const std::string& text);
  void printed_byte() { ++printed_bytes_; }

  uint64_t frames() const { return frames_; }

 private:
  struct Input {
    enum class Kind { key, character, command } kind;
    hostkeys::Key key{};
    hostkeys::Modifiers mods{};
    char32_t character = 0;
    Command command{};
  };
  void deliver(pc::Machine& m);
  // Tells the page when the program is idle with every key the page typed read, as the headless
  // runner sees idleness: how tests and benchmarks know a screen is finished.
  void report_idle(const pc::Machine& m, pc::WaitKind why);
  void carry_out(pc::Machine& m, const Input& in);
  void next_diskette(pc::Machine& m, int drive);
  bool layout();
  // Sends what changed of the scaled picture to the canvas.
  void show(const scale::ScaledPicture::Change& change);
  void report_printing();
  // Tells the page whether the key the program waits for answers a disk prompt.
  void report_disk_prompt(const pc::Machine& m, pc::WaitKind why);
  // Hands the page the screen as words (its text layer and reading view) when the screen drawn
  // last reads differently from the one before.
  void report_reading(const pc::Machine& m);

  PageOptions options_;
  std::deque<Input> queue_;
  bool settings_checked_ = false;  // since the last key was typed
  uint64_t keys_typed_ = 0;        // keys and characters typed into the machine
  uint64_t reported_idle_ = ~uint64_t{0};
  std::string kept_settings_text_;

  int area_width_ = 0, area_height_ = 0;
  bool area_changed_ = false;
  scale::ScaledPicture picture_;
  std::vector<uint32_t> canvas_rows_;  // rows of the picture as RGBA bytes for the canvas
  uint64_t frames_ = 0;

  uint64_t printed_bytes_ = 0, reported_bytes_ = 0;
  int sheets_ = 0;
  bool disk_prompt_ = false;

  std::optional<cells::GlyphFont> font_;
  bool reading_due_ = true;  // a frame was drawn since the screen was last read
  cells::ScreenReading reading_;
  int reading_columns_ = 0;
  std::chrono::steady_clock::time_point last_reading_{};

  std::chrono::steady_clock::time_point last_present_{};
  std::chrono::steady_clock::time_point last_yield_{};
  std::chrono::steady_clock::time_point last_report_{};
};

// The host of the page's run, for the functions the page calls (null before and after it).
BrowserHost* page_host();
void set_page_host(BrowserHost* host);

// Tells the page that the program ended, with its exit status.
void page_ended(int status);

}  // namespace browser
