/*
 * Compiles a document source into a staged home and runs the preview program on an emulated
 * machine whose disk is that home. The files are looked at from inside the program's waits: once a
 * changed source is staged, DocumentChanged is thrown out of the wait, and the program catches it
 * and draws again. Findings travel the other way, through a callback that prints or holds them and
 * passes them to the host as a notice. The home must be staged before the machine starts, and the
 * follower must outlive the run.
 */
#include "tools/fmrtool/preview.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "document/document.h"
#include "document/fmr.h"
#include "document/info_block.h"
#include "document/memory_file.h"
#include "host/headless/headless_host.h"
#include "host/headless/script.h"
#include "pc/machine.h"
#include "tools/fmrtool/authoring.h"
#include "tools/fmrtool/home_documents.h"
#include "tools/fmrtool/lint.h"
#include "tools/fmrtool/preview_program.h"
#include "tools/fmrtool/source_form.h"
#include "tools/fmrtool/tool_status.h"
#ifdef FM_HAVE_TERMINAL
#include "host/terminal/terminal_host.h"
#endif
#ifdef FM_HAVE_WINDOW
#include "host/window/window_host.h"
#endif

namespace fs = std::filesystem;

namespace fmrtool {
namespace {

// The host that shows the preview, watching the source at each wait of the program: a changed
// document ends the wait with DocumentChanged, so that the preview draws it again.
class FollowingHost : public pc::Host {
 public:
  FollowingHost(pc::Host& shown, SourceFollower& follower, std::function<void()> each_wait)
      : shown_(shown), follower_(follower), each_wait_(std::move(each_wait)) {}
  void present(const pc::Machine& m) override { shown_.present(m); }
  void pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds budget) override {
    // A wait is cut into slices of at most 25 ms, or a long one would keep a saved change from
    // showing until it ended: a budget of 1000 ms reaches the shown host as 25, one of 10 stays
    // 10.
    shown_.pump(m, why, std::min(budget, SourceFollower::every));
    // Called before the poll, since a throw from there would skip it.
    if (each_wait_) each_wait_();
    // poll() is true only once the new document is staged, so the program can read it straight
    // after the throw. A source that fails to compile gives false and leaves the picture as it is.
    if (follower_.poll()) throw DocumentChanged{};
  }

 private:
  pc::Host& shown_;
  SourceFollower& follower_;
  std::function<void()> each_wait_;
};

int run_preview(pc::Host& shown, SourceFollower& follower, bool virtual_clock,
                std::function<void()> each_wait = nullptr) {
  pc::MachineConfig config;
  // The same directory build() writes to, so a document put there during the run is the one the
  // program reads next.
  config.fixed_disk = follower.home();
  config.virtual_clock = virtual_clock;
  pc::Machine machine(config);
  pc::MachineScope scope(machine);
  FollowingHost host(shown, follower, std::move(each_wait));
  machine.set_host(&host);
  int status = exit_ok;
  try {
    preview_main(follower.name());
  } catch (const pc::PowerOff& off) {
    // Power-off carries an exit status of its own; a plain return from preview_main leaves
    // exit_ok.
    status = off.exit_status;
  }
  // host is declared after machine and so destroyed before it: the machine has to let go of the
  // pointer first.
  machine.set_host(nullptr);
  return status;
}

// One line for a notice on the picture: the first finding, its file by name only, and how many
// more there are.
std::string summary(const SourceFollower::Findings& findings) {
  if (findings.empty()) return {};
  std::string s = findings.front();
  const std::size_t colon = s.find(".fms:");
  // Searching back from the extension leaves slashes in the message alone: "/work/demo.fms:12: bad
  // a/b" becomes "demo.fms:12: bad a/b". A finding without ".fms:" stays whole.
  const std::size_t slash = s.rfind('/', colon);
  if (colon != std::string::npos && slash != std::string::npos) s.erase(0, slash + 1);
  if (findings.size() > 1) s += " (and " + std::to_string(findings.size() - 1) + " more)";
  return s;
}

int usage() {
  std::cerr << "usage: fmrtool preview SRC [--ui window|terminal|headless] [--data DIR]\n"
               "                       [--script FILE --out DIR]\n";
  return exit_usage;
}

}  // namespace

