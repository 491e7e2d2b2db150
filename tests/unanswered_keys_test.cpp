// Keys a screen does not answer leave it as it is: F3 opens the video menu only from the main
// menu (and the list of lessons, which draws itself again after it), F10 the printer menu not
// from the printer menu itself. Each screen is reached by the headless runner, shot, the key
// typed, and shot again: the two shots must be the same.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path program = fs::path(FM_BINARY_DIR) / "src" / "app" / "fore-mentor";
const fs::path built_home = fs::path(FM_BINARY_DIR) / "home";

using test_support::file_text;

// Runs the program to its end; its exit status, or -1 when a signal ended it.
int run(const std::vector<std::string>& args, const fs::path& log) {
  const test_support::ChildEnd end = test_support::in_child([&] {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (!std::freopen(log.c_str(), "w", stderr) || !std::freopen("/dev/null", "w", stdout))
      return 126;
    ::execv(argv[0], argv.data());
    return 127;
  });
  return end.exited ? end.status : -1;
}

struct Case {
  const char* screen;
  const char* path;  // script lines to the screen, parted by ';'
  const char* key;
};

TEST(UnansweredKeys, LeaveTheScreenAsItWas) {
  if (!fs::exists(program)) GTEST_SKIP() << "fore-mentor is not built";
  const Case cases[] = {
      {"the full-shot problem menu", "DOWN;DOWN;DOWN;RETURN", "F3"},
      {"the short-game problem menu", "DOWN;DOWN;DOWN;DOWN;RETURN", "F3"},
      {"the impact factors' menu", "DOWN;DOWN;RETURN", "F3"},
      {"the lesson number's field", "DOWN;DOWN;DOWN;DOWN;DOWN;RETURN", "F3"},
      {"the search text's field", "DOWN;DOWN;DOWN;DOWN;DOWN;DOWN;RETURN;TEXT \"slic\"", "F3"},
      {"the exit prompt", "ESC", "F3"},
      {"the video menu", "F3", "F3"},
      {"the printer menu", "F10", "F3"},
      {"the printer menu", "F10", "F10"},
  };
  test_support::TempDir dir;
  const fs::path home = dir.path() / "home";
  fs::copy(built_home, home, fs::copy_options::recursive);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + ", " + c.key);
    const fs::path out = dir.path() / "shots";
    fs::remove_all(out);
    std::string script = c.path;
    for (char& ch : script)
      if (ch == ';') ch = '\n';
    script += std::string("\nSHOT before\n") + c.key + "\nSHOT after\n";
    std::ofstream(dir.path() / "script.txt") << script;
    const int status =
        run({program.string(), "--ui", "headless", "--data", home.string(), "--script",
             (dir.path() / "script.txt").string(), "--out", out.string()},
            dir.path() / "log.txt");
    ASSERT_EQ(status, 3) << file_text(dir.path() / "log.txt");
    for (const char* kind : {".txt", ".attr", ".pbm"}) {
      const fs::path before = out / (std::string("before") + kind);
      if (!fs::exists(before)) continue;
      EXPECT_TRUE(file_text(out / (std::string("after") + kind)) == file_text(before))
          << "the screen changed (" << kind << ")";
    }
    ASSERT_TRUE(fs::exists(out / "before.png"));
    EXPECT_TRUE(file_text(out / "after.png") == file_text(out / "before.png"))
        << "the screen changed (.png)";
  }
}

}  // namespace
