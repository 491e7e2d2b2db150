#include "tools/docgen/lists.h"

#include "app/hosts.h"
#include "app/options.h"
#include "host/keys/key_help.h"
#include "tools/fmrtool/commands.h"

namespace docgen {
namespace {

template <typename List, typename Name, typename Text>
std::vector<Row> rows(const List& list, Name name, Text text) {
  std::vector<Row> out;
  for (const auto& item : list) out.push_back({item.*name, item.*text});
  return out;
}

}  // namespace

std::vector<Row> options() {
  return rows(app::option_help(), &app::OptionHelp::option, &app::OptionHelp::does);
}
std::vector<Row> program_keys() {
  return rows(hostkeys::program_keys(), &hostkeys::KeyHelp::keys, &hostkeys::KeyHelp::does);
}
std::vector<HostKeys> host_keys() {
  std::vector<HostKeys> out;
  for (const auto& h : app::hosts()) {
    if (h.keys.empty()) continue;
    out.push_back({h.name, h.chosen_by_ui, h.called, h.keys_column, h.keys_note ? h.keys_note : "",
                   rows(h.keys, &hostkeys::KeyHelp::keys, &hostkeys::KeyHelp::does)});
  }
  return out;
}
std::vector<Row> fmrtool_commands() {
  return rows(fmrtool::command_help(), &fmrtool::CommandHelp::synopsis,
              &fmrtool::CommandHelp::does);
}
std::string home_paragraph() { return app::home_help(); }

}  // namespace docgen