SourceFollower::SourceFollower(fs::path source, std::function<void(const Findings&)> tell)
    : source_(std::move(source)), tell_(std::move(tell)) {
  name_ = upper_case(source_.stem().string()) + ".FMR";
}

std::vector<SourceFollower::Stamp> SourceFollower::stamps(
    const std::vector<fs::path>& files) const {
  std::vector<Stamp> out;
  for (const auto& f : files) {
    std::error_code ec;
    Stamp s{f};
    s.time = fs::last_write_time(f, ec);
    // A file that cannot be read gets a stamp too, with size 0, instead of an error. It compares
    // equal while it stays missing and differs once it is back, which starts a build.
    s.size = ec ? 0 : fs::file_size(f, ec);
    out.push_back(std::move(s));
  }
  return out;
}

bool SourceFollower::start(const fs::path& home, std::string& error) {
  if (!stage_.make(home, name_, error)) return false;
  watched_ = {source_};
  if (!build()) {
    error = findings_.empty() ? source_.string() + ": does not compile" : findings_.front();
    return false;
  }
  // Taken after build(), which adds the pictures to watched_: stamped earlier, they would look new
  // at the first poll and cause a needless second build.
  seen_ = stamps(watched_);
  // Run at once, so that the findings are known before a host opens; it also clears the flag
  // build() has set.
  lint();
  return true;
}

bool SourceFollower::build() {
  Document doc;
  SourceLines lines;
  std::string error;
  if (!source_compile(source_, doc, error, &lines)) {
    findings_ = {error};
    tell_(findings_);
    return false;
  }
  // Replaced only after a compile that worked: while the source is faulty, the files of the last
  // good one stay watched.
  watched_ = {source_};
  watched_.insert(watched_.end(), lines.images.begin(), lines.images.end());
  MemoryFile memory;
  if (!doc_save_file(memory, doc)) {
    findings_ = {source_.string() + ": the document is too large to store"};
    tell_(findings_);
    return false;
  }
  if (!stage_.put(name_, info_kind(doc.info), memory.bytes(), error)) {
    findings_ = {error};
    tell_(findings_);
    return false;
  }
  lint_due_ = true;
  return true;
}

