// fore-mentor-window: the tutorial in a desktop window. fore-mentor starts it for --ui window,
// with its own command line.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <new>
#include <string>

#include "app/help_format.h"
#include "app/host_program.h"
#include "app/install_paths.h"
#include "app/options.h"
#include "app/run.h"
#include "app/user_home.h"
#include "host/window/error_box.h"
#include "host/window/window_host.h"
#include "pc/exit_status.h"

namespace status = pc::exit_status;

int main(int argc, char** argv) try {
  auto options = app::host_program_options(argc, argv, "window", "fore-mentor-window");
  if (!options) return status::bad_usage;
  std::string error;
  if (!app::settle_home(*options, app::installed_library(), std::cerr, error)) {
    std::cerr << "fore-mentor: " << error << "\n";
    window::show_error_box("Fore Mentor cannot start:\n\n" + app::wrap_text(error, 72));
    return status::cannot_run;
  }
  window::WindowOptions shown_as;
  shown_as.scale = options->scale;
  shown_as.fullscreen = options->fullscreen;
  shown_as.mouse_keys = options->mouse_keys;
  shown_as.width = options->window_width;
  shown_as.height = options->window_height;
  shown_as.home = app::home_folder(*options);
  shown_as.screenshots = shown_as.home / "screenshots";
  // The window's tests drive the time input is measured by: milliseconds in this file.
  if (const char* clock = std::getenv("FM_WINDOW_INPUT_CLOCK"); clock && *clock) {
    shown_as.input_clock = [file = std::string(clock)] {
      long long ms = 0;
      std::ifstream(file) >> ms;
      return std::chrono::steady_clock::time_point(std::chrono::milliseconds(ms));
    };
  }
  auto host = window::WindowHost::open(shown_as, error);
  if (!host) {
    // Without a display (over SSH, on a console) but in a terminal, the terminal shows it.
    const std::string why = "no display to open a window on (" + error + ")";
    if (const std::string failed = app::run_in_terminal_instead(argv, why); !failed.empty()) {
      std::cerr << "fore-mentor: no terminal host (" << failed << ")\n";
      return status::cannot_run;
    }
    std::cerr << "fore-mentor: no display to open a window on (" << error
              << "); use --ui terminal to run in a terminal, or --ui headless --script FILE "
                 "--out DIR to run without one\n";
    return status::cannot_run;
  }
  window::WindowHost& shown = *host;
  return app::run_program(
      *options, *host,
      [&shown](const std::string& text) {
        std::cerr << "fore-mentor: " << text << "\n";
        shown.notice(text);
      },
      [&shown](const pc::Machine& m) { shown.ended(m); });
} catch (const std::bad_alloc&) {
  return app::out_of_memory_end();  // before the run: while the window opens
}
