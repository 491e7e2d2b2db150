#pragma once
#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>

#include "host/headless/script.h"
#include "pc/machine.h"

// The headless host: plays a script into the machine at the points where the program is idle,
// and writes the shots. The machine should run on the virtual clock.
namespace headless {

// Polls in a row with nothing happening between them that make a polling program idle.
constexpr int idle_polls = 100;

class HeadlessHost : public pc::Host {
 public:
  HeadlessHost(Script script, std::filesystem::path shot_dir);

  void present(const pc::Machine&) override {}
  // At a keyboard wait: carries out the next AHEAD line once the keys before it were read, or,
  // when the program is idle, the lines up to and including the next one that types keys.
  // When the script has run out at an idle point, writes the shot "end" and throws
  // PowerOff with exit_status::script_ran_out.
  void pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds budget) override;

  // Lines carried out so far.
  std::size_t lines_done() const { return next_; }
  // Shots that could not be written.
  int failed_shots() const { return failed_shots_; }

 private:
  void carry_out(pc::Machine& m, const ScriptLine& line);
  void type(pc::Machine& m, const Keystroke& k);
  void feed_pending(pc::Machine& m);
  void shot(const pc::Machine& m, const std::string& name);

  Script script_;
  std::filesystem::path shot_dir_;
  std::size_t next_ = 0;
  std::deque<Keystroke> pending_;  // keys of a line that did not fit in the BIOS buffer yet
  int failed_shots_ = 0;
};

}  // namespace headless
