// fore-mentor: the tutorial on its virtual PC, driven by a script, or shown by a host program of
// its own (the window, the terminal) that this program starts in its place.
#include <iostream>
#include <new>

#include "app/host_program.h"
#include "app/hosts.h"
#include "app/install_paths.h"
#include "app/options.h"
#include "app/run.h"
#include "app/user_home.h"
#include "host/headless/headless_host.h"
#include "host/headless/script.h"
#include "pc/exit_status.h"

namespace {

namespace status = pc::exit_status;

// The headless runner, the one host run in this program itself.
int run_headless(app::Options& options) {
  std::string error;
  auto script = headless::load_script(options.script, error);
  if (!script) {
    std::cerr << "fore-mentor: " << error << "\n";
    return status::bad_usage;
  }
  if (!app::settle_home(options, app::installed_library(), std::cerr, error)) {
    std::cerr << "fore-mentor: " << error << "\n";
    return status::cannot_run;
  }
  headless::HeadlessHost host(std::move(*script), options.out);
  return app::run_program(options, host);
}

}  // namespace

int main(int argc, char** argv) try {
  app::prepare_process();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = app::parse_options(args, error);
  if (!options) {
    std::cerr << "fore-mentor: " << error << "\n"
              << "Try 'fore-mentor --help'.\n";
    return status::bad_usage;
  }
  if (options->help) {
    std::cout << app::usage();
    return status::ended;
  }
  if (options->version) {
    std::cout << "fore-mentor " << app::version() << "\n";
    return status::ended;
  }

  const app::HostRow& host = *app::host_named(options->ui);
  if (!host.program) return run_headless(*options);
  // The host programs settle the home themselves: they get the same command line.
  error = app::exec_host_program(host.program, argv);
  // No window program here (a build without SDL): the terminal, where there is one.
  if (std::string(host.name) == "window") {
    const std::string why = std::string(host.no_program) + " (" + error + ")";
    if (const std::string failed = app::run_in_terminal_instead(argv, why); !failed.empty())
      error = failed;
  }
  std::cerr << "fore-mentor: " << host.no_program << " (" << error << ")" << host.no_program_hint
            << "\n";
  return status::cannot_run;
} catch (const std::bad_alloc&) {
  return app::out_of_memory_end();  // before the run: while the script is read
}
