#include "screen/video_bios.h"

#include "display_state/display_state.h"
#include "pc/bios.h"

void set_cga_colour() {
  if (display_state().display_adapter == pc::adapter::cga) pc::video_colour_select(0x00, 0x0F);
}

void set_default_palette_loading() {
  int16_t adapter = display_state().display_adapter;
  if (adapter == pc::adapter::mcga || adapter == pc::adapter::vga) pc::video_palette_loading(0x00);
}

void cursor_hide() { pc::video_set_cursor_shape(0x1F, 0x00); }

void cursor_block() { pc::video_set_cursor_shape(0x00, 0x07); }

void bright_backgrounds() {
  // Mode control 09h: 80 x 25 text, display on, blinking off. The BIOS keeps its copy at 40h:65h
  // so that its own mode writes keep blinking off.
  constexpr uint8_t text_no_blink = 0x09;
  constexpr uint16_t bios_mode_control = 0x65;
  switch (display_state().display_adapter) {
    case 1:  // CGA
    case 8:  // AT&T 400-line
      pc::port_out(0x3D8, text_no_blink);
      pc::bios_data_write(bios_mode_control, text_no_blink);
      break;
    case 7:  // Hercules
      pc::port_out(0x3B8, text_no_blink);
      pc::bios_data_write(bios_mode_control, text_no_blink);
      break;
    case 2:  // MCGA
    case 3:  // EGA
    case 4:  // EGA 64K
    case 5:  // EGA monochrome
    case 9:  // VGA
      pc::video_blink_control(0x00);
      break;
    default:
      break;
  }
}

void text_mode_on() {
  set_default_palette_loading();
  pc::video_set_mode(static_cast<uint8_t>(display_state().text_mode));
}
