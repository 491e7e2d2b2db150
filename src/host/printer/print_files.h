#pragma once
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "host/files/output_folder.h"
#include "host/png/png_file.h"
#include "host/printer/virtual_printer.h"

// The files a print job leaves: each sheet a 1-bit PNG, the job a PDF, in a folder that is
// opened once per job. Files are always made new (never through a link, never over another
// file), and a file that could not be written whole is removed again.
namespace host {

// Writes the sheet as a 1-bit grey PNG with its resolution, and closes `file`. False with the
// reason in `why` when the file could not be written whole.
bool sheet_png_write(FILE* file, const PrintedPage& page, std::string& why);

// One PDF for a job, a page for each sheet (see pdf_page.h for how it lies on the page).
//
// cairo does not survive memory running out inside it, so the job holds memory in reserve
// while it is open and gives it back for the time of each call into cairo. A job that cannot
// have its reserve makes no PDF; one that cannot have it back after a call stops calling cairo
// (its PDF is given up, and what cairo holds of it is left to the end of the run).
class PdfJob {
 public:
  PdfJob() = default;
  ~PdfJob();
  PdfJob(const PdfJob&) = delete;
  PdfJob& operator=(const PdfJob&) = delete;

  // Starts the PDF in `file`, which the job closes. False with the reason in `why`.
  bool start(FILE* file, std::string& why);
  bool is_open() const { return surface_ != nullptr; }
  // Adds the sheet as the next page, on `paper`. False with the reason in `why`.
  bool add(const PrintedPage& page, PdfPaper paper, std::string& why);
  // Writes the rest of the PDF and closes the file. False with the reason in `why`.
  bool finish(std::string& why);
  // Closes the file as it is, for a job that failed.
  void abandon();

 private:
  bool hold_reserve();
  // Gives the reserve back for a call into cairo; false when the job has none (it is starved).
  bool lend_reserve();
  bool starved(std::string& why);

  FileSink sink_;
  cairo_surface_t* surface_ = nullptr;
  std::unique_ptr<char[]> reserve_;
};

}  // namespace host
