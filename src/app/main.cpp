// fore-mentor: the tutorial on its virtual PC, in a window or driven by a script.
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>

#include "app/options.h"
#include "host/headless/headless_host.h"
#include "host/headless/script.h"
#include "host/printer/virtual_printer.h"
#include "pc/machine.h"
#include "shell/program.h"
#ifdef FM_WINDOW
#include "host/window/window_host.h"
#endif

namespace {

constexpr int bad_usage = 2;
constexpr int no_display = 1;

pc::MachineConfig machine_config(const app::Options& o, std::shared_ptr<std::ofstream> printer,
                                 host::VirtualPrinter* pages) {
  pc::MachineConfig c;
  c.adapter = o.adapter;
  c.numlock = o.numlock;
  c.fixed_disk = o.data;
  c.floppy_a.diskettes = o.floppy_a;
  c.floppy_b.diskettes = o.floppy_b;
  c.virtual_clock = o.ui == app::Ui::headless;
  if (printer || pages) {
    c.printer_sink = [printer, pages](uint8_t byte) {
      if (printer) printer->put(static_cast<char>(byte));
      if (pages) pages->feed(byte);
    };
  }
  return c;
}

// The program's home on the host: the fixed disk, or the first diskette when there is none.
const std::filesystem::path& home_folder(const app::Options& o) {
  return o.data.empty() ? o.floppy_a.front() : o.data;
}

// Where printed pages go: --print-to, or the prints/ folder of the program's home when no
// printer output was asked for at all.
std::filesystem::path print_folder(const app::Options& o) {
  if (!o.print_to.empty()) return o.print_to;
  if (!o.printer.empty()) return {};
  return home_folder(o) / "prints";
}

int run(const app::Options& o, pc::Host& host,
        std::function<void(const std::string&)> notice = nullptr) {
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
    pages = std::make_unique<host::VirtualPrinter>(folder);
    if (notice) {
      pages->on_job_done = [notice](const std::filesystem::path& pdf, int count) {
        if (pdf.empty()) return;
        notice("printed " + std::to_string(count) + (count == 1 ? " page to " : " pages to ") +
               pdf.string());
      };
    }
  }
  pc::Machine machine(machine_config(o, printer, pages.get()));
  pc::MachineScope scope(machine);
  machine.set_host(&host);
  int status = 0;
  try {
    fore_mentor_main();
  } catch (const pc::PowerOff& off) {
    status = off.exit_status;
  }
  machine.set_host(nullptr);
  if (pages) pages->finish();  // a job the program left open
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = app::parse_options(args, error);
  if (!options) {
    std::cerr << "fore-mentor: " << error << "\n"
              << "Try 'fore-mentor --help'.\n";
    return bad_usage;
  }
  if (options->help) {
    std::cout << app::usage();
    return 0;
  }
  if (options->version) {
    std::cout << "fore-mentor " << FM_VERSION << "\n";
    return 0;
  }

  if (options->ui == app::Ui::headless) {
    auto script = headless::load_script(options->script, error);
    if (!script) {
      std::cerr << "fore-mentor: " << error << "\n";
      return bad_usage;
    }
    headless::HeadlessHost host(std::move(*script), options->out);
    return run(*options, host);
  }

#ifdef FM_WINDOW
  window::WindowOptions shown_as;
  shown_as.scale = options->scale == app::Scale::integer   ? window::ScaleMode::integer
                   : options->scale == app::Scale::stretch ? window::ScaleMode::stretch
                                                           : window::ScaleMode::aspect;
  shown_as.fullscreen = options->fullscreen;
  shown_as.mouse_keys = options->mouse_keys;
  shown_as.width = options->window_width;
  shown_as.height = options->window_height;
  shown_as.screenshots = home_folder(*options) / "screenshots";
  auto host = window::WindowHost::open(shown_as, error);
  if (!host) {
    std::cerr << "fore-mentor: no display to open a window on (" << error
              << "); use --ui headless --script FILE --out DIR to run without one\n";
    return no_display;
  }
  window::WindowHost& shown = *host;
  return run(*options, *host, [&shown](const std::string& text) {
    std::cerr << "fore-mentor: " << text << "\n";
    shown.notice(text);
  });
#else
  std::cerr << "fore-mentor: this build has no window; use --ui headless --script FILE --out DIR\n";
  return no_display;
#endif
}
