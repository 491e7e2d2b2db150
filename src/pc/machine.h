#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/adapters.h"
#include "pc/exit_status.h"

// The virtual PC: the machine the program expects, modelled as far as the program uses it.
// The system's code reaches it through the service functions of bios.h, console.h, dos.h and
// graphics_library.h, which act on the current machine (see current_machine below).
namespace pc {

// Why the program waits; the host decides what to do meanwhile.
enum class WaitKind {
  key_read,    // a blocking key read found the keyboard buffer empty
  key_poll,    // a key-waiting test, or a shift-state read
  clock_poll,  // a read of the time of day
  delay,       // a delay in milliseconds
};

class Machine;

// What shows the machine to a person or a script.
class Host {
 public:
  virtual ~Host() = default;
  // Shows what changed on the screen.
  virtual void present(const Machine& m) = 0;
  // Delivers input into the machine and waits at most `budget`. A host ends the run by throwing
  // PowerOff.
  virtual void pump(Machine& m, WaitKind why, std::chrono::milliseconds budget) = 0;
};

// Thrown by a host to end the run at once (Ctrl+F9 in the window, a script ran out), with one
// of the statuses of pc/exit_status.h.
struct PowerOff {
  int exit_status = 0;
};

// A close request (the person closed the window) reaches a program that takes them as this,
// thrown out of the program's next wait: the program then leaves in its own order. A program
// that does not take them is switched off (PowerOff with status 0). See close_request.h.
struct CloseRequest {};

// What the program's own exit made of a close request.
enum class CloseAnswer {
  none,              // no close was requested, or the program has not answered yet
  done,              // the program left in its own order
  diskette_missing,  // it left, but what it writes at its exit wanted a diskette that was not
                     // in its drive, and was not written
};

// One diskette drive: a list of folders, one of them inserted.
struct DisketteDrive {
  std::vector<std::filesystem::path> diskettes;
  std::size_t inserted = 0;
};

struct MachineConfig {
  int adapter = adapter::vga;        // what adapter detection reports (pc/adapters.h)
  bool numlock = false;              // NUM-LOCK at power-on
  std::filesystem::path fixed_disk;  // drive C:, empty for none
  DisketteDrive floppy_a;            // empty list: no diskette drive A:
  DisketteDrive floppy_b;            // empty list: no diskette drive B:
  bool virtual_clock = false;        // headless runs: time moves only with polls and delays
  // Where printed bytes go; without a sink they are kept in Printer::output.
  std::function<void(uint8_t)> printer_sink;
};

}  // namespace pc

namespace pc {

// The video hardware as the BIOS and the ports leave it; the renderer reads it.
struct VideoState {
  uint8_t mode = 3;          // BIOS video mode: 2, 3, 6 or 7
  uint8_t cursor_start = 6;  // cursor shape: start and end scan line (start 20h+ hides it)
  uint8_t cursor_end = 7;
  uint8_t colour_select =
      0x30;           // CGA colour-select register: low four bits colour lit pixels in mode 6
  bool blink = true;  // attribute bit 7 blinks (true) or gives a bright background
  bool default_palette_loading = true;
  uint8_t port_3b8 = 0;  // Hercules mode control
  uint8_t port_3bf = 0;  // Hercules configuration switch
  uint8_t port_3d8 = 0;  // CGA mode control
  uint8_t crtc_index = 0;
  std::array<uint8_t, 32> crtc{};  // CRT controller registers as last written
  bool hercules_graphics = false;  // the Hercules card shows its 720 x 348 graphics page
};

// What the screen shows, as the renderer and the shots need it.
enum class ScreenKind { text, cga_graphics, hercules_graphics };

// The graphics page a screen shows; nullptr for a text screen.
constexpr const GraphicsPage* graphics_page(ScreenKind kind) {
  return kind == ScreenKind::cga_graphics        ? &cga_page
         : kind == ScreenKind::hercules_graphics ? &hercules_page
                                                 : nullptr;
}

class Machine {
 public:
  explicit Machine(MachineConfig config);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineConfig& config() const { return config_; }

  // Display memory, B000:0 at offset 0.
  uint8_t* display_memory() { return display_memory_.data(); }
  const uint8_t* display_memory() const { return display_memory_.data(); }
  // The 256 bytes of the BIOS data area at segment 40h.
  std::array<uint8_t, 256>& bios_data() { return bios_data_; }
  const std::array<uint8_t, 256>& bios_data() const { return bios_data_; }
  VideoState& video() { return video_; }
  const VideoState& video() const { return video_; }

