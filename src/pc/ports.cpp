// I/O ports of the display adapters, the BIOS data area and the equipment list.
#include "pc/bios.h"
#include "pc/machine_state.h"

namespace pc {

uint8_t* display_memory() { return current_machine().display_memory(); }

void port_out(uint16_t port, uint8_t value) {
  Machine& m = current_machine();
  VideoState& v = m.video();
  m.note_output();
  switch (port) {
    case 0x3BF:
      v.port_3bf = value;
      break;
    case 0x3B8:
      // Hercules mode control: bit 1 shows graphics only when the configuration switch allows it.
      v.port_3b8 = value;
      v.hercules_graphics = (value & 0x02) != 0 && (v.port_3bf & 0x01) != 0;
      v.blink = (value & 0x20) != 0;
      break;
    case 0x3B4:
      v.crtc_index = value;
      break;
    case 0x3B5:
      v.crtc[v.crtc_index % v.crtc.size()] = value;
      break;
    case 0x3D8:
      v.port_3d8 = value;
      v.blink = (value & 0x20) != 0;
      break;
    default:
      break;
  }
}

uint8_t port_in(uint16_t port) {
  const VideoState& v = current_machine().video();
  switch (port) {
    case 0x3BF:
      return v.port_3bf;
    case 0x3B8:
      return v.port_3b8;
    case 0x3B4:
      return v.crtc_index;
    case 0x3B5:
      return v.crtc[v.crtc_index % v.crtc.size()];
    case 0x3D8:
      return v.port_3d8;
    default:
      return 0xFF;
  }
}

// Offsets past the 256 bytes of segment 40h belong to nothing modelled: they read 0 and
// writes to them are dropped.
uint8_t bios_data_read(uint16_t offset) {
  const auto& bda = current_machine().bios_data();
  return offset < bda.size() ? bda[offset] : 0;
}

void bios_data_write(uint16_t offset, uint8_t value) {
  auto& bda = current_machine().bios_data();
  if (offset < bda.size()) bda[offset] = value;
}

uint16_t equipment_list() {
  const auto& bda = current_machine().bios_data();
  return static_cast<uint16_t>(bda[0x10] | (bda[0x11] << 8));
}

}  // namespace pc
