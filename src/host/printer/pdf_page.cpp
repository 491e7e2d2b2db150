#include "host/printer/pdf_page.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace host {
namespace {

constexpr double points_per_inch = 72;
// Portrait sizes in points.
constexpr double letter_width = 612, letter_height = 792;
constexpr double a4_width = 595.276, a4_height = 841.89;
constexpr double margin = 36;  // half an inch the print keeps from the page's edges

// The territories whose paper is Letter.
constexpr std::string_view letter_territories[] = {"US", "CA", "MX", "PR", "PH", "CL", "CO",
                                                   "VE", "CR", "GT", "PA", "SV", "NI", "DO"};

// "en_US.UTF-8@euro" -> "US"
std::string_view territory(std::string_view locale) {
  const auto underscore = locale.find('_');
  if (underscore == std::string_view::npos) return {};
  locale.remove_prefix(underscore + 1);
  return locale.substr(0, locale.find_first_of(".@"));
}

}  // namespace

std::optional<PdfPaper> pdf_paper_named(std::string_view name) {
  if (name == "letter") return PdfPaper::letter;
  if (name == "a4") return PdfPaper::a4;
  return std::nullopt;
}

PdfPaper pdf_paper_for_locale(const char* lc_all, const char* lc_paper, const char* lang) {
  std::string_view locale;
  for (const char* v : {lc_all, lc_paper, lang}) {
    if (v != nullptr && *v != '\0') {
      locale = v;
      break;
    }
  }
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0)
    return PdfPaper::letter;
  const std::string_view where = territory(locale);
  for (std::string_view t : letter_territories)
    if (where == t) return PdfPaper::letter;
  return PdfPaper::a4;
}

cairo_status_t pdf_draw_sheet(cairo_surface_t* pdf, cairo_surface_t* mask, const PrintedPage& sheet,
                              PdfPaper paper) {
  const PaperGeometry& p = sheet.paper;
  InkBox box = ink_box(sheet);
  const bool sideways = reads_sideways(box, p);
  if (box.empty()) box = {0, 0, p.width - 1, p.height - 1};  // a blank sheet: the whole of it
  double page_width = paper == PdfPaper::a4 ? a4_width : letter_width;
  double page_height = paper == PdfPaper::a4 ? a4_height : letter_height;
  if (sideways) std::swap(page_width, page_height);
  cairo_pdf_surface_set_size(pdf, page_width, page_height);

  // The print in points as it lies on the page (turned when it reads sideways), at its size or
  // smaller to keep a margin, its middle in the middle of the page.
  const double print_width = (box.right - box.left + 1) * points_per_inch / p.dpi_x;
  const double print_height = (box.bottom - box.top + 1) * points_per_inch / p.dpi_y;
  const double across = sideways ? print_height : print_width;
  const double down = sideways ? print_width : print_height;
  const double room_across = page_width - 2 * margin, room_down = page_height - 2 * margin;
  const double fit = std::min({1.0, room_across / across, room_down / down});

  cairo_t* cr = cairo_create(pdf);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_translate(cr, page_width / 2, page_height / 2);
  if (sideways) cairo_rotate(cr, -std::numbers::pi / 2);  // the sheet's right edge to the top
  cairo_scale(cr, fit, fit);
  cairo_translate(cr, -print_width / 2, -print_height / 2);
  cairo_scale(cr, points_per_inch / p.dpi_x, points_per_inch / p.dpi_y);
  cairo_translate(cr, -box.left, -box.top);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_mask(cr, pattern);
  cairo_pattern_destroy(pattern);
  cairo_show_page(cr);
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  return status;
}

}  // namespace host
