#include "app/host_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "app/install_paths.h"
#include "app/run.h"

namespace app {

std::string exec_host_program(const std::string& name, char** argv) {
  const std::filesystem::path here = own_folder();
  if (here.empty()) return "cannot tell where fore-mentor is installed";
  const std::filesystem::path places[] = {here / name,
                                          here.parent_path() / "lib/fore-mentor" / name};
  for (const auto& program : places) {
    if (::access(program.c_str(), X_OK) != 0) continue;
    std::vector<char*> args{const_cast<char*>(program.c_str())};
    for (char** a = argv + 1; *a; ++a) args.push_back(*a);
    args.push_back(nullptr);
    ::execv(program.c_str(), args.data());
    return "cannot start " + program.string() + ": " + std::strerror(errno);
  }
  return name + " is not installed beside " + (here / "fore-mentor").string();
}

namespace {

// Whether the command line names the host (--ui window): then no other is taken in its place.
bool ui_named(char** argv) {
  for (char** a = argv + 1; *a; ++a) {
    const std::string arg = *a;
    if (arg == "--") break;
    if (arg == "--ui" || arg.rfind("--ui=", 0) == 0) return true;
  }
  return false;
}

}  // namespace

std::string run_in_terminal_instead(char** argv, const std::string& why) {
  if (!::isatty(0) || !::isatty(1) || ui_named(argv)) return {};
  std::cerr << "fore-mentor: " << why << "; running in this terminal instead (--ui terminal)\n";
  std::vector<char*> args;
  for (char** a = argv; *a; ++a) args.push_back(*a);
  args.push_back(const_cast<char*>("--ui"));
  args.push_back(const_cast<char*>("terminal"));
  args.push_back(nullptr);
  return exec_host_program("fore-mentor-terminal", args.data());
}

std::optional<Options> host_program_options(int argc, char** argv, const char* ui,
                                            const char* program) {
  prepare_process();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = parse_options(args, error);
  if (!options || options->ui != ui || options->help || options->version) {
    std::cerr << program << ": " << (options ? "start it as fore-mentor" : error) << "\n";
    return std::nullopt;
  }
  return options;
}

}  // namespace app
