#include "app/options.h"

#include <charconv>
#include <string_view>

#include "app/help_format.h"
#include "app/hosts.h"
#include "host/keys/key_help.h"

namespace app {
namespace {

std::vector<std::filesystem::path> split_folders(const std::string& list) {
  std::vector<std::filesystem::path> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = list.find(',', start);
    out.emplace_back(list.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

constexpr OptionRow data_option = {
    "--data DIR",
    "the program's home folder, drive C: (standard.fnt, printer.dat, LESSON/, ILLUS/); without "
    "it, the per-user home",
    [](const std::string& v, Options& o, std::string&) {
      o.data = v;
      return true;
    }};

// Listed in --help as one row a host (hosts.cpp).
constexpr OptionRow ui_option = {
    "--ui NAME", "", [](const std::string& v, Options& o, std::string& error) {
      if (host_named(v)) {
        o.ui = v;
        return true;
      }
      std::vector<std::string> names;
      for (const auto& h : hosts())
        if (h.chosen_by_ui) names.emplace_back(h.name);
      error = "--ui takes ";
      for (std::size_t i = 0; i < names.size(); ++i)
        error += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
      error += ", not " + v;
      return false;
    }};

// The options of every host, in --help's order.
constexpr OptionRow common_options[] = {
    {"--adapter N", "the display adapter: 9 VGA (default), 3 EGA, 2 MCGA, 1 CGA, 7 Hercules",
     [](const std::string& v, Options& o, std::string& error) {
       int n = 0;
       auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
       namespace a = pc::adapter;
       const bool listed =
           n == a::vga || n == a::ega || n == a::mcga || n == a::cga || n == a::hercules;
       if (ec != std::errc() || end != v.data() + v.size() || !listed) {
         error = "--adapter takes 9 (VGA), 3 (EGA), 2 (MCGA), 1 (CGA) or 7 (Hercules), not " + v;
         return false;
       }
       o.adapter = n;
       return true;
     }},
    {"--numlock on|off", "NUM-LOCK at start (default off)",
     [](const std::string& v, Options& o, std::string& error) {
       return read_either("--numlock", v, "on", "off", o.numlock, error);
     }},
    {"--printer FILE", "append the printer's byte stream to FILE",
     [](const std::string& v, Options& o, std::string&) {
       o.printer = v;
       return true;
     }},
    {"--print-to DIR",
     "print each page into DIR as a PNG at the printer's resolution, each print job as a PDF "
     "(print-NNN.pdf); without --printer or --print-to, prints go to the prints/ folder of the "
     "program's home",
     [](const std::string& v, Options& o, std::string&) {
       o.print_to = v;
       return true;
     }},
    {"--paper letter|a4",
     "the paper of a print job's PDF, each page turned the way its print reads (default: by the "
     "locale, LC_ALL, LC_PAPER or LANG: Letter in the US, Canada and the other Letter "
     "countries, A4 elsewhere)",
     [](const std::string& v, Options& o, std::string& error) {
       if (v != "letter" && v != "a4") {
         error = "--paper takes letter or a4, not " + v;
         return false;
       }
       o.paper = v;
       return true;
     }},
    {"--floppy A=DIR[,DIR...]",
     "diskette drive A: with the first folder inserted; the others go in in turn (SWAP A in a "
     "script, Ctrl+F4 in the window)",
     [](const std::string& v, Options& o, std::string& error) {
       const char drive = v.empty() ? 0 : v[0];
       if (v.size() < 3 || v[1] != '=' ||
           (drive != 'A' && drive != 'a' && drive != 'B' && drive != 'b')) {
         error = "--floppy takes A=DIR[,DIR...] or B=DIR[,DIR...], not " + v;
         return false;
       }
       (drive == 'A' || drive == 'a' ? o.floppy_a : o.floppy_b) = split_folders(v.substr(2));
       return true;
     }},
    // Read by the row above: one option, two rows of help.
    {"--floppy B=DIR[,DIR...]", "diskette drive B: (SWAP B, Ctrl+Shift+F4)", nullptr},
};

constexpr OptionRow last_options[] = {
    {"--help", "the options and keys, and where the home folder is",
     [](const std::string&, Options& o, std::string&) { return o.help = true; }},
    {"--version", "the program's version",
     [](const std::string&, Options& o, std::string&) { return o.version = true; }},
};

std::string_view name_of(const OptionRow& row) {
  const std::string_view option(row.option);
  return option.substr(0, option.find(' '));
}

bool takes_value(const OptionRow& row) {
  return std::string_view(row.option).find(' ') != std::string_view::npos;
}

// The row an option is read by, and the host it belongs to (nullptr: every host's).
struct Found {
  const OptionRow* row = nullptr;
  const HostRow* host = nullptr;
};

Found find_option(std::string_view name) {
  auto in = [&](std::span<const OptionRow> rows) -> const OptionRow* {
    for (const auto& r : rows)
      if (r.read && name_of(r) == name) return &r;
    return nullptr;
  };
  for (std::span<const OptionRow> rows :
       {std::span<const OptionRow>(&data_option, 1), std::span<const OptionRow>(&ui_option, 1),
        std::span<const OptionRow>(common_options), std::span<const OptionRow>(last_options)})
    if (auto* r = in(rows)) return {r, nullptr};
  for (const auto& h : hosts())
    if (auto* r = in(h.options)) return {r, &h};
  return {};
}

// "a, b and c"
std::string listed(const std::vector<std::string>& words) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i)
    out += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
  return out;
}

bool is_folder(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_directory(p, ec);
}

// What the options read must add up to: the folders there, and each option given to the host
// it belongs to.
bool check(const Options& o, const std::vector<const HostRow*>& given_for, std::string& error) {
  if (!o.data.empty() && !is_folder(o.data)) {
    error = "--data " + o.data.string() + ": no such folder";
    return false;
  }
  for (const auto* list : {&o.floppy_a, &o.floppy_b}) {
    for (const auto& p : *list) {
      if (p.empty() || !is_folder(p)) {
        error = "--floppy: " + p.string() + ": no such folder";
        return false;
      }
    }
  }
  if (!o.floppy_b.empty() && o.floppy_a.empty()) {
    error = "--floppy B= needs a drive A: as well";
    return false;
  }
  const HostRow* chosen = host_named(o.ui);
  if (chosen->check && !chosen->check(o, error)) return false;
  for (const auto& h : hosts()) {
    if (&h == chosen) continue;
    bool misused = false;
    for (const auto* g : given_for) misused |= g == &h;
    if (!misused) continue;
    std::vector<std::string> names;
    for (const auto& r : h.options) names.emplace_back(name_of(r));
    error = listed(names) + (names.size() == 1 ? " belongs to " : " belong to ") + h.belongs_to;
    return false;
  }
  return true;
}

}  // namespace

bool read_either(const char* option, const std::string& value, const char* yes, const char* no,
                 bool& flag, std::string& error) {
  if (value != yes && value != no) {
    error = std::string(option) + " takes " + yes + " or " + no + ", not " + value;
    return false;
  }
  flag = value == yes;
  return true;
}

const std::vector<OptionHelp>& option_help() {
  static const std::vector<OptionHelp> rows = [] {
    std::vector<OptionHelp> out;
    auto add = [&out](std::span<const OptionRow> list) {
      for (const auto& r : list) out.push_back({r.option, r.does});
    };
    add({&data_option, 1});
    for (const auto& h : hosts())
      if (h.chosen_by_ui) out.push_back({std::string("--ui ") + h.name, h.does});
    add(common_options);
    for (const auto& h : hosts()) add(h.options);
    add(last_options);
    return out;
  }();
  return rows;
}

const char* home_help() {
  return "Without --data (and without --floppy) the program's home is the per-user folder "
         "$XDG_DATA_HOME/fore-mentor, by default ~/.local/share/fore-mentor. The first start "
         "makes it from the installed lesson library (share/fore-mentor/library beside the "
         "program's bin/ folder); a start after a newer library was installed brings its "
         "lessons, illustrations, font and animations up to date. printer.dat, screenshots/, "
         "prints/ and every lesson or illustration you added or changed stay as they are "
         "(installed-library.sha256 in the home records what the library put there). To get "
         "the installed version of a lesson you changed, delete or rename yours: the next "
         "start puts the installed one in its place.";
}

std::string usage() {
  std::string names;
  for (const auto& h : hosts())
    if (h.chosen_by_ui) names += (names.empty() ? "" : "|") + std::string(h.name);
  std::string out = "usage: fore-mentor [--ui " + names + "] [--data DIR] [options]\n\n";
  for (const auto& o : option_help()) append_help_row(out, o.option, o.does);
  out += "\nKeys of the program, in its menus and lessons:\n";
  for (const auto& k : hostkeys::program_keys()) append_help_row(out, k.keys, k.does);
  for (const auto& h : hosts()) {
    if (!h.chosen_by_ui || h.keys.empty()) continue;
    out += std::string("\nKeys ") + h.called + " keeps for itself:\n";
    for (const auto& k : h.keys) append_help_row(out, k.keys, k.does);
  }
  out += "\nThe home folder:\n";
  append_help_paragraph(out, home_help());
  return out;
}

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options o;
  bool ui_given = false;
  std::vector<const HostRow*> given_for;  // the host of each host's option given
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i] == "-h" ? "--help" : args[i], value;
    const auto eq = name.rfind("--", 0) == 0 ? name.find('=') : std::string::npos;
    const bool inline_value = eq != std::string::npos;
    if (inline_value) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    const Found found = find_option(name);
    if (!found.row || (inline_value && !takes_value(*found.row))) {
      error = "unknown option " + args[i];
      return std::nullopt;
    }
    if (takes_value(*found.row)) {
      if (!inline_value && i + 1 < args.size()) value = args[++i];
      if (value.empty()) {
        error = name + " needs a value";
        return std::nullopt;
      }
    }
    if (!found.row->read(value, o, error)) return std::nullopt;
    ui_given |= found.row == &ui_option;
    if (found.host) given_for.push_back(found.host);
  }
  if (o.help || o.version) return o;
  // A script means the headless runner.
  if (!ui_given && !o.script.empty()) o.ui = find_option("--script").host->name;
  if (!check(o, given_for, error)) return std::nullopt;
  return o;
}

}  // namespace app
