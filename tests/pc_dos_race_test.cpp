// A file of a drive swapped for a link to outside after its name was checked and before it is
// opened for writing (at the DOS layer's hook between the two): the write reaches nothing
// outside, whatever the open's kind, and the open says it failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "pc/dos.h"
#include "pc/dos_host.h"
#include "pc/machine.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(PcDosRace, WritesNeverFollowALinkSwappedInAfterTheNameWasChecked) {
  struct Case {
    const char* what;
    const char* name;  // in the drive's root
    bool there;        // whether a file of that name is there before
    const char* link;  // what is put in its place after the check
    pc::OpenMode mode;
  };
  const Case cases[] = {
      {"write over a file", "SWAP.DAT", true, "../CANARY.TXT", pc::OpenMode::write},
      {"read and write a file", "SWAP.DAT", true, "../CANARY.TXT", pc::OpenMode::read_write},
      {"create a file afresh", "SWAP.DAT", true, "../CANARY.TXT", pc::OpenMode::create_new},
      {"write a new file", "NEW.DAT", false, "../MADE.TXT", pc::OpenMode::write},
      {"create a new file afresh", "NEW.DAT", false, "../MADE.TXT", pc::OpenMode::create_new},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir dir;
    const fs::path home = dir.path() / "home";
    fs::create_directories(home);
    std::ofstream(dir.path() / "CANARY.TXT") << "canary";
    if (c.there) std::ofstream(home / c.name) << "inside";
    const std::set<std::string> outside = names_in(dir.path());
    pc::MachineConfig config;
    config.fixed_disk = home;
    pc::Machine m(config);
    pc::MachineScope scope(m);

    bool swapped = false;
    pc::set_between_check_and_open([&] {
      if (swapped) return;
      fs::remove(home / c.name);
      fs::create_symlink(c.link, home / c.name);
      swapped = true;
    });
    auto file = pc::dos_open(c.name, c.mode);
    if (file) file->write("written", 7);
    file.reset();
    pc::set_between_check_and_open(nullptr);
    EXPECT_TRUE(swapped);
    EXPECT_EQ(test_support::file_text(dir.path() / "CANARY.TXT"), "canary");
    EXPECT_EQ(names_in(dir.path()), outside);
  }
}

}  // namespace
