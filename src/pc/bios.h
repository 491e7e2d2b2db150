#pragma once
#include <cstdint>

// BIOS services, ports and the BIOS data area of the current machine, as the program calls them.
namespace pc {

// Display memory of the current machine (64 KiB, B000:0 at offset 0, B800:0 at offset 8000h).
uint8_t* display_memory();

// Interrupt 10h.
void video_set_mode(uint8_t mode);  // AH=00h: 2, 3, 6 or 7; clears memory as the BIOS does
void video_set_cursor_shape(uint8_t start, uint8_t end);  // AH=01h: CH, CL
void video_colour_select(uint8_t bh, uint8_t bl);         // AH=0Bh
void video_blink_control(uint8_t bl);    // AX=1003h: BL 0 bright backgrounds, 1 blink
void video_palette_loading(uint8_t al);  // AH=12h BL=31h: AL 0 enables default palette loading
// AH=06h / 07h: scrolls the window of text cells (0-based, inclusive corners) up or down by
// `lines` rows (0 clears it), filling the new rows with blanks in `attribute`.
void video_scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                     uint8_t right);
void video_scroll_down(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                       uint8_t right);
uint8_t video_get_mode();  // AH=0Fh: the current mode

// I/O ports (3BFh, 3B8h, 3B4h/3B5h, 3D8h are modelled; others are ignored and read FFh).
void port_out(uint16_t port, uint8_t value);
uint8_t port_in(uint16_t port);

// The BIOS data area at segment 40h.
uint8_t bios_data_read(uint16_t offset);
void bios_data_write(uint16_t offset, uint8_t value);

// Interrupt 11h: the equipment list (bits 6 and 7: diskette drives minus one; bit 0: any).
uint16_t equipment_list();

// Interrupt 16h, AH=02h: the shift flags (bit 5 NUM-LOCK). Counts as a keyboard poll.
uint8_t keyboard_shift_flags();

// Interrupt 17h for the first printer: AH=00h prints a byte, AH=02h reads the status. Each
// returns the status byte (AH): 80h not busy, 40h acknowledge, 20h out of paper, 10h selected,
// 08h I/O error, 01h time-out.
uint8_t printer_print(uint8_t byte);
uint8_t printer_status();

}  // namespace pc
