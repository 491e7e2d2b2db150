#include "host/printer/virtual_printer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <png.h>

#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

namespace host {

namespace {

constexpr uint8_t esc = 0x1B;
constexpr uint8_t cr = 0x0D;
constexpr uint8_t lf = 0x0A;
constexpr uint8_t ff = 0x0C;
constexpr int default_spacing = 12;  // 1/6 inch, in 1/72 inch
constexpr int points_per_inch = 72;

std::string job_name(int job) {
  char name[32];
  std::snprintf(name, sizeof name, "print-%03d", job);
  return name;
}

std::string page_name(int job, int page) {
  char name[48];
  std::snprintf(name, sizeof name, "print-%03d-page-%02d.png", job, page);
  return name;
}

// A 1-bit grey PNG, white paper and black dots, with the sheet's resolution in its pHYs chunk.
bool png_write(const std::filesystem::path& path, const PrintedPage& page) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  const int w = page.paper.width, h = page.paper.height;
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 1,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, static_cast<png_uint_32>(page.paper.dpi_x / 0.0254 + 0.5),
               static_cast<png_uint_32>(page.paper.dpi_y / 0.0254 + 0.5), PNG_RESOLUTION_METER);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<std::size_t>((w + 7) / 8));
  for (int y = 0; y < h; ++y) {
    std::fill(row.begin(), row.end(), 0xFF);
    const uint8_t* dots = page.dots.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      if (dots[x] != 0) row[x >> 3] &= static_cast<png_byte>(~(0x80 >> (x & 7)));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace

struct VirtualPrinter::State {
  VirtualPrinter& owner;
  std::filesystem::path out_dir;

  // Parsing.
  enum class Parse { text, escape, escp_args, bit_image, pcl_group, pcl_value, pcl_data };
  Parse parse = Parse::text;
  uint8_t command = 0;
  std::vector<uint8_t> args;
  std::size_t args_needed = 0;
  int data_left = 0;
  uint8_t pcl_family = 0, pcl_group = 0;
  std::string pcl_value;
  bool pcl_continue = false;  // the data ends a combined sequence that goes on
  std::vector<uint8_t> row;

  // The sheet in the printer; absent until something is printed on it.
  std::optional<PrintedPage> page;
  bool page_laser = false;
  bool paper_moved = false;  // line feeds since the top of form
  bool last_laser = false;   // the kind of the last sheet ejected

  // Dot-matrix head, in 1/60 inch across and 1/72 inch down.
  int head_x = 0, head_y = 0;
  int spacing = default_spacing;
  std::optional<int> stored_spacing;  // ESC A, which ESC 2 makes active
  bool pending_cr = false;            // a carriage return not followed by a line feed

  // PCL.
  int resolution = 75;
  int cursor_x = 0, cursor_y = 0;  // in 1/300 inch from the PCL origin
  bool raster = false;
  int raster_x = 0;
  int quiet_resets = 0;  // resets since anything was printed

  // The job.
  int job = 0;  // 0: no job open
  int job_pages = 0;
  cairo_surface_t* pdf = nullptr;
  std::filesystem::path pdf_path;

  State(VirtualPrinter& o, std::filesystem::path dir) : owner(o), out_dir(std::move(dir)) {}

  void feed(uint8_t b);
  void escp_command(uint8_t c);
  void escp_run();
  void pcl_command(uint8_t parameter);
  void pcl_reset();
  void line_feed();
  void form_feed();
  void sheet(bool laser);
  void plot(int x, int y, int size);
  void raster_row();
  void eject();
  void job_open();
  void job_end();
};

void VirtualPrinter::State::feed(uint8_t b) {
  switch (parse) {
    case Parse::text:
      // Printers that end lines with a carriage return alone feed the line themselves.
      if (pending_cr && b != lf) {
        pending_cr = false;
        line_feed();
      }
      switch (b) {
        case esc:
          parse = Parse::escape;
          break;
        case cr:
          head_x = 0;
          pending_cr = true;
          break;
        case lf:
          pending_cr = false;
          line_feed();
          break;
        case ff:
          form_feed();
          break;
        default:
          break;  // text is not printed by this printer
      }
      return;
    case Parse::escape:
      if (b >= 0x21 && b <= 0x2F) {
        pcl_family = b;
        parse = Parse::pcl_group;
      } else {
        escp_command(b);
      }
      return;
    case Parse::escp_args:
      args.push_back(b);
      if (args.size() == args_needed) {
        parse = Parse::text;
        escp_run();
      }
      return;
    case Parse::bit_image: {
      sheet(false);
      for (int pin = 0; pin < 8; ++pin) {
        if (b & (0x80 >> pin)) plot(dot_matrix_home_x + head_x, head_y + pin, 1);
      }
      ++head_x;
      if (--data_left == 0) parse = Parse::text;
      return;
    }
    case Parse::pcl_group:
      if (b >= 0x60 && b <= 0x7E) {
        pcl_group = b;
        pcl_value.clear();
        parse = Parse::pcl_value;
        return;
      }
      // ESC and a lone character (Tandy's ESC !): the byte after it is read afresh.
      parse = Parse::text;
      feed(b);
      return;
    case Parse::pcl_value:
      if ((b >= '0' && b <= '9') || b == '+' || b == '-' || b == '.') {
        pcl_value.push_back(static_cast<char>(b));
      } else if (b >= 0x60 && b <= 0x7E) {  // a parameter that another follows
        parse = Parse::pcl_value;
        pcl_continue = true;
        pcl_command(static_cast<uint8_t>(b - 0x20));
        pcl_value.clear();
      } else if (b >= 0x40 && b <= 0x5E) {  // the last parameter
        parse = Parse::text;
        pcl_continue = false;
        pcl_command(b);
      } else {
        parse = Parse::text;  // not a PCL sequence after all
        feed(b);
      }
      return;
    case Parse::pcl_data:
      row.push_back(b);
      if (--data_left == 0) {
        raster_row();
        parse = pcl_continue ? Parse::pcl_value : Parse::text;
      }
      return;
  }
}

void VirtualPrinter::State::escp_command(uint8_t c) {
  command = c;
  args.clear();
  switch (c) {
    case 'A':  // line spacing n/72 inch
    case '_':  // Toshiba's job command
      args_needed = 1;
      break;
    case 'K':  // single-density bit image, count low byte first
    case '~':  // Citizen's job command
      args_needed = 2;
      break;
    default:
      args_needed = 0;
      break;
  }
  if (args_needed > 0) {
    parse = Parse::escp_args;
  } else {
    parse = Parse::text;
    escp_run();
  }
}

void VirtualPrinter::State::escp_run() {
  switch (command) {
    case 'A':
      spacing = args[0];
      stored_spacing = args[0];
      break;
    case '2':  // makes the ESC A spacing active (1/6 inch without one)
      spacing = stored_spacing.value_or(default_spacing);
      break;
    case '0':
      spacing = 9;
      break;
    case '@':
      spacing = default_spacing;
      stored_spacing.reset();
      break;
    case 'K':
      data_left = args[0] | (args[1] << 8);
      if (data_left > 0) parse = Parse::bit_image;
      break;
    case 'E':  // PCL reset
      pcl_reset();
      break;
    case '~':
      if (args[0] == '5' && args[1] == 0) {
        if (page) eject();
        job_end();
      }
      break;
    case '_':
      if (args[0] == 0) {
        if (page) eject();
        job_end();
      }
      break;
    default:
      break;
  }
}

void VirtualPrinter::State::pcl_command(uint8_t parameter) {
  // The value's whole part; a leading sign makes a cursor move relative.
  bool relative = !pcl_value.empty() && (pcl_value[0] == '+' || pcl_value[0] == '-');
  bool negative = !pcl_value.empty() && pcl_value[0] == '-';
  int value = 0;
  for (std::size_t i = relative ? 1 : 0; i < pcl_value.size() && pcl_value[i] != '.'; ++i) {
    if (pcl_value[i] < '0' || pcl_value[i] > '9' || value > 100000) break;
    value = value * 10 + (pcl_value[i] - '0');
  }
  if (negative) value = -value;
  if (pcl_family != '*') return;
  switch (pcl_group) {
    case 't':
      if (parameter == 'R' && value > 0 && value <= 300 && 300 % value == 0) resolution = value;
      break;
    case 'p':
      if (parameter == 'X') cursor_x = relative ? cursor_x + value : value;
      if (parameter == 'Y') cursor_y = relative ? cursor_y + value : value;
      break;
    case 'r':
      if (parameter == 'A') {
        raster = true;
        raster_x = value == 1 ? cursor_x : 0;
      } else if (parameter == 'B' || parameter == 'C') {
        raster = false;
      }
      break;
    case 'b':
      if (parameter == 'W') {
        row.clear();
        data_left = value > 0 ? value : 0;
        if (data_left > 0) {
          parse = Parse::pcl_data;
        } else {
          raster_row();
        }
      }
      break;
    default:
      break;
  }
}

void VirtualPrinter::State::pcl_reset() {
  if (page) {
    eject();  // a reset ejects a sheet that holds anything
    quiet_resets = 1;
  } else if (quiet_resets++ > 0) {
    job_end();  // a reset right after a reset: the job is over
  }
  resolution = 75;
  cursor_x = cursor_y = 0;
  raster = false;
}

void VirtualPrinter::State::line_feed() {
  paper_moved = true;
  head_y += spacing;
  if (head_y >= dot_matrix_paper.height) {
    // Continuous paper: the next sheet goes on where this one ends.
    int over = head_y - dot_matrix_paper.height;
    eject();
    head_y = over;
    paper_moved = over > 0;
  }
}

void VirtualPrinter::State::form_feed() {
  if (page || paper_moved) {
    eject();
  } else if (!last_laser) {
    job_end();  // a form feed at the top of form: nothing more to print
  }
}

void VirtualPrinter::State::sheet(bool laser) {
  if (page && page_laser != laser) eject();
  if (page) return;
  page.emplace();
  page->paper = laser ? laser_paper : dot_matrix_paper;
  page->dots.assign(static_cast<std::size_t>(page->paper.width) * page->paper.height, 0);
  page_laser = laser;
}

void VirtualPrinter::State::plot(int x, int y, int size) {
  const PaperGeometry& p = page->paper;
  for (int dy = 0; dy < size; ++dy) {
    for (int dx = 0; dx < size; ++dx) {
      int px = x + dx, py = y + dy;
      if (px >= 0 && py >= 0 && px < p.width && py < p.height) {
        page->dots[static_cast<std::size_t>(py) * p.width + px] = 1;
      }
    }
  }
}

void VirtualPrinter::State::raster_row() {
  sheet(true);
  quiet_resets = 0;
  if (!raster) {
    raster = true;  // raster data without a start begins at the left edge
    raster_x = 0;
  }
  int scale = 300 / resolution;
  for (std::size_t i = 0; i < row.size() * 8; ++i) {
    if (row[i / 8] & (0x80 >> (i % 8))) {
      plot(pcl_origin_x + raster_x + static_cast<int>(i) * scale, pcl_origin_y + cursor_y, scale);
    }
  }
  cursor_y += scale;
  row.clear();
}

void VirtualPrinter::State::eject() {
  if (!page) sheet(false);  // a sheet the paper feed moved over without printing
  job_open();
  ++job_pages;
  std::filesystem::path png;
  if (!out_dir.empty()) {
    png = out_dir / page_name(job, job_pages);
    if (!png_write(png, *page)) png.clear();
  }
  if (pdf != nullptr) {
    // Each dot as the printer's resolution sizes it, on a sheet in points.
    const PaperGeometry& p = page->paper;
    cairo_pdf_surface_set_size(pdf, p.width * points_per_inch / p.dpi_x,
                               p.height * points_per_inch / p.dpi_y);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, p.width, p.height);
    if (cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS) {
      cairo_surface_flush(mask);
      unsigned char* data = cairo_image_surface_get_data(mask);
      int stride = cairo_image_surface_get_stride(mask);
      for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
          data[y * stride + x] = page->dots[static_cast<std::size_t>(y) * p.width + x] ? 255 : 0;
        }
      }
      cairo_surface_mark_dirty(mask);
      cairo_t* cr = cairo_create(pdf);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      cairo_scale(cr, points_per_inch / p.dpi_x, points_per_inch / p.dpi_y);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
      cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
      cairo_mask(cr, pattern);
      cairo_pattern_destroy(pattern);
      cairo_show_page(cr);
      cairo_destroy(cr);
    }
    cairo_surface_destroy(mask);
  }
  if (owner.on_page) owner.on_page(*page, png);
  last_laser = page_laser;
  page.reset();
  paper_moved = false;
  head_x = head_y = 0;
  quiet_resets = 0;
}

