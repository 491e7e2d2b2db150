#include "pc/machine.h"

#include <algorithm>
#include <cstdlib>

#include "pc/bios.h"
#include "pc/close_request.h"
#include "pc/machine_state.h"

namespace pc {

namespace {

Machine* g_current = nullptr;

bool has_diskettes(const DisketteDrive& d) { return !d.diskettes.empty(); }

}  // namespace

Machine::Machine(MachineConfig config)
    : config_(std::move(config)),
      keyboard_(std::make_unique<Keyboard>()),
      dos_(std::make_unique<Dos>()),
      console_(std::make_unique<Console>()),
      power_on_(std::chrono::steady_clock::now()) {
  for (auto& d : {&config_.floppy_a, &config_.floppy_b}) {
    if (!d->diskettes.empty()) d->inserted %= d->diskettes.size();
  }

  // Equipment word: diskette drives, initial video mode, one printer.
  int diskettes =
      (has_diskettes(config_.floppy_a) ? 1 : 0) + (has_diskettes(config_.floppy_b) ? 1 : 0);
  uint16_t equipment = 0x4000;  // one parallel printer
  equipment |=
      config_.adapter == adapter::hercules ? 0x0030 : 0x0020;  // 80 x 25 monochrome or colour
  if (diskettes > 0) equipment |= 0x0001 | static_cast<uint16_t>((diskettes - 1) << 6);
  bios_data_[0x10] = static_cast<uint8_t>(equipment);
  bios_data_[0x11] = static_cast<uint8_t>(equipment >> 8);
  bios_data_[0x13] = 0x80;  // 640 KiB of memory
  bios_data_[0x14] = 0x02;
  bios_data_[0x17] = config_.numlock ? 0x20 : 0x00;

  for (auto& dir : dos_->cwd) dir.assign(1, '\\');
  dos_->current_drive = has_diskettes(config_.floppy_a) ? 0 : 2;
  dos_->start_hundredths = power_on_hundredths(config_.virtual_clock);

  MachineScope scope(*this);
  video_set_mode(config_.adapter == adapter::hercules ? 7 : 3);
  last_poll_screen_.assign(display_memory_.begin(), display_memory_.end());
}

Machine::~Machine() {
  if (g_current == this) g_current = nullptr;
}

ScreenKind Machine::screen_kind() const {
  if (video_.hercules_graphics) return ScreenKind::hercules_graphics;
  if (video_.mode == 6) return ScreenKind::cga_graphics;
  return ScreenKind::text;
}

uint32_t Machine::text_base() const { return video_.mode == 7 ? segment_b000 : segment_b800; }

int Machine::cursor_column() const { return bios_data_[0x50]; }
int Machine::cursor_row() const { return bios_data_[0x51]; }

bool Machine::cursor_visible() const {
  // Start line 20h and above switches the cursor off; a start line after the end line shows
  // nothing on the adapters the program supports.
  return (video_.cursor_start & 0x20) == 0 && video_.cursor_start <= video_.cursor_end;
}

int Machine::cga_paper_colour() const { return video_.colour_select & 0x0F; }

void Machine::wait(WaitKind why, std::chrono::milliseconds budget) {
  if (why == WaitKind::key_poll || why == WaitKind::clock_poll) {
    if (config_.virtual_clock) ++virtual_ms_;
  }
  if (why == WaitKind::key_poll) {
    bool screen_changed = !std::equal(display_memory_.begin(), display_memory_.end(),
                                      last_poll_screen_.begin(), last_poll_screen_.end());
    if (screen_changed || output_events_ != last_poll_output_) {
      quiet_polls_ = 0;
      if (screen_changed)
        std::copy(display_memory_.begin(), display_memory_.end(), last_poll_screen_.begin());
      last_poll_output_ = output_events_;
    } else {
      ++quiet_polls_;
    }
    // Busy work polls between steps and must not be slowed; a loop that only polls is idle
    // and may sleep a little in the host.
    budget = quiet_polls_ < 100 ? std::chrono::milliseconds(0) : std::chrono::milliseconds(10);
  }
  deliver_close(why);
  if (host_ != nullptr) {
    host_->pump(*this, why, budget);
  } else if (why == WaitKind::key_read) {
    // Nobody can ever type on a machine without a host: end the run rather than wait forever.
    throw PowerOff{exit_status::cannot_run};
  }
  deliver_close(why);
}

void Machine::request_close() {
  if (close_ == Close::none) close_ = Close::requested;
}

void Machine::deliver_close(WaitKind why) {
  if (close_ == Close::requested) {
    if (!takes_close_) throw PowerOff{exit_status::ended};
    close_ = Close::delivered;
    throw CloseRequest{};
  }
  // The program is on its way out and waits for a key all the same: nobody is left to type it.
  if (close_ == Close::delivered && why == WaitKind::key_read) throw PowerOff{exit_status::ended};
}

uint64_t Machine::elapsed_ms() const {
  if (config_.virtual_clock) return virtual_ms_;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - power_on_)
                                   .count());
}

void Machine::advance_clock(uint64_t ms) {
  if (config_.virtual_clock) virtual_ms_ += ms;
}

Machine& current_machine() {
  // A service called with no machine is a fault of the caller, not a state to run on in.
  if (g_current == nullptr) std::abort();
  return *g_current;
}
bool has_current_machine() { return g_current != nullptr; }

MachineScope::MachineScope(Machine& m) : previous_(g_current) { g_current = &m; }
MachineScope::~MachineScope() { g_current = previous_; }

void close_requests_take(bool on) { current_machine().take_close_requests(on); }
void close_request_answer(CloseAnswer answer) { current_machine().answer_close(answer); }

}  // namespace pc
