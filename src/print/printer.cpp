#include "print/printer.h"

#include "common/keys.h"
#include "pc/bios.h"
#include "pc/console.h"

namespace {

namespace seq = printer_sequence;

// Status bits of interrupt 17h that mean the byte was not taken.
constexpr uint8_t status_failed = 0x29;  // time-out, I/O error, out of paper
constexpr int printer_tries = 16;

uint8_t bios_port(uint8_t byte) { return pc::printer_print(byte); }

PrinterPort port = bios_port;

void family_page_start(int16_t family) {
  switch (family) {
    case family_epson:
      printer_send(seq::spacing);
      break;
    case family_laser:
      printer_send(seq::laser_resolution);
      printer_send(seq::laser_cursor_y);
      printer_send(seq::laser_cursor_x);
      printer_send(seq::laser_raster_start);
      break;
    default:
      printer_send(seq::spacing_activated);
      break;
  }
}

void family_line_prefix(int16_t family) {
  if (family == family_laser) {
    printer_send(seq::laser_row_prefix);
  } else {
    printer_send(seq::bit_image_prefix);
  }
}

void family_line_end(int16_t family) {
  switch (family) {
    case family_laser:
      printer_send(seq::nothing);
      break;
    case family_tandy:
      printer_send(seq::carriage_return);
      break;
    default:
      printer_send(seq::line_end);
      break;
  }
}

void family_page_end(int16_t family) {
  printer_send(family == family_laser ? seq::laser_page_end : seq::form_feed);
}

// Reads a waiting key, if any: true for ESC. Any other key is read whole and discarded.
bool escape_pressed() {
  if (!pc::con_key_waiting()) return false;
  int k = pc::con_get_key();
  if (k == 0) {
    pc::con_get_key();  // the scan code of an extended key
    return false;
  }
  return k == key::escape;
}

}  // namespace

void printer_port_set(PrinterPort p) { port = p != nullptr ? p : bios_port; }

PrinterKind printer_kind(int16_t printer_choice) {
  // Families of choices 0..17, in the order of the selection menu.
  static constexpr int16_t families[printer_count] = {6, 9, 6, 3, 6, 9, 6, 6,  8,
                                                      9, 9, 6, 6, 6, 6, 6, 16, 17};
  if (printer_choice < 0 || printer_choice >= printer_count) {
    return {PrinterDump::dot_matrix, printer_choice};
  }
  int16_t family = families[printer_choice];
  return {family == family_laser ? PrinterDump::laser : PrinterDump::dot_matrix, family};
}

void printer_byte(uint16_t byte) {
  auto b = static_cast<uint8_t>(byte & 0xFF);
  for (int i = 0; i < printer_tries; ++i) {
    if ((port(b) & status_failed) == 0) return;
  }
}

void printer_send(const uint8_t* sequence) {
  for (const uint8_t* p = sequence; *p != sequence_end; ++p) printer_byte(*p);
}

void print_job_start(int16_t printer_choice) {
  switch (printer_choice) {
    case printer_citizen:
      printer_send(seq::citizen_job_start);
      break;
    case printer_laser_jet:
      printer_send(seq::laser_job);
      break;
    case printer_tandy:
      printer_send(seq::tandy_job_start);
      break;
    case printer_toshiba:
      printer_send(seq::toshiba_job_start);
      break;
    default:
      break;
  }
}

void print_job_end(int16_t printer_choice) {
  switch (printer_choice) {
    case printer_citizen:
      printer_send(seq::citizen_job_end);
      break;
    case printer_laser_jet:
      printer_send(seq::laser_job);
      break;
    case printer_tandy:
      printer_send(seq::tandy_job_end);
      break;
    case printer_toshiba:
      printer_send(seq::toshiba_job_end);
      break;
    default:
      printer_send(seq::form_feed);
      break;
  }
}

int dot_matrix_dump(int16_t family, const uint8_t* bitmap) {
  family_page_start(family);
  int stop = 0;
  for (int c = 0; c < page_bitmap_columns && stop == 0; ++c) {
    int first = 0;
    while (first < page_bitmap_rows && bitmap[first * page_bitmap_row_bytes + c] == 0xFF) ++first;
    if (first < page_bitmap_rows) {
      family_line_prefix(family);
      // Each row twice, side by side: the line ends at its last dot.
      int count = (page_bitmap_rows - first) * 2;
      printer_byte(static_cast<uint16_t>(count & 0xFF));
      printer_byte(static_cast<uint16_t>(count >> 8));
      for (int r = page_bitmap_rows - 1; r >= first; --r) {
        auto dots = static_cast<uint8_t>(~bitmap[r * page_bitmap_row_bytes + c]);
        printer_byte(dots);
        printer_byte(dots);
      }
    }
    family_line_end(family);
    if (escape_pressed()) stop = 1;
  }
  family_page_end(family);
  return stop;
}

int laser_dump(int16_t family, const uint8_t* bitmap) {
  family_page_start(family);
  int stop = 0;
  for (int c = 0; c < page_bitmap_columns && stop == 0; ++c) {
    for (int k = 1; k <= 8; ++k) {
      family_line_prefix(family);
      printer_send(seq::laser_row_count);
      int bit = 8 - k;
      for (int g = 49; g >= 0; --g) {
        unsigned out = 0;
        for (int r = 4 * g + 3; r >= 4 * g; --r) {
          unsigned p = (~bitmap[r * page_bitmap_row_bytes + c] >> bit) & 1u;
          out = (out << 2) | (p << 1) | p;
        }
        printer_byte(static_cast<uint16_t>(out & 0xFF));
      }
    }
    family_line_end(family);
    if (escape_pressed()) stop = 1;
  }
  family_page_end(family);
  return stop;
}

int page_print(int16_t printer_choice, const uint8_t* bitmap) {
  PrinterKind kind = printer_kind(printer_choice);
  if (kind.dump == PrinterDump::laser) return laser_dump(kind.family, bitmap);
  return dot_matrix_dump(kind.family, bitmap);
}
