// The time of day as DOS reports it from the 18.2 Hz timer tick, and delays.
#include <chrono>
#include <ctime>
#include <thread>

#include "pc/dos.h"
#include "pc/machine_state.h"

namespace pc {

namespace {

constexpr uint64_t hundredths_per_day = 24ull * 60 * 60 * 100;
// The timer ticks 1193182 / 65536 times a second.
constexpr uint64_t pit_hz = 1193182;
constexpr uint64_t ticks_divisor = 65536;

uint64_t timer_ticks(uint64_t elapsed_ms) { return elapsed_ms * pit_hz / (ticks_divisor * 1000); }

}  // namespace

uint64_t power_on_hundredths(bool virtual_clock) {
  if (virtual_clock) return 8ull * 60 * 60 * 100;
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return static_cast<uint64_t>((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 +
         static_cast<uint64_t>(ms / 10);
}

DosTime dos_get_time() {
  Machine& m = current_machine();
  m.wait(WaitKind::clock_poll, std::chrono::milliseconds(m.config().virtual_clock ? 0 : 1));
  // Whole ticks only, converted back to hundredths: the reading moves once per tick.
  uint64_t ticks = timer_ticks(m.elapsed_ms());
  uint64_t hundredths =
      (m.dos_state().start_hundredths + ticks * ticks_divisor * 100 / pit_hz) % hundredths_per_day;
  DosTime t;
  t.hour = static_cast<uint8_t>(hundredths / 360000);
  t.minute = static_cast<uint8_t>(hundredths / 6000 % 60);
  t.second = static_cast<uint8_t>(hundredths / 100 % 60);
  t.hundredths = static_cast<uint8_t>(hundredths % 100);
  return t;
}

void dos_delay(unsigned milliseconds) {
  Machine& m = current_machine();
  if (m.config().virtual_clock) {
    m.advance_clock(milliseconds);
    m.wait(WaitKind::delay, std::chrono::milliseconds(0));
    return;
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    auto now = std::chrono::steady_clock::now();
    if (now >= until) break;
    auto remaining = std::chrono::ceil<std::chrono::milliseconds>(until - now);
    if (m.host() == nullptr) {
      // Nothing to pump: the delay is the wait.
      std::this_thread::sleep_for(remaining);
      continue;
    }
    m.wait(WaitKind::delay, remaining);
  }
}

}  // namespace pc