void VirtualPrinter::State::job_open() {
  if (job != 0) return;
  job = 1;
  job_pages = 0;
  if (out_dir.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  while (std::filesystem::exists(out_dir / (job_name(job) + ".pdf"), ec) ||
         std::filesystem::exists(out_dir / page_name(job, 1), ec)) {
    ++job;
  }
  pdf_path = out_dir / (job_name(job) + ".pdf");
  // US letter in points; each sheet sets its own size again.
  pdf = cairo_pdf_surface_create(pdf_path.c_str(), 612, 792);
  if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(pdf);
    pdf = nullptr;
    pdf_path.clear();
  }
}

void VirtualPrinter::State::job_end() {
  if (job == 0) return;
  std::filesystem::path done;
  if (pdf != nullptr) {
    cairo_surface_finish(pdf);
    if (cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS) done = pdf_path;
    cairo_surface_destroy(pdf);
    pdf = nullptr;
  }
  int pages = job_pages;
  job = 0;
  job_pages = 0;
  if (owner.on_job_done) owner.on_job_done(done, pages);
}

VirtualPrinter::VirtualPrinter(std::filesystem::path out_dir)
    : s_(std::make_unique<State>(*this, std::move(out_dir))) {}

VirtualPrinter::~VirtualPrinter() { finish(); }

void VirtualPrinter::feed(uint8_t byte) { s_->feed(byte); }

void VirtualPrinter::feed(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) s_->feed(b);
}

void VirtualPrinter::finish() {
  if (s_->page || s_->paper_moved) s_->eject();
  s_->job_end();
}

std::function<void(uint8_t)> VirtualPrinter::sink() {
  return [this](uint8_t b) { feed(b); };
}

}  // namespace host
