#pragma once
#include <filesystem>
#include <string>
#include <vector>

// fmrtool's commands for writing lessons of one's own: `new` (a template to start from), `add`
// and `remove` (documents in a program home beside the bundled ones).
namespace fmrtool {

// The lesson library this fmrtool belongs to: the installed one, or in the build tree the home
// the content build made.
std::filesystem::path bundled_library();

// Each answers fmrtool's exit status; `args` follow the command's name.
int command_new(const std::vector<std::string>& args);
int command_add(const std::vector<std::string>& args);
int command_remove(const std::vector<std::string>& args);
// `lint SRC.fms`: one source's problems, in a copy of the library (or of --data DIR).
int command_lint_source(const std::vector<std::string>& args);

}  // namespace fmrtool
