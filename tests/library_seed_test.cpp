// The per-user home: where it is, and how it is made from the installed lesson library and kept
// up to date with it without touching what belongs to the person.
#include "app/library_seed.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

#include "app/user_home.h"
#include "pc/dos.h"
#include "pc/dos_host.h"
#include "pc/machine.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LibrarySeed : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fm-seed-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    library = root / "share/fore-mentor/library";
    home = root / "person/.local/share/fore-mentor";
    write(library / "standard.fnt", "font 1");
    write(library / "LESSON/LESSON1.FMR", "lesson 1");
    write(library / "LESSON/LESSON2.FMR", "lesson 2");
    write(library / "LESSON/LESSON3.FMR", "lesson 3");
    write(library / "LESSON/anima.dat", "animations");
    write(library / "ILLUS/ILLUS1.FMR", "illustration 1");
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }

  app::SeedResult seed() {
    app::SeedResult result;
    std::string error;
    EXPECT_TRUE(app::seed_home(library, home, result, error)) << error;
    return result;
  }

  fs::path root, library, home;
};

TEST_F(LibrarySeed, FirstStartMakesTheHomeFromTheLibrary) {
  const auto result = seed();
  EXPECT_EQ(result.added, 6);
  EXPECT_TRUE(result.kept.empty());
  EXPECT_EQ(read(home / "standard.fnt"), "font 1");
  EXPECT_EQ(read(home / "LESSON/LESSON2.FMR"), "lesson 2");
  EXPECT_EQ(read(home / "ILLUS/ILLUS1.FMR"), "illustration 1");
  // The record is in sha256sum's form.
  std::istringstream record(read(home / app::library_record_name));
  std::string line;
  std::getline(record, line);
  EXPECT_EQ(line.size(), 64u + 2 + std::string("ILLUS/ILLUS1.FMR").size()) << line;
  EXPECT_EQ(line.substr(64), "  ILLUS/ILLUS1.FMR");
  // Nothing is left beside the files, and a second start has nothing to do: it does not even
  // write the record again (a home on a read-only disk still starts).
  EXPECT_EQ(std::distance(fs::directory_iterator(home / "LESSON"), fs::directory_iterator()), 4);
  struct stat before {};
  ASSERT_EQ(::stat((home / app::library_record_name).c_str(), &before), 0);
  const auto again = seed();
  EXPECT_EQ(again.added + again.updated + again.removed, 0);
  struct stat after {};
  ASSERT_EQ(::stat((home / app::library_record_name).c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(LibrarySeed, TheRecordIsNoFileOfTheProgram) {
  seed();
  EXPECT_FALSE(pc::dos_valid_name(app::library_record_name));
  pc::MachineConfig config;
  config.fixed_disk = home;
  config.virtual_clock = true;
  pc::Machine machine(config);
  pc::MachineScope scope(machine);
  ASSERT_TRUE(pc::dos_set_drive(2));
  pc::FindData found;
  std::vector<std::string> names;
  for (bool more = pc::dos_find_first("C:\\*.*", found); more; more = pc::dos_find_next(found)) {
    names.push_back(found.name);
  }
  EXPECT_EQ(names, std::vector<std::string>{"STANDARD.FNT"});
}

TEST_F(LibrarySeed, ANewerLibraryLeavesThePersonsFilesAlone) {
  seed();
  // The person's settings, a screenshot and a print, a lesson of their own, an edited lesson.
  write(home / "printer.dat", "17\n0\n");
  write(home / "screenshots/shot-001.png", "shot");
  write(home / "prints/print-001.pdf", "print");
  write(home / "LESSON/LESSON26.FMR", "my lesson 26");
  write(home / "LESSON/LESSON1.FMR", "lesson 1, my notes");
  // A newer library: lessons 1 and 2 changed, lesson 3 gone, a lesson 26 of its own, and files
  // of the person's names that it must never bring.
  write(library / "LESSON/LESSON1.FMR", "lesson 1, newer");
  write(library / "LESSON/LESSON2.FMR", "lesson 2, newer");
  fs::remove(library / "LESSON/LESSON3.FMR");
  write(library / "LESSON/LESSON26.FMR", "lesson 26 of the library");
  write(library / "printer.dat", "0\n0\n");
  write(library / "prints/print-001.pdf", "the library's print");

  const auto result = seed();
  EXPECT_EQ(result.updated, 1);
  EXPECT_EQ(result.removed, 1);
  EXPECT_EQ(result.kept, (std::vector<std::string>{"LESSON/LESSON1.FMR", "LESSON/LESSON26.FMR"}));
  EXPECT_EQ(read(home / "LESSON/LESSON2.FMR"), "lesson 2, newer");
  EXPECT_FALSE(fs::exists(home / "LESSON/LESSON3.FMR"));
  EXPECT_EQ(read(home / "LESSON/LESSON1.FMR"), "lesson 1, my notes");
  EXPECT_EQ(read(home / "LESSON/LESSON26.FMR"), "my lesson 26");
  EXPECT_EQ(read(home / "printer.dat"), "17\n0\n");
  EXPECT_EQ(read(home / "screenshots/shot-001.png"), "shot");
  EXPECT_EQ(read(home / "prints/print-001.pdf"), "print");

  // Said once; deleting the edited lesson brings the library's.
  EXPECT_TRUE(seed().kept.empty());
  fs::remove(home / "LESSON/LESSON1.FMR");
  EXPECT_EQ(seed().added, 1);
  EXPECT_EQ(read(home / "LESSON/LESSON1.FMR"), "lesson 1, newer");
}

TEST_F(LibrarySeed, TheRecordListsTheLibrarysFilesOnly) {
  EXPECT_TRUE(app::library_files_recorded(home).empty());  // no home yet
  seed();
  write(home / "LESSON/MYDRILL.FMR", "a lesson the person added");
  seed();
  EXPECT_EQ(
      app::library_files_recorded(home),
      (std::vector<std::string>{"ILLUS/ILLUS1.FMR", "LESSON/LESSON1.FMR", "LESSON/LESSON2.FMR",
                                "LESSON/LESSON3.FMR", "LESSON/anima.dat", "standard.fnt"}));
  // What the person added stays when the library changes.
  write(library / "LESSON/LESSON1.FMR", "lesson 1, newer");
  seed();
  EXPECT_EQ(read(home / "LESSON/MYDRILL.FMR"), "a lesson the person added");
}

TEST_F(LibrarySeed, ALessonGoneFromTheLibraryStaysWhenThePersonChangedIt) {
  seed();
  write(home / "LESSON/LESSON3.FMR", "lesson 3, my notes");
  fs::remove(library / "LESSON/LESSON3.FMR");
  EXPECT_EQ(seed().removed, 0);
  EXPECT_EQ(read(home / "LESSON/LESSON3.FMR"), "lesson 3, my notes");
}

TEST_F(LibrarySeed, AHomeWithoutRecordKeepsEveryFileThatDiffers) {
  write(home / "LESSON/LESSON1.FMR", "lesson 1, from an older start by hand");
  write(home / "LESSON/LESSON2.FMR", "lesson 2");
  const auto result = seed();
  EXPECT_EQ(result.kept, std::vector<std::string>{"LESSON/LESSON1.FMR"});
  EXPECT_EQ(read(home / "LESSON/LESSON1.FMR"), "lesson 1, from an older start by hand");
  // Lesson 2 is the library's: a newer one replaces it.
  write(library / "LESSON/LESSON2.FMR", "lesson 2, newer");
  EXPECT_EQ(seed().updated, 1);
  EXPECT_EQ(read(home / "LESSON/LESSON2.FMR"), "lesson 2, newer");
}

TEST_F(LibrarySeed, NoLinkIsFollowedInEitherFolder) {
  const fs::path outside = root / "outside";
  write(outside / "SECRET.FMR", "not the library's");
  fs::create_symlink(outside / "SECRET.FMR", library / "LESSON/LINKED.FMR");
  fs::create_symlink(outside, library / "EXTRA");
  write(library / "not a dos name.txt", "invisible to the program");
  seed();
  EXPECT_FALSE(fs::exists(fs::symlink_status(home / "LESSON/LINKED.FMR")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(home / "EXTRA")));
  EXPECT_FALSE(fs::exists(home / "not a dos name.txt"));

  // The person's ILLUS is a link to a folder of theirs: nothing is written through it.
  const fs::path theirs = root / "their-illustrations";
  fs::create_directories(theirs);
  fs::remove_all(home / "ILLUS");
  fs::create_directory_symlink(theirs, home / "ILLUS");
  write(library / "ILLUS/ILLUS1.FMR", "illustration 1, newer");
  write(library / "ILLUS/ILLUS2.FMR", "illustration 2");
  const auto result = seed();
  EXPECT_EQ(result.kept, (std::vector<std::string>{"ILLUS/ILLUS1.FMR", "ILLUS/ILLUS2.FMR"}));
  EXPECT_TRUE(fs::is_empty(theirs));
  // A bundled file whose place holds a link stays a link.
  fs::remove(home / "LESSON/LESSON2.FMR");
  fs::create_symlink(outside / "SECRET.FMR", home / "LESSON/LESSON2.FMR");
  write(library / "LESSON/LESSON2.FMR", "lesson 2, newer");
  seed();
  EXPECT_TRUE(fs::is_symlink(home / "LESSON/LESSON2.FMR"));
  EXPECT_EQ(read(outside / "SECRET.FMR"), "not the library's");
}

TEST_F(LibrarySeed, AFailedWriteLeavesEveryFileWholeAndSaysWhich) {
  seed();
  write(library / "LESSON/LESSON2.FMR", std::string(4096, 'x'));
  // Files may grow to 1 KiB only (root may write anywhere, so no permission can make it fail).
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  app::SeedResult result;
  std::string error;
  const bool ok = app::seed_home(library, home, result, error);
  ::setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find((home / "LESSON/LESSON2.FMR").string()), std::string::npos) << error;
  EXPECT_EQ(read(home / "LESSON/LESSON2.FMR"), "lesson 2");
  for (const auto& entry : fs::directory_iterator(home / "LESSON")) {
    EXPECT_TRUE(pc::dos_valid_name(entry.path().filename().string())) << entry.path();
  }
  // The next start finishes the job.
  EXPECT_EQ(seed().updated, 1);
  EXPECT_EQ(read(home / "LESSON/LESSON2.FMR"), std::string(4096, 'x'));
}

// Every entry below `dir`, hidden ones included, with what each file holds.
std::map<std::string, std::string> tree(const fs::path& dir) {
  std::map<std::string, std::string> seen;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    seen[e.path().lexically_relative(dir).string()] = e.is_regular_file() ? read(e.path()) : "";
  }
  return seen;
}

// A folder of the home swapped for a link to a folder outside after the seeding looked at it and
// before it writes there: nothing outside is created, written or renamed; the file it was at
// goes into the folder it looked at.
TEST_F(LibrarySeed, AFolderSwappedForALinkMidSeedingIsNeverWrittenThrough) {
  seed();
  const fs::path outside = root / "outside";
  for (const char* name : {"LESSON1.FMR", "LESSON2.FMR", "LESSON3.FMR"}) {
    write(outside / "LESSON" / name, "canary");
    write(library / "LESSON" / name, std::string(name) + ", newer");
  }
  const auto before = tree(outside);
  bool swapped = false;
  pc::set_between_check_and_open([&] {
    if (swapped) return;
    fs::rename(home / "LESSON", home / "AWAY");
    fs::create_directory_symlink(outside / "LESSON", home / "LESSON");
    swapped = true;
  });
  app::SeedResult result;
  std::string error;
  app::seed_home(library, home, result, error);
  pc::set_between_check_and_open(nullptr);
  EXPECT_TRUE(swapped);
  EXPECT_EQ(tree(outside), before);
  EXPECT_EQ(read(home / "AWAY/LESSON1.FMR"), "LESSON1.FMR, newer");
}

// What a seeding killed while it wrote left behind goes at the next start; a hidden file of the
// person's that only looks alike stays.
TEST_F(LibrarySeed, TheNextStartRemovesWhatAKilledSeedingLeft) {
  seed();
  const std::vector<fs::path> leftovers = {home / "LESSON/.LESSON2.FMR.new-4242",
                                           home / ".installed-library.sha256.new-17",
                                           home / ".standard.fnt.new-99"};
  const std::vector<fs::path> theirs = {home / "LESSON/.NOTES.TXT.new-1",
                                        home / "LESSON/.LESSON2.FMR.new-draft"};
  for (const auto& file : leftovers) write(file, "cut sh");
  for (const auto& file : theirs) write(file, "mine");
  seed();
  for (const auto& file : leftovers) EXPECT_FALSE(fs::exists(file)) << file;
  for (const auto& file : theirs) EXPECT_EQ(read(file), "mine") << file;
}

// Each seeded file is on the disk before its name is: a failing fsync fails the seeding and
// leaves the file as it was. Run in a child under strace, which makes every fsync fail.
TEST_F(LibrarySeed, EachFileIsSyncedBeforeItsRename) {
  if (const char* dir = std::getenv("FM_SEED_UNSYNCED")) {
    app::SeedResult result;
    std::string error;
    const bool ok =
        app::seed_home(fs::path(dir) / "share/fore-mentor/library",
                       fs::path(dir) / "person/.local/share/fore-mentor", result, error);
    std::cout << "seeded: " << (ok ? "yes" : "no: " + error) << "\n";
    return;
  }
  seed();
  write(library / "LESSON/LESSON2.FMR", "lesson 2, newer");
  const fs::path log = root / "child.log";
  const std::string command =
      // LeakSanitizer cannot work under ptrace.
      "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 FM_SEED_UNSYNCED=" +
      root.string() + " strace -f -qq -o /dev/null -e trace=fsync " +
      "-e inject=fsync:error=EIO /proc/" + std::to_string(::getpid()) + "/exe " +
      "--gtest_filter=LibrarySeed.EachFileIsSyncedBeforeItsRename > " + log.string() + " 2>&1";
  if (std::system("strace -qq -o /dev/null true 2> /dev/null") != 0) {
    GTEST_SKIP() << "strace cannot trace here";
  }
  ASSERT_EQ(std::system(command.c_str()), 0) << read(log);
  EXPECT_NE(read(log).find("seeded: no: cannot write " + (home / "LESSON/LESSON2.FMR").string() +
                           ": Input/output error"),
            std::string::npos)
      << read(log);
  EXPECT_EQ(read(home / "LESSON/LESSON2.FMR"), "lesson 2");
}

TEST_F(LibrarySeed, AnEmptyOrMissingLibraryIsAnError) {
  app::SeedResult result;
  std::string error;
  EXPECT_FALSE(app::seed_home(root / "nowhere", home, result, error));
  EXPECT_NE(error.find("nowhere"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(home));
}

TEST(PerUserHome, FollowsTheXdgBaseDirectories) {
  struct Case {
    const char* xdg_data_home;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/data", "/home/pat", "/data/fore-mentor"},
      {nullptr, "/home/pat", "/home/pat/.local/share/fore-mentor"},
      {"", "/home/pat", "/home/pat/.local/share/fore-mentor"},
      {"relative/data", "/home/pat", "/home/pat/.local/share/fore-mentor"},
      {nullptr, nullptr, ""},
      {nullptr, "relative", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::per_user_home(c.xdg_data_home, c.home), fs::path(c.expected))
        << (c.xdg_data_home ? c.xdg_data_home : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

TEST(SettleHome, DataOrDiskettesNeedNoHome) {
  std::string error;
  std::ostringstream notices;
  app::Options with_data;
  with_data.data = "/somewhere";
  EXPECT_TRUE(app::settle_home(with_data, "/no/library", notices, error));
  EXPECT_EQ(with_data.data, fs::path("/somewhere"));
  app::Options with_diskettes;
  with_diskettes.floppy_a = {"/disk"};
  EXPECT_TRUE(app::settle_home(with_diskettes, "/no/library", notices, error));
  EXPECT_TRUE(with_diskettes.data.empty());
  app::Options neither;
  EXPECT_FALSE(app::settle_home(neither, "/no/library", notices, error));
  EXPECT_NE(error.find("--data"), std::string::npos) << error;
}

}  // namespace
