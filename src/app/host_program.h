#pragma once
#include <optional>
#include <string>

#include "app/options.h"

// The hosts that need libraries of their own (the window's SDL) are programs of their own, so
// that a headless run loads none of them. fore-mentor starts the one the command line asks for
// in its own place, with the same arguments.
namespace app {

// Replaces this process with the host program `name` (e.g. "fore-mentor-window"), found beside
// this program or in ../lib/fore-mentor/ from it. Returns only when it cannot, with the reason.
std::string exec_host_program(const std::string& name, char** argv);

// Without a display for the window but with a terminal on standard input and output, and the
// window not asked for by name (--ui), the terminal host takes its place: says so on standard
// error, saying why (`why`), and replaces this process with it. Returns only when it does not,
// with nothing said (not this case) or why it could not.
std::string run_in_terminal_instead(char** argv, const std::string& why);

// In a host program: the options fore-mentor started it with, for the host named `ui`. Nothing,
// with what is wrong said on standard error in `program`'s name, when it was not started so.
std::optional<Options> host_program_options(int argc, char** argv, const char* ui,
                                            const char* program);

}  // namespace app
