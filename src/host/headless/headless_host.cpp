#include "host/headless/headless_host.h"

#include <iostream>

#include "host/shot/shot.h"

namespace headless {
namespace {

// The BIOS keyboard buffer holds fifteen keystrokes; a longer line is typed on as it empties.
constexpr std::size_t bios_buffer_keys = 15;

bool is_keyboard_wait(pc::WaitKind why) {
  return why == pc::WaitKind::key_read || why == pc::WaitKind::key_poll;
}

}  // namespace

HeadlessHost::HeadlessHost(Script script, std::filesystem::path shot_dir)
    : script_(std::move(script)), shot_dir_(std::move(shot_dir)) {}

void HeadlessHost::pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds) {
  // Script lines happen only where the program looks at the keyboard, and only once every key
  // typed before has been read.
  if (!is_keyboard_wait(why) || !m.keyboard_empty()) return;
  if (!pending_.empty()) {
    feed_pending(m);
    return;
  }
  const auto& lines = script_.lines;
  if (next_ < lines.size() && lines[next_].command == Command::ahead) {
    carry_out(m, lines[next_++]);
    return;
  }
  bool idle = why == pc::WaitKind::key_read || m.quiet_polls() >= idle_polls;
  if (!idle) return;
  if (next_ == lines.size()) {
    shot(m, "end");
    throw pc::PowerOff{pc::exit_status::script_ran_out};
  }
  while (next_ < lines.size()) {
    const ScriptLine& line = lines[next_++];
    carry_out(m, line);
    if (line.types_keys()) break;
  }
}

void HeadlessHost::carry_out(pc::Machine& m, const ScriptLine& line) {
  switch (line.command) {
    case Command::keys:
    case Command::ahead:
      pending_.assign(line.keys.begin(), line.keys.end());
      feed_pending(m);
      break;
    case Command::numlock:
      m.set_numlock(line.on);
      break;
    case Command::swap:
      m.swap_diskette(line.drive);
      break;
    case Command::wait:
      m.advance_clock(line.milliseconds);
      break;
    case Command::shot:
      shot(m, line.name);
      break;
    case Command::close:
      m.request_close();
      break;
  }
}

void HeadlessHost::feed_pending(pc::Machine& m) {
  for (std::size_t n = 0; n < bios_buffer_keys && !pending_.empty(); ++n) {
    type(m, pending_.front());
    pending_.pop_front();
  }
}

void HeadlessHost::type(pc::Machine& m, const Keystroke& k) {
  if (k.keypad_digit >= 0) {
    m.type_keypad(k.keypad_digit);
  } else {
    m.type_key(k.character, k.scan);
  }
}

void HeadlessHost::shot(const pc::Machine& m, const std::string& name) {
  if (!render::write_shot(m, shot_dir_, name)) {
    ++failed_shots_;
    std::cerr << "fore-mentor: cannot write the shot " << (shot_dir_ / name).string() << "\n";
  }
}

}  // namespace headless
