#pragma once
#include <cstddef>
#include <cstdint>

// Printing a screen picture on the first parallel printer: the command sets of the eighteen
// printers of the selection menu, and the two ways of dumping a page bitmap (Epson-style 8-pin
// bit-image lines, PCL raster rows). The page is printed a quarter turn round, the screen's
// width running down the paper, the bottom screen row at the left.

// The page bitmap: the raw saved image of the 640 x 200 screen with the page and its margin.
// 200 rows of 81 bytes, row 0 at the top; bytes 0..79 of a row are printed. A 1 bit is paper,
// bit 7 the leftmost pixel.
constexpr int page_bitmap_rows = 200;
constexpr int page_bitmap_row_bytes = 81;
constexpr int page_bitmap_columns = 80;
constexpr std::size_t page_bitmap_size = page_bitmap_rows * page_bitmap_row_bytes;  // 16,200

// Command sequences: their bytes followed by the terminator 0xFF, which is never sent, so that
// a sequence may hold 0x00.
constexpr uint8_t sequence_end = 0xFF;
namespace printer_sequence {
inline constexpr uint8_t spacing[] = {0x1B, 0x41, 0x08, sequence_end};  // ESC A 8: 8/72 inch
inline constexpr uint8_t spacing_activated[] = {0x1B, 0x41, 0x08, 0x1B, 0x32, sequence_end};
inline constexpr uint8_t laser_resolution[] = {0x1B, 0x2A, 0x74,        0x37,
                                               0x35, 0x52, sequence_end};  // ESC * t 75 R
inline constexpr uint8_t laser_cursor_y[] = {0x1B, 0x2A, 0x70, 0x32,
                                             0x37, 0x30, 0x59, sequence_end};  // ESC * p 270 Y
inline constexpr uint8_t laser_cursor_x[] = {0x1B, 0x2A, 0x70, 0x34,
                                             0x38, 0x30, 0x58, sequence_end};  // ESC * p 480 X
inline constexpr uint8_t laser_raster_start[] = {0x1B, 0x2A, 0x72,
                                                 0x31, 0x41, sequence_end};  // ESC * r 1 A
inline constexpr uint8_t laser_page_end[] = {0x1B, 0x2A, 0x72,        0x42, 0x0C,
                                             0x1B, 0x45, sequence_end};  // ESC * r B, FF, ESC E
inline constexpr uint8_t form_feed[] = {0x0C, sequence_end};
inline constexpr uint8_t laser_row_prefix[] = {0x1B, 0x2A, 0x62, sequence_end};  // ESC * b
inline constexpr uint8_t laser_row_count[] = {0x35, 0x30, 0x57, sequence_end};   // 50 W
inline constexpr uint8_t bit_image_prefix[] = {0x1B, 0x4B, sequence_end};        // ESC K
inline constexpr uint8_t line_end[] = {0x0D, 0x0A, sequence_end};
inline constexpr uint8_t carriage_return[] = {0x0D, sequence_end};
inline constexpr uint8_t nothing[] = {sequence_end};

// Job start and end of the printers that have their own.
inline constexpr uint8_t citizen_job_start[] = {0x1B, 0x7E, 0x35, 0x01, sequence_end};
inline constexpr uint8_t citizen_job_end[] = {0x1B, 0x7E, 0x35, 0x00, sequence_end};
inline constexpr uint8_t laser_job[] = {0x1B, 0x45, sequence_end};  // ESC E, start and end
inline constexpr uint8_t tandy_job_start[] = {0x1B, 0x21, sequence_end};
inline constexpr uint8_t tandy_job_end[] = {0x1B, 0x21, 0x0C, sequence_end};
inline constexpr uint8_t toshiba_job_start[] = {0x1B, 0x5F, 0x01, sequence_end};
inline constexpr uint8_t toshiba_job_end[] = {0x1B, 0x5F, 0x00, sequence_end};
}  // namespace printer_sequence

// The printers with command sets of their own, by printer_choice.
constexpr int16_t printer_citizen = 3;
constexpr int16_t printer_epson = 6;
constexpr int16_t printer_laser_jet = 8;
constexpr int16_t printer_ibm = 9;
constexpr int16_t printer_tandy = 16;
constexpr int16_t printer_toshiba = 17;
constexpr int printer_count = 18;

// Printer families: the page start, line prefix, line end and page end they send.
constexpr int16_t family_epson = 6;   // spacing without activation, CR LF
constexpr int16_t family_laser = 8;   // PCL raster
constexpr int16_t family_ibm = 9;     // activated spacing, CR LF (also 3, 17 and any other)
constexpr int16_t family_tandy = 16;  // activated spacing, CR only

enum class PrinterDump { dot_matrix, laser };

struct PrinterKind {
  PrinterDump dump = PrinterDump::dot_matrix;
  int16_t family = 0;
};

// The dump and family of a printer choice. A value outside 0..17 is dumped by the dot-matrix
// dump with the value as its family, which acts as family 9.
PrinterKind printer_kind(int16_t printer_choice);

// Sends one byte (the low byte) to the first parallel printer. A time-out, I/O error or
// out-of-paper status makes it try again, 16 calls in all; then the byte is dropped unreported.
void printer_byte(uint16_t byte);
// Sends a sequence up to its 0xFF terminator.
void printer_send(const uint8_t* sequence);

void print_job_start(int16_t printer_choice);
void print_job_end(int16_t printer_choice);

// Prints one page bitmap (page_bitmap_size bytes) with the dump and family of the choice.
// 1 when the user pressed ESC, which stops the page after the current line; the page is
// ejected all the same.
int page_print(int16_t printer_choice, const uint8_t* bitmap);
int dot_matrix_dump(int16_t family, const uint8_t* bitmap);
int laser_dump(int16_t family, const uint8_t* bitmap);

// The port printer_byte goes through: the BIOS printer service (interrupt 17h, print a byte),
// which answers the status byte. Replaceable so that a failing printer can be modelled.
using PrinterPort = uint8_t (*)(uint8_t byte);
void printer_port_set(PrinterPort port);  // null restores the BIOS service
