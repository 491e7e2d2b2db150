#pragma once
#include <cairo.h>

#include <optional>
#include <string_view>

#include "host/printer/sheet_upright.h"
#include "host/printer/virtual_printer.h"

// How a printed sheet goes into a print job's PDF: on the paper the person prints on, Letter or
// A4, each page turned the way its print reads. The program prints a screen a quarter turn
// round, so that its width runs down the paper; such a sheet becomes a landscape page with the
// screen upright on it. The PNG sheets stay as the printer made them.
namespace host {

std::optional<PdfPaper> pdf_paper_named(std::string_view name);  // "letter", "a4"

// The paper of a locale as LC_ALL, LC_PAPER and LANG give it (the first one set wins, as for
// every locale category): Letter in the countries that use it, A4 elsewhere; Letter, the
// printer's own paper, for the C locale or none at all.
PdfPaper pdf_paper_for_locale(const char* lc_all, const char* lc_paper, const char* lang);

// Adds the sheet to the PDF as a page of `paper`, landscape for a sheet that reads sideways
// (turned a quarter turn back, its right edge at the top): the print in the middle of the page,
// as large as the printer made it, or smaller to keep half an inch from the edges. `mask` holds
// the sheet's dots (opaque where there is ink). Answers cairo's status for the page.
cairo_status_t pdf_draw_sheet(cairo_surface_t* pdf, cairo_surface_t* mask, const PrintedPage& sheet,
                              PdfPaper paper);

}  // namespace host
