#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/printer/printer_sheets.h"

// A printer on the end of the virtual PC's parallel port that prints into files: each sheet its
// interpretation of the byte stream ejects (printer_sheets.h) is written as a PNG at the
// printer's resolution and added to one PDF per print job.
namespace host {

// The paper of the PDF pages of a print job (see pdf_page.h).
enum class PdfPaper { letter, a4 };

class VirtualPrinter {
 public:
  // Pages and jobs are written into `out_dir` (created when needed) as print-NNN-page-MM.png and
  // print-NNN.pdf, NNN the first job number not yet used there. An empty path writes nothing.
  // With `inside` given, `out_dir` must lie inside that folder once links are followed; a job
  // is refused (it fails) when it leads elsewhere. Files are always made new, never through a
  // link and never over another file.
  explicit VirtualPrinter(std::filesystem::path out_dir = {},
                          const std::filesystem::path& inside = {});
  ~VirtualPrinter();  // finishes what is open
  VirtualPrinter(const VirtualPrinter&) = delete;
  VirtualPrinter& operator=(const VirtualPrinter&) = delete;

  void feed(uint8_t byte);
  void feed(const std::vector<uint8_t>& bytes);
  // Ejects a sheet that holds anything and ends the open job.
  void finish();

  // A sink for the machine's printer port, feeding this printer (which must outlive it).
  std::function<void(uint8_t)> sink();

  // Called for every ejected sheet, with the PNG written (empty when none was).
  std::function<void(const PrintedPage&, const std::filesystem::path& png)> on_page;
  // The paper of the PDF's pages; the PNG sheets keep the printer's own.
  PdfPaper pdf_paper = PdfPaper::letter;
  // Called when a job is finished, with its PDF (empty when none was written) and page count.
  std::function<void(const std::filesystem::path& pdf, int pages)> on_job_done;
  // Called, before on_job_done, when a job did not come out whole: why (a file that could not be
  // written and the system's reason, a folder refused, no memory for a sheet). A page that was
  // not written whole and the job's PDF are removed again; the pages written whole stay.
  std::function<void(const std::string& why)> on_job_failed;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace host
