#include "host/printer/print_files.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "host/printer/pdf_page.h"

namespace host {

namespace {

// Room for cairo to turn a laser sheet (2550 x 3300 dots) into a compressed PDF page.
constexpr std::size_t cairo_reserve = std::size_t{24} << 20;

// Row y of a sheet as a 1-bit grey PNG row: a dot is black (0), paper white.
struct SheetRows {
  const PrintedPage& page;
  std::vector<uint8_t> row;
  static const uint8_t* make(void* context, int y) {
    auto& r = *static_cast<SheetRows*>(context);
    const int w = r.page.paper.width;
    std::fill(r.row.begin(), r.row.end(), 0xFF);
    const uint8_t* dots = r.page.dots.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      if (dots[x] != 0) r.row[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
    }
    return r.row.data();
  }
};

cairo_status_t pdf_sink_write(void* closure, const unsigned char* data, unsigned int size) {
  return static_cast<FileSink*>(closure)->write(data, size) ? CAIRO_STATUS_SUCCESS
                                                            : CAIRO_STATUS_WRITE_ERROR;
}

// The sheet as a 1-bit mask, set where a dot is printed; an error surface when there is no
// memory for it.
cairo_surface_t* sheet_mask(const PrintedPage& page) {
  const PaperGeometry& p = page.paper;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A1, p.width, p.height);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) return mask;
  cairo_surface_flush(mask);
  unsigned char* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  // A1 pixels fill 32-bit words, the first pixel in the word's low bit on a little-endian
  // machine and in its high bit on a big-endian one.
  for (int y = 0; y < p.height; ++y) {
    auto* words = reinterpret_cast<uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    std::memset(words, 0, static_cast<std::size_t>(stride));
    const uint8_t* dots = page.dots.data() + static_cast<std::size_t>(y) * p.width;
    for (int x = 0; x < p.width; ++x) {
      if (dots[x] == 0) continue;
      words[x >> 5] |=
          std::endian::native == std::endian::little ? 1u << (x & 31) : 0x80000000u >> (x & 31);
    }
  }
  cairo_surface_mark_dirty(mask);
  return mask;
}

}  // namespace

bool sheet_png_write(FILE* file, const PrintedPage& page, std::string& why) {
  FileSink sink{file};
  PngForm form;
  form.width = page.paper.width;
  form.height = page.paper.height;
  form.bits = 1;
  form.colour = PngForm::Colour::grey;
  form.dpi_x = page.paper.dpi_x;
  form.dpi_y = page.paper.dpi_y;
  bool ok = true;
  try {
    SheetRows rows{page, std::vector<uint8_t>(static_cast<std::size_t>((form.width + 7) / 8))};
    ok = png_write(sink, form, SheetRows::make, &rows);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  ok = sink.close() && ok;
  if (!ok) why = sink.reason();
  return ok;
}

PdfJob::~PdfJob() { abandon(); }

bool PdfJob::hold_reserve() {
  reserve_.reset(new (std::nothrow) char[cairo_reserve]);
  return reserve_ != nullptr;
}

bool PdfJob::lend_reserve() {
  if (reserve_ == nullptr) return false;
  reserve_.reset();
  return true;
}

bool PdfJob::starved(std::string& why) {
  if (reserve_ != nullptr || hold_reserve()) return false;
  surface_ = nullptr;  // never called again: what it holds stays until the run ends
  sink_.close();
  why = "not enough memory for the PDF";
  return true;
}

void PdfJob::abandon() {
  if (surface_ != nullptr && lend_reserve()) cairo_surface_destroy(surface_);
  surface_ = nullptr;
  reserve_.reset();
  sink_.close();
}

bool PdfJob::start(FILE* file, std::string& why) {
  abandon();
  sink_ = FileSink{file};
  if (!hold_reserve() || !lend_reserve()) {
    sink_.close();
    why = "not enough memory for the PDF";
    return false;
  }
  // US letter in points; each sheet sets its own size again.
  surface_ = cairo_pdf_surface_create_for_stream(pdf_sink_write, &sink_, 612, 792);
  const cairo_status_t status = cairo_surface_status(surface_);
  if (status == CAIRO_STATUS_SUCCESS) return !starved(why);
  why = sink_.error != 0 ? sink_.reason() : cairo_status_to_string(status);
  cairo_surface_destroy(surface_);  // the error surface cairo answers with
  surface_ = nullptr;
  sink_.close();
  return false;
}

bool PdfJob::add(const PrintedPage& page, PdfPaper paper, std::string& why) {
  if (surface_ == nullptr || !lend_reserve()) {
    why = "not enough memory for the PDF";
    return false;
  }
  cairo_surface_t* mask = sheet_mask(page);
  cairo_status_t status = cairo_surface_status(mask);
  if (status == CAIRO_STATUS_SUCCESS) status = pdf_draw_sheet(surface_, mask, page, paper);
  cairo_surface_destroy(mask);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface_);
  if (starved(why)) return false;
  if (status == CAIRO_STATUS_SUCCESS) return true;
  why = sink_.error != 0 ? sink_.reason() : cairo_status_to_string(status);
  return false;
}

bool PdfJob::finish(std::string& why) {
  if (surface_ == nullptr || !lend_reserve()) {
    abandon();
    why = "not enough memory for the PDF";
    return false;
  }
  cairo_surface_finish(surface_);
  const cairo_status_t status = cairo_surface_status(surface_);
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  const bool closed = sink_.close();
  if (status == CAIRO_STATUS_SUCCESS && closed) return true;
  why = sink_.error != 0 ? sink_.reason() : cairo_status_to_string(status);
  return false;
}

}  // namespace host
