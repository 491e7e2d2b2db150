// fore-mentor.js: the tutorial on a web page. The page starts it with a command line of its own
// making (the home folder or the diskette set, the adapter, how the picture is scaled), on the
// files packed with the site.
#include <filesystem>
#include <iostream>
#include <new>
#include <system_error>

#include "app/machine_run.h"
#include "app/options.h"
#include "host/browser/browser_host.h"
#include "host/printer/printer_sheets.h"
#include "pc/exit_status.h"

namespace {

using pc::exit_status::bad_usage;
using pc::exit_status::out_of_memory;

// The page keeps the settings file in the browser's storage and puts it here before the
// program starts.
const std::filesystem::path kept_settings = "/kept/printer.dat";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = app::parse_options(args, error);
  if (!options || (options->data.empty() && options->floppy_a.empty())) {
    std::cerr << "fore-mentor: " << (options ? "no home folder" : error) << "\n";
    browser::page_ended(bad_usage);
    return bad_usage;
  }
  browser::PageOptions page;
  page.scale = options->scale;
  page.settings_file = app::home_folder(*options) / "printer.dat";
  page.kept_settings = kept_settings;
  // The settings kept from an earlier visit are the program's settings file again.
  std::error_code ec;
  if (std::filesystem::exists(kept_settings, ec))
    std::filesystem::copy_file(kept_settings, page.settings_file,
                               std::filesystem::copy_options::overwrite_existing, ec);

  browser::BrowserHost host(page);
  browser::set_page_host(&host);
  // Printed sheets go to the page, which offers them as PNG files and to the print dialog.
  host::PrinterSheets printer;
  printer.on_sheet = [&host](const host::PrintedPage& p) { host.sheet(p); };
  printer.on_job_end = [&host](const host::JobEnd& end) {
    if (!end.failure.empty()) host.notice("Printing failed: " + end.failure);
    if (end.had_job) host.job_done(end.sheets);
  };
  auto sink = [&host, &printer](uint8_t byte) {
    host.printed_byte();
    printer.feed(byte);
  };
  int status = out_of_memory;
  try {
    status = app::run_machine(app::machine_config(*options, sink), host);
    printer.finish();  // a job the program left open
    host.keep_settings();
  } catch (const std::bad_alloc&) {
    // The run ends before the program writes anything back: the kept settings stay as they were.
    std::cerr << "fore-mentor: out of memory; the run ends here\n";
  }
  browser::set_page_host(nullptr);
  browser::page_ended(status);
  return status;
}