// Compiles the source again for its line table, which build() does not keep, then has a child
// process check the staged document. It returns when the child has ended, so the preview stands
// still meanwhile.
void SourceFollower::lint() {
  lint_due_ = false;
  Document doc;
  SourceLines lines;
  std::string error;
  if (!source_compile(source_, doc, error, &lines)) return;  // changed again since: built next
  // Lint lays pages out on a display and a machine of its own, which would take the place of
  // the preview's: it runs in a process of its own, and says what it found through a pipe.
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    std::ostringstream out;
    lint_document(stage_.path(), name_, source_, lines, out);
    const std::string text = out.str();
    for (std::size_t done = 0; done < text.size();) {
      // A pipe may take fewer bytes than offered, so the loop offers the remainder again.
      const ssize_t n = ::write(pipe_ends[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string text;
  char buffer[4096];
  // Read to the end before waitpid: a child with more text than the pipe holds would block in
  // write while the parent waited for it. The end is seen because the parent has closed its own
  // writing end.
  for (ssize_t n; child > 0 && (n = ::read(pipe_ends[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_ends[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  Findings found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) found.push_back(line);
  findings_ = found;
  tell_(findings_);
}

bool SourceFollower::poll() {
  const auto now = std::chrono::steady_clock::now();
  if (now - last_poll_ < every) return false;
  last_poll_ = now;
  // Linted one wait after the new page went up, so that it shows first.
  if (lint_due_) lint();
  auto current = stamps(watched_);
  if (current == seen_) return false;
  seen_ = std::move(current);
  const bool built = build();
  // Stamped after a failed build as well, so a faulty source is compiled once per save and not at
  // each poll.
  seen_ = stamps(watched_);  // the pictures the new source names
  return built;
}

int command_preview(const std::vector<std::string>& args) {
  std::string ui = "window", data, script, out;
  std::vector<std::string> plain;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Takes the argument after the option and moves i onto it; false when the option is the last
    // argument.
    auto value = [&](std::string& into) {
      if (i + 1 == args.size()) return false;
      into = args[++i];
      return true;
    };
    // Bound before value() moves i, so the later tests still see the option and not the value
    // taken for it.
    const std::string& a = args[i];
    if ((a == "--ui" && !value(ui)) || (a == "--data" && !value(data)) ||
        (a == "--script" && !value(script)) || (a == "--out" && !value(out)))
      return usage();
    if (a.rfind("--", 0) == 0 && a != "--ui" && a != "--data" && a != "--script" && a != "--out")
      return usage();
    if (a.rfind("--", 0) != 0) plain.push_back(a);
  }
  // A script and an output directory go with headless and with nothing else: --script with a
  // window compares false with true and ends in usage.
  if (plain.size() != 1 || (ui != "window" && ui != "terminal" && ui != "headless") ||
      (ui == "headless") != !script.empty() || (ui == "headless") != !out.empty())
    return usage();

  // What lint finds goes to standard error, and onto the picture while it stands. In the
  // terminal standard error is the screen: what was found last is said there once the terminal
  // is given back.
  const bool hold_errors = ui == "terminal" && ::isatty(2);
  std::vector<std::string> held;
  // Does nothing until a host is open, because start() below already reports findings. The
  // terminal and window branches replace it and then put up what last holds.
  std::function<void(const std::string&)> notice = [](const std::string&) {};
  SourceFollower::Findings last;
  SourceFollower follower(plain[0], [&](const SourceFollower::Findings& findings) {
    // last starts empty, so a document without findings says nothing at first; "no problems" comes
    // only after findings have gone away.
    if (findings == last) return;
    last = findings;
    std::vector<std::string> lines = findings;
    if (lines.empty()) lines.push_back(plain[0] + ": no problems");
    if (hold_errors) {
      held = lines;
    } else {
      for (const auto& l : lines) std::cerr << l << "\n";
    }
    notice(findings.empty() ? std::string() : summary(findings));
  });
  std::string error;
  if (!follower.start(data.empty() ? bundled_library() : fs::path(data), error)) {
    if (last.empty() || last.front() != error) std::cerr << "fmrtool: " << error << "\n";
    return exit_failed;
  }

  int status = exit_ok;
  if (ui == "headless") {
    auto loaded = headless::load_script(script, error);
    if (!loaded) {
      std::cerr << "fmrtool: " << error << "\n";
      return exit_usage;
    }
    headless::HeadlessHost host(std::move(*loaded), out);
    status = run_preview(host, follower, true);
  } else if (ui == "terminal") {
#ifdef FM_HAVE_TERMINAL
    auto host = term::TerminalHost::open(term::TerminalOptions{}, error);
    if (!host) {
      std::cerr << "fmrtool: no terminal to preview in (" << error << ")\n";
      return exit_failed;
    }
    term::TerminalHost& shown = *host;
    notice = [&shown](const std::string& text) { shown.notice(text); };
    notice(summary(last));
    status = run_preview(*host, follower, false);
    // Gives the terminal back before the held findings are printed at the end.
    host.reset();
#else
    std::cerr << "fmrtool: built without the terminal host\n";
    return exit_failed;
#endif
  } else {
#ifdef FM_HAVE_WINDOW
    window::WindowOptions shown_as;
    // Made absolute first, as the parent path of a bare "demo.fms" is empty.
    shown_as.home = fs::absolute(plain[0]).parent_path();
    shown_as.screenshots = shown_as.home / "screenshots";
    auto host = window::WindowHost::open(shown_as, error);
    if (!host) {
      std::cerr << "fmrtool: no display to open a window on (" << error << "); use --ui terminal\n";
      return exit_failed;
    }
    window::WindowHost& shown = *host;
    notice = [&shown](const std::string& text) {
      if (!text.empty()) shown.notice(text);
    };
    notice(summary(last));
    // The window's notices pass: the findings are put up again while they stand.
    auto shown_at = std::chrono::steady_clock::now();
    status = run_preview(*host, follower, false, [&] {
      const auto now = std::chrono::steady_clock::now();
      // Half the time a notice lasts, so that the next one is due before the last has passed.
      if (last.empty() || now - shown_at < window::WindowHost::notice_time / 2) return;
      shown_at = now;
      notice(summary(last));
    });
#else
    std::cerr << "fmrtool: built without the window host; use --ui terminal\n";
    return exit_failed;
#endif
  }
  for (const auto& l : held) std::cerr << l << "\n";
  return status;
}

}  // namespace fmrtool
