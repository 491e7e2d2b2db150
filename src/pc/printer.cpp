// Interrupt 17h for the first parallel printer.
#include "pc/bios.h"
#include "pc/machine_state.h"

namespace pc {

namespace {
constexpr uint8_t status_ready = 0x90;  // not busy, selected
}

uint8_t printer_print(uint8_t byte) {
  Machine& m = current_machine();
  if (m.config().printer_sink) {
    m.config().printer_sink(byte);
  } else {
    m.printer_output().push_back(byte);
  }
  m.note_output();
  return status_ready;
}

uint8_t printer_status() { return status_ready; }

}  // namespace pc
