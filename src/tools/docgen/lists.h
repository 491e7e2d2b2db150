#pragma once
// The lists the documentation is made from, gathered from where the programs keep them: the
// options, the program's keys and the table of hosts of fore-mentor (app/options.h,
// host/keys/key_help.h, app/hosts.h) and fmrtool's commands (tools/fmrtool/commands.h). A host
// with keys of its own gets a README section "NAME-keys" and, when --ui starts it, a section of
// the manual page.
#include <string>
#include <vector>

namespace docgen {

struct Row {
  std::string name;  // "--data DIR", "F1", "info FILE [--json]"
  std::string text;
};

std::vector<Row> options();
std::vector<Row> program_keys();

// The keys a host keeps for itself, and how they are presented.
struct HostKeys {
  std::string name;    // "window": the README's section "window-keys"
  bool chosen_by_ui;   // --ui starts it: the manual page lists them
  std::string called;  // "the window"
  std::string column;  // the README table's first heading
  std::string note;    // the manual page's sentence above them
  std::vector<Row> keys;
};
std::vector<HostKeys> host_keys();

std::vector<Row> fmrtool_commands();
std::string home_paragraph();

}  // namespace docgen