  ScreenKind screen_kind() const;
  // Offset in display memory of the text cells of the current text mode.
  uint32_t text_base() const;
  // Cursor place (0-based column and row) and whether it is shown.
  int cursor_column() const;
  int cursor_row() const;
  bool cursor_visible() const;
  // The colour of lit pixels in the CGA graphics mode (a PC colour 0..15).
  int cga_paper_colour() const;

  // Keyboard input as a host delivers it.
  void type_key(uint8_t character, uint8_t scan);  // one keystroke into the BIOS buffer
  void type_extended(uint8_t scan) { type_key(0, scan); }
  void type_keypad(int digit);  // 0..9: a digit or a cursor key by NUM-LOCK
  void set_numlock(bool on);
  bool numlock() const;
  bool keyboard_empty() const;  // every typed key has been read

  // Diskettes: inserts the next folder of a drive's list (0 = A:, 1 = B:).
  void swap_diskette(int drive);
  // Whether the program looked for a file on a diskette drive and did not find it, and has
  // neither opened a file nor read a key since: a key it waits for now answers a disk prompt,
  // as far as the machine can tell.
  bool diskette_lookup_failed() const;

  // Closing: the host asks the program to leave (the window's close button); the request
  // reaches the program at its next wait. The answer is the program's, once it has left.
  void request_close();
  bool close_requested() const { return close_ != Close::none; }
  CloseAnswer close_answer() const { return close_answer_; }
  // The program's side (close_request.h): whether it takes close requests, and its answer.
  void take_close_requests(bool on) { takes_close_ = on; }
  void answer_close(CloseAnswer answer) { close_answer_ = answer; }

  // The host, called whenever the program waits.
  void set_host(Host* host) { host_ = host; }
  Host* host() const { return host_; }
  // A wait of the program: counts towards idleness and calls the host's pump. Without a host a
  // key read that finds the buffer empty ends the run (PowerOff with status 1).
  void wait(WaitKind why, std::chrono::milliseconds budget);
  // Polls in a row with nothing output between them (screen, ports, printer).
  int quiet_polls() const { return quiet_polls_; }
  // Output to the ports or the printer, counted so that a poll can tell it was not idle.
  void note_output() { ++output_events_; }

  // Milliseconds since power-on, virtual or real.
  uint64_t elapsed_ms() const;
  void advance_clock(uint64_t ms);  // virtual clock only

  // Bytes sent to the printer when no sink was given.
  std::vector<uint8_t>& printer_output() { return printer_output_; }

  // Private state of the services, defined in their own files.
  struct Keyboard;
  struct Dos;
  struct Console;
  Keyboard& keyboard_state() { return *keyboard_; }
  Dos& dos_state() { return *dos_; }
  Console& console_state() { return *console_; }

 private:
  MachineConfig config_;
  std::array<uint8_t, display_memory_size> display_memory_{};
  std::array<uint8_t, 256> bios_data_{};
  VideoState video_;
  Host* host_ = nullptr;
  std::unique_ptr<Keyboard> keyboard_;
  std::unique_ptr<Dos> dos_;
  std::unique_ptr<Console> console_;
  std::vector<uint8_t> printer_output_;
  // Idleness: what the screen held at the last poll, and output seen since.
  std::vector<uint8_t> last_poll_screen_;
  uint64_t output_events_ = 0;
  uint64_t last_poll_output_ = 0;
  int quiet_polls_ = 0;
  // Closing.
  enum class Close { none, requested, delivered };
  void deliver_close(WaitKind why);
  Close close_ = Close::none;
  bool takes_close_ = false;
  CloseAnswer close_answer_ = CloseAnswer::none;
  // Clock.
  uint64_t virtual_ms_ = 0;
  std::chrono::steady_clock::time_point power_on_;
};

// The machine the program runs on. Set for the whole run by a host, or by a test.
Machine& current_machine();
bool has_current_machine();

// Makes a machine current for its lifetime.
class MachineScope {
 public:
  explicit MachineScope(Machine& m);
  ~MachineScope();
  MachineScope(const MachineScope&) = delete;
  MachineScope& operator=(const MachineScope&) = delete;

 private:
  Machine* previous_;
};

}  // namespace pc
