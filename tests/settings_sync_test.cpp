// The settings file is replaced only by a temporary that is on the disk: the temporary's data are
// synced before it is renamed over the file, and when that sync fails the old file stays. This
// test program stands between the DOS layer and the C library's fsync and rename calls (its own
// definitions take their place), noting each and failing the syncs it is told to fail.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/app_state.h"
#include "pc/machine.h"
#include "shell/settings.h"
#include "support/test_support.h"

namespace {

std::vector<std::string> calls;  // "sync NAME", "rename NAME NAME", in order
bool fail_syncs = false;

std::string name_of_fd(int fd) {
  std::error_code ec;
  auto target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
  return ec ? "?" : target.filename().string();
}

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int noted_sync(int fd, const char* which) {
  calls.push_back("sync " + name_of_fd(fd));
  if (fail_syncs) {
    errno = EIO;
    return -1;
  }
  return real<int (*)(int)>(which)(fd);
}

}  // namespace

extern "C" {
int fsync(int fd) { return noted_sync(fd, "fsync"); }
int fdatasync(int fd) { return noted_sync(fd, "fdatasync"); }
int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  calls.push_back(std::string("rename ") + from + " " + to);
  return real<int (*)(int, const char*, int, const char*)>("renameat")(from_dir, from, to_dir, to);
}
int rename(const char* from, const char* to) {
  calls.push_back("rename " + std::filesystem::path(from).filename().string() + " " +
                  std::filesystem::path(to).filename().string());
  return real<int (*)(const char*, const char*)>("rename")(from, to);
}
}

namespace {

struct SettingsRun {
  test_support::TempDir home;
  pc::Machine machine{config(home.path())};
  pc::MachineScope scope{machine};
  app_state state;

  static pc::MachineConfig config(const std::filesystem::path& home) {
    pc::MachineConfig c;
    c.fixed_disk = home;
    c.virtual_clock = true;
    return c;
  }
  SettingsRun() {
    state.drive_config = 2;  // a fixed disk: no disk prompts
    state.home_directory = "\\";
    std::ofstream(home.path() / "printer.dat") << "1\n0\n";
    calls.clear();
    fail_syncs = false;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(home.path()))
      out.push_back(e.path().filename().string());
    return out;
  }
};

TEST(SettingsSync, TheTemporaryIsSyncedBeforeItIsRenamed) {
  SettingsRun run;
  run.state.printer_choice = 5;
  save_settings(run.state);
  EXPECT_EQ(test_support::file_text(run.home.path() / "printer.dat"), "5\n0\n");
  std::size_t synced = calls.size(), renamed = calls.size();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i] == "sync PRINTER.$$$" && synced == calls.size()) synced = i;
    if (calls[i].rfind("rename PRINTER.$$$ ", 0) == 0 && renamed == calls.size()) renamed = i;
  }
  ASSERT_LT(renamed, calls.size()) << "the temporary was never renamed";
  EXPECT_LT(synced, renamed) << "the temporary was renamed before it was synced";
}

TEST(SettingsSync, AFailedSyncKeepsTheOldFileAndLeavesNoTemporary) {
  SettingsRun run;
  run.state.printer_choice = 5;
  fail_syncs = true;
  save_settings(run.state);
  fail_syncs = false;
  EXPECT_EQ(test_support::file_text(run.home.path() / "printer.dat"), "1\n0\n");
  EXPECT_EQ(run.names(), std::vector<std::string>{"printer.dat"});
}

}  // namespace
