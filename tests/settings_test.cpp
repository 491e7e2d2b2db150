#include "shell/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/app_state.h"
#include "display_state/display_state.h"
#include "pc/machine.h"
#include "shell/display_setup.h"
#include "shell/settings_file.h"
#include "support/test_support.h"

namespace {

struct ScanCase {
  const char* text;
  bool first_ok;
  int16_t first;
  bool second_ok;
  int16_t second;
};

TEST(SettingsScan, ReadsValuesAsPercentIDoes) {
  const ScanCase cases[] = {
      {"0\n0\n", true, 0, true, 0},         {"3\n6\n", true, 3, true, 6},
      {"3\r\n9\r\n", true, 3, true, 9},      // carriage returns are white space
      {"  0x11\n010\n", true, 17, true, 8},  // hexadecimal and octal
      {"-1\n+4", true, -1, true, 4},        {"70000\n0", true, 4464, true, 0},  // kept in 16 bits
      {"abc\n5\n", false, 0, false, 0},  // the second read starts where the first failed
      {"7\nxyz\n", true, 7, false, 0},      {"", false, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::size_t pos = 0;
    int16_t value = 0;
    ASSERT_EQ(settings_scan_value(c.text, pos, value), c.first_ok);
    if (c.first_ok) {
      EXPECT_EQ(value, c.first);
    }
    value = 0;
    ASSERT_EQ(settings_scan_value(c.text, pos, value), c.second_ok);
    if (c.second_ok) {
      EXPECT_EQ(value, c.second);
    }
  }
}

std::string read_host_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_host_file(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

class SettingsFile : public ::testing::Test {
 protected:
  SettingsFile() : machine_(config()), scope_(machine_) {}
  pc::MachineConfig config() {
    pc::MachineConfig c;
    c.fixed_disk = home_.path();
    c.virtual_clock = true;
    return c;
  }
  std::filesystem::path settings_path() {
    for (auto& e : std::filesystem::directory_iterator(home_.path()))
      if (e.path().filename().string() == "printer.dat" ||
          e.path().filename().string() == "PRINTER.DAT")
        return e.path();
    return {};
  }
  test_support::TempDir home_;
  pc::Machine machine_;
  pc::MachineScope scope_;
  app_state state_;
};

TEST_F(SettingsFile, FirstStartCreatesTwoZeroLines) {
  state_.printer_choice = 5;
  EXPECT_EQ(load_settings(state_), 0);
  EXPECT_EQ(state_.printer_choice, 0);
  EXPECT_EQ(state_.video_choice, 0);
  ASSERT_FALSE(settings_path().empty());
  EXPECT_EQ(read_host_file(settings_path()), "0\n0\n");
  // Nothing but the settings file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(SettingsFile, ExistingFileIsRead) {
  write_host_file(home_.path() / "printer.dat", "16\r\n6\r\n");
  EXPECT_EQ(load_settings(state_), 1);
  EXPECT_EQ(state_.printer_choice, 16);
  EXPECT_EQ(state_.video_choice, 6);
}

// Only the start of the file is looked at: a settings file of gigabytes is not read into
// memory, and its two numbers are still found.
TEST_F(SettingsFile, AHugeFileIsReadOnlyAtItsStart) {
  write_host_file(home_.path() / "printer.dat", "16\r\n6\r\n");
  std::filesystem::resize_file(home_.path() / "printer.dat", uint64_t{3} << 30);
  const std::size_t limit = test_support::address_limits_work()
                                ? test_support::address_space_in_use() + (std::size_t{256} << 20)
                                : 0;
  const auto end = test_support::in_child(
      [this] {
        return load_settings(state_) == 1 && state_.printer_choice == 16 && state_.video_choice == 6
                   ? 0
                   : 1;
      },
      limit);
  ASSERT_TRUE(end.exited) << "ended by signal " << end.status;
  EXPECT_EQ(end.status, 0);
}

TEST_F(SettingsFile, SaveRewritesOnlyAnExistingFile) {
  state_.drive_config = 2;  // a fixed disk: no disk prompts
  state_.home_directory = "\\";
  state_.printer_choice = 8;
  state_.video_choice = 6;
  save_settings(state_);
  EXPECT_TRUE(settings_path().empty()) << "no file was there: nothing is written";

  write_host_file(home_.path() / "printer.dat", "0\n0\n");
  save_settings(state_);
  EXPECT_EQ(read_host_file(settings_path()), "8\n6\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// The temporary file of the settings: whatever stands under its name (a link to a file outside
// the home, a link that dangles outside or inside the home, a leftover of an interrupted write)
// is replaced, never written through, at the first start and at exit; and it is removed at a
// later start, which writes nothing.
TEST(SettingsTemporary, NeverWrittenThroughALinkAndRemovedAtStart) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const fs::path& home, const fs::path& outside)> plant;
  };
  const Case cases[] = {
      {"a link to a file outside the home",
       [](const fs::path& home, const fs::path& outside) {
         fs::create_symlink(outside / "CANARY.TXT", home / "PRINTER.$$$");
       }},
      {"a dangling link outside",
       [](const fs::path& home, const fs::path& outside) {
         fs::create_symlink(outside / "NEW.TXT", home / "PRINTER.$$$");
       }},
      {"a dangling link inside the home",
       [](const fs::path& home, const fs::path&) {
         fs::create_symlink("MISSING.TXT", home / "PRINTER.$$$");
       }},
      {"a leftover of an interrupted write",
       [](const fs::path& home, const fs::path&) {
         write_host_file(home / "PRINTER.$$$", "9\n9\n");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir home, outside;
    write_host_file(outside.path() / "CANARY.TXT", "canary");
    auto left_outside = [&] {
      std::vector<std::string> names;
      for (auto& e : fs::directory_iterator(outside.path())) {
        names.push_back(e.path().filename().string() + "=" + read_host_file(e.path()));
      }
      return names;
    };
    auto home_names = [&] {
      std::vector<std::string> names;
      for (auto& e : fs::directory_iterator(home.path())) names.push_back(e.path().filename());
      std::sort(names.begin(), names.end());
      return names;
    };
    pc::MachineConfig config;
    config.fixed_disk = home.path();
    pc::Machine machine(config);
    pc::MachineScope scope(machine);
    app_state state;
    state.drive_config = 2;
    state.home_directory = "\\";

    c.plant(home.path(), outside.path());
    EXPECT_EQ(load_settings(state), 0);  // the first start writes the file
    EXPECT_EQ(home_names(), std::vector<std::string>{"printer.dat"});
    EXPECT_EQ(read_host_file(home.path() / "printer.dat"), "0\n0\n");

    c.plant(home.path(), outside.path());  // again, while the program runs
    state.printer_choice = 3;
    save_settings(state);
    EXPECT_EQ(home_names(), std::vector<std::string>{"printer.dat"});
    EXPECT_EQ(read_host_file(home.path() / "printer.dat"), "3\n0\n");

    c.plant(home.path(), outside.path());  // left by this run, found by the next
    EXPECT_EQ(load_settings(state), 1);
    EXPECT_EQ(home_names(), std::vector<std::string>{"printer.dat"});
    EXPECT_EQ(state.printer_choice, 3);
    EXPECT_EQ(left_outside(), std::vector<std::string>{"CANARY.TXT=canary"});
  }
}

struct VideoCase {
  int detected;
  int16_t choice;
  int16_t adapter;
  int16_t text_mode;
  uint16_t attr_dim;
};

TEST(DisplaySetup, VideoChoiceSelectsAdapterModeAndAttributes) {
  const VideoCase cases[] = {
      {9, 0, 9, 3, 0xF7},   // detected VGA, colour set
      {7, 0, 7, 7, 0xF8},   // detected Hercules: text mode 7, monochrome set
      {9, 6, 3, 2, 0xF8},   // "EGA Monochrome"
      {9, 9, 7, 7, 0xF8},   // Hercules forced on a colour adapter
      {1, 12, 1, 3, 0xF7},  // above the table: the detected adapter stays
      {9, -3, 9, 3, 0xF7},  // negative: automatic detection
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    test_support::TempDir home;
    pc::MachineConfig config;
    config.fixed_disk = home.path();
    config.adapter = c.detected;
    config.virtual_clock = true;
    pc::Machine machine(config);
    pc::MachineScope scope(machine);
    display_state_reset();
    app_state state;
    state.video_choice = c.choice;
    display_setup(state);
    EXPECT_EQ(display_state().display_adapter, c.adapter);
    EXPECT_EQ(display_state().text_mode, c.text_mode);
    EXPECT_EQ(state.attr_dim, c.attr_dim);
    EXPECT_EQ(state.in_graphics, 1);
  }
  display_state_reset();
}

}  // namespace
