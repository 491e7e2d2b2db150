#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/scale/scale.h"
#include "host/terminal/graphics.h"
#include "pc/adapters.h"

// The command line of fore-mentor and of the host programs it starts.
namespace app {

struct Options {
  bool help = false;
  bool version = false;
  std::string ui = "window";   // the --ui name of one of the hosts (app/hosts.h)
  std::filesystem::path data;  // empty without --data: the per-user home (app/user_home.h)
  int adapter = pc::adapter::vga;
  bool numlock = false;
  std::filesystem::path printer;   // the raw byte stream, appended
  std::filesystem::path print_to;  // pages as PNG, jobs as PDF
  std::string paper;               // of the PDF: "letter", "a4", or empty: by the locale
  std::vector<std::filesystem::path> floppy_a;
  std::vector<std::filesystem::path> floppy_b;
  // The headless runner's.
  std::filesystem::path script;
  std::filesystem::path out;
  // The window's.
  scale::ScaleMode scale = scale::ScaleMode::aspect;
  bool fullscreen = false;
  bool mouse_keys = false;                  // --mouse keys, or off (default)
  int window_width = 0, window_height = 0;  // --window-size; 0: to suit the desktop
  // The terminal's.
  term::Graphics graphics = term::Graphics::automatic;
  bool reader = false;  // --reader: the screen as plain lines for screen readers
};

// One option: as --help lists it, and how it is read. An option whose row has a second word
// ("--data DIR") takes a value, as --data DIR or --data=DIR; one without is a flag.
struct OptionRow {
  const char* option;  // "--data DIR", "--fullscreen"
  const char* does;
  // Reads the value (empty for a flag) into `o`; false with the reason in `error`.
  bool (*read)(const std::string& value, Options& o, std::string& error);
};

// For the readers: a value that is one of two words (`flag` tells which), and a value a table
// of names reads; false with "OPTION takes WORDS, not VALUE" for any other.
bool read_either(const char* option, const std::string& value, const char* yes, const char* no,
                 bool& flag, std::string& error);
template <typename T>
bool read_named(const char* option, const char* takes, const std::string& value,
                std::optional<T> named, T& field, std::string& error) {
  if (!named) {
    error = std::string(option) + " takes " + takes + ", not " + value;
    return false;
  }
  field = *named;
  return true;
}

// Reads the options; nullopt with the reason in `error` for a bad command line.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);

// The options as --help, the README and the manual pages list them: --data, one --ui row a
// host, the options of every host, the hosts' own options in the order of the hosts, --help and
// --version.
struct OptionHelp {
  std::string option;  // "--data DIR"
  std::string does;
};
const std::vector<OptionHelp>& option_help();

// Where the home is without --data, and how it is kept up to date.
const char* home_help();

// --help: the options, the program's keys, each host's keys and the home folder.
std::string usage();

}  // namespace app
