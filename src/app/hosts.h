#pragma once
#include <span>
#include <string>
#include <string_view>

#include "app/options.h"
#include "host/keys/key_help.h"

// The hosts, one row each: what --ui names them, the program that shows them, their options and
// their keys. Option parsing, fore-mentor's start of a host program, --help, the README and the
// manual page are all read from this table, so a new host is its folder under src/host/, its
// row here and its line in the top CMakeLists.txt (docs/ARCHITECTURE.md).
namespace app {

struct HostRow {
  // Its --ui name, or for a host no --ui starts (the web page), its name in the README's
  // generated sections ("browser-keys").
  const char* name;
  bool chosen_by_ui;
  const char* does;        // its --ui row in --help
  const char* called;      // in sentences: "the window"
  const char* belongs_to;  // whom its options belong to, in the message when they are misused
  // The program fore-mentor starts in its own place for it, with the same command line, and what
  // fore-mentor says when it cannot ("no window (reason)..."); nullptr: fore-mentor runs it
  // itself.
  const char* program;
  const char* no_program;
  const char* no_program_hint;
  bool virtual_clock;  // runs on the virtual clock: takes no real time, repeats exactly
  std::span<const OptionRow> options;
  // What the options it is given must add up to, checked once they are read; nullptr: nothing.
  bool (*check)(const Options& o, std::string& error);
  std::span<const hostkeys::KeyHelp> keys;  // the keys it keeps for itself
  const char* keys_column;                  // the README's heading of their first column
  const char* keys_note;                    // the manual page's sentence above them
};

std::span<const HostRow> hosts();

// The row of a --ui name; nullptr for a name no row has.
const HostRow* host_named(std::string_view ui);

}  // namespace app
