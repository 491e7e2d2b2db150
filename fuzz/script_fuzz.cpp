// Any text as a headless runner's script: the parser answers a script or an error naming the
// line, never anything else, and each command line parses alone to the same command.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/headless/script.h"

namespace {

bool same_keys(const headless::ScriptLine& a, const headless::ScriptLine& b) {
  if (a.keys.size() != b.keys.size()) return false;
  for (std::size_t i = 0; i < a.keys.size(); ++i) {
    if (a.keys[i].character != b.keys[i].character || a.keys[i].scan != b.keys[i].scan ||
        a.keys[i].keypad_digit != b.keys[i].keypad_digit)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto script = headless::parse_script(text, error, "fuzz");
  if (!script) {
    if (error.rfind("fuzz:", 0) != 0) __builtin_trap();
    return 0;
  }
  int previous = 0;
  for (const auto& line : script->lines) {
    if (line.number <= previous) __builtin_trap();
    previous = line.number;
    if (line.command == headless::Command::shot &&
        (line.name.empty() || line.name[0] == '.' || line.name.find('/') != std::string::npos))
      __builtin_trap();
    std::string again_error;
    auto again = headless::parse_script(line.text, again_error);
    if (!again || again->lines.size() != 1) __builtin_trap();
    const auto& alone = again->lines[0];
    if (alone.command != line.command || !same_keys(alone, line) || alone.on != line.on ||
        alone.drive != line.drive || alone.milliseconds != line.milliseconds ||
        alone.name != line.name)
      __builtin_trap();
  }
  return 0;
}
