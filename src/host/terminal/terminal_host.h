#pragma once
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "host/terminal/graphics.h"
#include "host/terminal/key_map.h"
#include "host/terminal/linear_reader.h"
#include "host/terminal/terminal_view.h"
#include "pc/machine.h"

// The tutorial in the terminal it was started in: the screen drawn as characters (see
// TerminalView), the keys read through ncurses and terminfo. The terminal is left as it was
// found (screen, cursor, modes) when the run ends, on Ctrl+C, and on SIGTERM, SIGHUP and SIGINT;
// a resized terminal is drawn again.
namespace term {

struct TerminalOptions {
  Graphics graphics = Graphics::automatic;
  bool reader = false;  // start in the linear reading for screen readers (Ctrl+R switches)
};

class TerminalHost : public pc::Host {
 public:
  // How long a passing notice (a diskette put in, NUM-LOCK) is shown.
  static constexpr std::chrono::milliseconds notice_time{4000};

  // Takes over the terminal on standard input and output; null, with the reason in `error`,
  // where they are not a terminal or it cannot be used.
  static std::unique_ptr<TerminalHost> open(const TerminalOptions& options, std::string& error);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  void present(const pc::Machine& m) override;
  // Shows the screen, then waits for keys at most `budget` and types them into the machine.
  void pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds budget) override;
  // A lasting line for the person at the terminal (where a print job went).
  void notice(const std::string& text);

 private:
  TerminalHost() = default;
  bool start(const TerminalOptions& options, std::string& error);
  PictureOptions pictures(Graphics graphics);
  void read_keys(pc::Machine& m);
  void handle(pc::Machine& m, const KeyEvent& e);
  void take_signals();
  void update_size();
  void passing_notice(const std::string& text);
  void next_diskette(pc::Machine& m, int drive);
  void send(const std::string& bytes);
  void switch_reader(pc::Machine& m);
  void deliver_held_escape(pc::Machine& m);
  void log(const char* what, std::size_t bytes = 0);

  struct Curses;
  std::unique_ptr<Curses> curses_;
  std::unique_ptr<TerminalView> view_;
  std::unique_ptr<LinearReader> reader_;  // the linear reading, while it is on
  // An ESC typed alone is held a moment: a digit after it makes a function key.
  std::optional<std::chrono::steady_clock::time_point> escape_held_;
  KeyTable keys_;
  int in_ = 0, out_ = 1;
  bool gone_ = false;  // the terminal went away (hung up): nothing more is written
  bool alternate_screen_ = true;
  bool ascii_ = false;               // the locale's character set is not UTF-8
  std::string unanswered_graphics_;  // a protocol given by name the terminal did not confirm  //
                                     // the terminal keeps its own screen while the tutorial shows
  int quit_signal_ = 0;
  std::chrono::steady_clock::time_point passing_until_{};
  bool passing_ = false;
  std::chrono::steady_clock::time_point last_present_{};
  std::chrono::steady_clock::time_point last_read_{};
  std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
  std::unique_ptr<std::ofstream> log_;  // FM_TERMINAL_LOG: keys and bytes written, for benchmarks
};

}  // namespace term
