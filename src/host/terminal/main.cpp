// fore-mentor-terminal: the tutorial in the terminal it is started in. fore-mentor starts it for
// --ui terminal, with its own command line.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <vector>

#include "app/host_program.h"
#include "app/install_paths.h"
#include "app/options.h"
#include "app/run.h"
#include "app/user_home.h"
#include "host/terminal/terminal_host.h"
#include "pc/exit_status.h"

namespace {

namespace status = pc::exit_status;

// Standard error while the terminal shows the tutorial: what is written to it then would land
// on the screen between the cells the host draws; it is kept and said once the terminal is
// given back.
class HeldErrors {
 public:
  HeldErrors() : saved_(::dup(2)), file_(std::tmpfile()) {
    if (saved_ < 0 || !file_ || ::dup2(::fileno(file_), 2) < 0) give_back();
  }
  ~HeldErrors() { give_back(); }
  HeldErrors(const HeldErrors&) = delete;
  HeldErrors& operator=(const HeldErrors&) = delete;

  void give_back() {
    std::cerr.flush();
    if (saved_ >= 0) {
      ::dup2(saved_, 2);
      ::close(saved_);
      saved_ = -1;
    }
    if (!file_) return;
    std::rewind(file_);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
      std::fwrite(buffer, 1, n, stderr);
    std::fclose(file_);
    file_ = nullptr;
  }

 private:
  int saved_;
  std::FILE* file_;
};

}  // namespace

int main(int argc, char** argv) try {
  auto options = app::host_program_options(argc, argv, "terminal", "fore-mentor-terminal");
  if (!options) return status::bad_usage;
  std::string error;
  // Before the terminal is taken over, so that what settling the home says can be read.
  if (!app::settle_home(*options, app::installed_library(), std::cerr, error)) {
    std::cerr << "fore-mentor: " << error << "\n";
    return status::cannot_run;
  }
  term::TerminalOptions shown_as;
  shown_as.graphics = options->graphics;
  shown_as.reader = options->reader;
  HeldErrors held;
  auto host = term::TerminalHost::open(shown_as, error);
  if (!host) {
    held.give_back();
    std::cerr << "fore-mentor: no terminal to run in (" << error
              << "); use --ui headless --script FILE --out DIR to run without one\n";
    return status::cannot_run;
  }
  // What the person was told during the run is said again once the terminal is back as it was.
  std::vector<std::string> told;
  int ended = status::ended;
  try {
    ended = app::run_program(*options, *host, [&](const std::string& text) {
      told.push_back(text);
      host->notice(text);
    });
  } catch (...) {
    host.reset();  // the terminal as it was found, before anything is said
    held.give_back();
    throw;
  }
  host.reset();
  held.give_back();
  for (const auto& text : told) std::cerr << "fore-mentor: " << text << "\n";
  return ended;
} catch (const std::bad_alloc&) {
  return app::out_of_memory_end();  // before the run, or when the terminal was given back
}
