#include <array>

#include "display_state/display_state.h"
#include "pc/bios.h"
#include "raster/raster.h"

void hercules_graphics_on() {
  // The BIOS data area from 40:49h, so that the BIOS keeps describing the adapter consistently:
  // mode 7, 80 columns, a 32 KiB buffer at 0, cursor positions and shape 0, page 0, CRT
  // controller at 3B4h, mode-select value 0Ah, palette 0.
  static constexpr std::array<uint8_t, 30> bios_bytes = {
      0x07, 0x50, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xB4, 0x03, 0x0A, 0x00};
  for (std::size_t i = 0; i < bios_bytes.size(); ++i) {
    pc::bios_data_write(static_cast<uint16_t>(0x49 + i), bios_bytes[i]);
  }
  pc::port_out(0x3BF, 0x01);  // graphics allowed, page 0 only
  pc::port_out(0x3B8, 0x00);  // display off while the timing changes
  struct CrtcValue {
    uint8_t index, value;
  };
  static constexpr std::array<CrtcValue, 9> crtc = {{{0, 0x35},
                                                     {1, 0x2D},
                                                     {2, 0x2E},
                                                     {3, 0x07},
                                                     {4, 0x5B},
                                                     {5, 0x02},
                                                     {6, 0x57},
                                                     {7, 0x57},
                                                     {9, 0x03}}};
  for (const CrtcValue& r : crtc) {
    pc::port_out(0x3B4, r.index);
    pc::port_out(0x3B5, r.value);
  }
  pc::port_out(0x3B8, 0x0A);  // graphics, display on, page 0
}

void graphics_mode_on() {
  if (display_state().display_adapter == adapter_hercules) {
    hercules_graphics_on();
  } else {
    pc::video_set_mode(6);  // 640 x 200 two-colour
  }
  screen_clear();
}
