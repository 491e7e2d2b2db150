#include "app/run.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>

#include "host/printer/pdf_page.h"
#include "host/printer/virtual_printer.h"
#include "host/text/printable.h"
#include "pc/exit_status.h"

namespace app {
namespace {

using pc::exit_status::bad_usage;
using pc::exit_status::out_of_memory;

// Where printed pages go: --print-to, or the prints/ folder of the program's home when no
// printer output was asked for at all.
std::filesystem::path print_folder(const Options& o) {
  if (!o.print_to.empty()) return o.print_to;
  if (!o.printer.empty()) return {};
  return home_folder(o) / "prints";
}

int run_tutorial(const Options& o, pc::Host& host,
                 const std::function<void(const std::string&)>& notice,
                 const std::function<void(const pc::Machine&)>& ended) {
  std::shared_ptr<std::ofstream> printer;
  if (!o.printer.empty()) {
    printer = std::make_shared<std::ofstream>(o.printer, std::ios::binary | std::ios::app);
    if (!*printer) {
      std::cerr << "fore-mentor: cannot write the printer file " << o.printer.string() << "\n";
      return bad_usage;
    }
  }
  std::unique_ptr<host::VirtualPrinter> pages;
  if (auto folder = print_folder(o); !folder.empty()) {
    // The home's prints/ may not lead out of the home; a folder the user named may.
    pages = std::make_unique<host::VirtualPrinter>(
        folder, o.print_to.empty() ? home_folder(o) : std::filesystem::path());
    pages->pdf_paper = host::pdf_paper_named(o.paper).value_or(host::pdf_paper_for_locale(
        std::getenv("LC_ALL"), std::getenv("LC_PAPER"), std::getenv("LANG")));
    if (notice) {
      // A job that made no PDF failed, and on_job_failed has said why.
      pages->on_job_done = [notice](const std::filesystem::path& pdf, int count) {
        if (pdf.empty()) return;
        notice("printed " + std::to_string(count) + (count == 1 ? " page to " : " pages to ") +
               pdf.string());
      };
    }
    pages->on_job_failed = [notice](const std::string& why) {
      const std::string text = "printing failed: " + why;
      if (notice) {
        notice(text);
      } else {
        std::cerr << "fore-mentor: " << text << "\n";
      }
    };
  }
  std::function<void(uint8_t)> sink;
  if (printer || pages) {
    sink = [printer, pages = pages.get()](uint8_t byte) {
      if (printer) printer->put(static_cast<char>(byte));
      if (pages) pages->feed(byte);
    };
  }
  int status = run_machine(machine_config(o, std::move(sink)), host, ended);
  if (pages) pages->finish();  // a job the program left open
  return status;
}

}  // namespace

void prepare_process() {
  std::signal(SIGXFSZ, SIG_IGN);
  host::make_standard_error_printable();
}

int out_of_memory_end() {
  std::cerr << "fore-mentor: out of memory; the run ends here (printer.dat is left as it was)\n";
  return out_of_memory;
}

int run_program(const Options& o, pc::Host& host,
                const std::function<void(const std::string&)>& notice,
                const std::function<void(const pc::Machine&)>& ended) {
  try {
    return run_tutorial(o, host, notice, ended);
  } catch (const std::bad_alloc&) {
    return out_of_memory_end();
  }
}

}  // namespace app
