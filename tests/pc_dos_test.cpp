#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/dos_paths.h"
#include "pc/machine.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

void write_host(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string read_host(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string read_dos(const std::string& name) {
  auto f = pc::dos_open(name, pc::OpenMode::read);
  if (!f) return "<none>";
  std::string s(static_cast<std::size_t>(f->length()), '\0');
  s.resize(f->read(s.data(), s.size()));
  return s;
}

std::set<std::string> host_names(const fs::path& folder) {
  std::set<std::string> names;
  for (auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

TEST(PcDosNames, Validity) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"A", true},        {"LESSON12.FMR", true}, {"lesson1.fmr", true}, {"ANIMA.DAT", true},
      {"!#$%&'()", true}, {"-@^_`{}~.A1", true},  {"ABCDEFGHI", false},  {"A.ABCD", false},
      {"A.B.C", false},   {".FMR", false},        {"NAME.", false},      {"", false},
      {"A B", false},     {"A*B", false},         {"A?", false},         {"A+B", false},
      {"A:B", false},     {"A\\B", false},        {"..", false},         {"caf\xc3\xa9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::dos_valid_name(c.name), c.valid) << c.name;
}

TEST(PcDosNames, WildcardMatching) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "LESSON1.FMR", true},
      {"*.*", "README", true},
      {"*", "LESSON1.FMR", true},
      {"LESSON*.FMR", "LESSON1.FMR", true},
      {"LESSON*.FMR", "lesson12.fmr", true},
      {"LESSON*.FMR", "LESSON.FMR", true},
      {"LESSON*.FMR", "ILLUS1.FMR", false},
      {"LESSON*.FMR", "LESSON1.DAT", false},
      {"ILLUS*.FMR", "ILLUS3.FMR", true},
      {"A?.TXT", "A.TXT", true},
      {"A?.TXT", "AB.TXT", true},
      {"A?.TXT", "ABC.TXT", false},
      {"?B.TXT", "B.TXT", false},
      {"*.F?R", "X.FMR", true},
      {"*.F?", "X.F", true},
      {"*.", "README", true},
      {"*.", "README.TXT", false},
      {"README", "README.TXT", false},
      {"L*X.FMR", "LESSON.FMR", true},  // the rest of the part after '*' is not looked at
      {"TITLE.FMR", "title.fmr", true},
      {"TITLE.FMR", "TITLE.FM", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pc::dos_name_matches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

class PcDos : public ::testing::Test {
 protected:
  test_support::TempDir tmp;
  fs::path c_drive = tmp.path() / "hd";
  fs::path disk1 = tmp.path() / "disk1";
  fs::path disk2 = tmp.path() / "disk2";

  void SetUp() override {
    write_host(c_drive / "LESSON" / "Lesson1.fmr", "one");
    write_host(c_drive / "LESSON" / "LESSON2.FMR", "two");
    write_host(c_drive / "LESSON" / "lesson10.fmr", "ten");
    write_host(c_drive / "LESSON" / "README.TXT", "readme");
    write_host(c_drive / "LESSON" / "toolongname.fmr", "hidden");
    write_host(c_drive / "LESSON" / "two.dots.fmr", "hidden");
    fs::create_directories(c_drive / "LESSON" / "LESSON3.FMR");  // a directory, not a file
    fs::create_directories(c_drive / "LESSON" / "sub");
    write_host(c_drive / "title.fmr", "title");
    write_host(tmp.path() / "outside.txt", "secret");
    write_host(disk1 / "LESSON" / "A.FMR", "a");
    write_host(disk2 / "ILLUS" / "B.FMR", "b");
  }

  pc::MachineConfig fixed_disk_only() {
    pc::MachineConfig c;
    c.fixed_disk = c_drive;
    return c;
  }
};

TEST_F(PcDos, CaseInsensitiveLookupAndInvisibleNames) {
  pc::Machine m(fixed_disk_only());
  pc::MachineScope scope(m);
  EXPECT_EQ(pc::dos_get_drive(), 2);
  EXPECT_EQ(read_dos("TITLE.FMR"), "title");
  EXPECT_EQ(read_dos("c:\\lesson\\LESSON1.FMR"), "one");
  EXPECT_EQ(read_dos("/Lesson/lesson2.fmr"), "two");
  EXPECT_TRUE(pc::dos_file_exists("lesson\\readme.txt"));
  EXPECT_FALSE(pc::dos_file_exists("LESSON\\LESSON3.FMR"));  // a directory
  EXPECT_FALSE(pc::dos_file_exists("LESSON\\toolongname.fmr"));
  EXPECT_FALSE(pc::dos_file_exists("LESSON\\two.dots.fmr"));
  EXPECT_EQ(pc::dos_open("LESSON\\toolongname.fmr", pc::OpenMode::read), nullptr);
}

TEST_F(PcDos, NamesNeverLeaveTheDrive) {
  pc::Machine m(fixed_disk_only());
  pc::MachineScope scope(m);
  std::string host_absolute = (c_drive / "title.fmr").string();
  for (const std::string& name :
       {std::string("..\\outside.txt"), std::string("C:\\..\\outside.txt"),
        std::string("LESSON\\..\\..\\outside.txt"), host_absolute,
        std::string("LESSON\\\\README.TXT"), std::string("LESSON\\"), std::string("D:\\TITLE.FMR"),
        std::string("")}) {
    EXPECT_FALSE(pc::dos_file_exists(name)) << name;
    EXPECT_EQ(pc::dos_open(name, pc::OpenMode::read), nullptr) << name;
  }
  EXPECT_EQ(pc::dos_open("..\\evil.txt", pc::OpenMode::write), nullptr);
  EXPECT_FALSE(fs::exists(tmp.path() / "evil.txt"));
  EXPECT_FALSE(pc::dos_rename("TITLE.FMR", "..\\evil.txt"));
  EXPECT_FALSE(pc::dos_change_dir(".."));
  EXPECT_FALSE(pc::dos_change_dir("C:\\LESSON\\..\\.."));
  // '.' and '..' inside the drive are fine.
  EXPECT_EQ(read_dos("LESSON\\.\\..\\TITLE.FMR"), "title");
}

TEST_F(PcDos, FindGivesNormalFilesInOrder) {
  pc::Machine m(fixed_disk_only());
  pc::MachineScope scope(m);
  std::vector<std::string> found;
  pc::FindData f;
  for (bool ok = pc::dos_find_first("LESSON\\LESSON*.FMR", f); ok; ok = pc::dos_find_next(f)) {
    found.push_back(f.name);
  }
  EXPECT_EQ(found, (std::vector<std::string>{"LESSON1.FMR", "LESSON10.FMR", "LESSON2.FMR"}));

  ASSERT_TRUE(pc::dos_change_dir("LESSON"));
  found.clear();
  for (bool ok = pc::dos_find_first("*.*", f); ok; ok = pc::dos_find_next(f))
    found.push_back(f.name);
  EXPECT_EQ(found,
            (std::vector<std::string>{"LESSON1.FMR", "LESSON10.FMR", "LESSON2.FMR", "README.TXT"}));
  ASSERT_TRUE(pc::dos_find_first("README.*", f));
  EXPECT_EQ(f.size(), 6u);
  EXPECT_FALSE(pc::dos_find_next(f));
  EXPECT_FALSE(pc::dos_find_first("ILLUS*.FMR", f));
  EXPECT_FALSE(pc::dos_find_first("NOWHERE\\*.*", f));
}

TEST_F(PcDos, CurrentDirectoryPerDrive) {
  pc::MachineConfig c = fixed_disk_only();
  c.floppy_a.diskettes = {disk1};
  pc::Machine m(c);
  pc::MachineScope scope(m);
  EXPECT_EQ(pc::dos_get_drive(), 0);  // a diskette in A: is where the machine starts
  EXPECT_EQ(pc::dos_get_cwd(), "A:\\");
  ASSERT_TRUE(pc::dos_change_dir("c:\\lesson"));
  EXPECT_EQ(pc::dos_get_dir(2), "\\LESSON");
  EXPECT_EQ(pc::dos_get_dir(0), "\\");
  EXPECT_EQ(pc::dos_get_cwd(), "A:\\");
  ASSERT_TRUE(pc::dos_change_dir("Lesson"));
  EXPECT_EQ(pc::dos_get_cwd(), "A:\\LESSON");
  EXPECT_FALSE(pc::dos_set_drive(1));
  EXPECT_EQ(pc::dos_get_dir(1), "");
  ASSERT_TRUE(pc::dos_set_drive(2));
  EXPECT_EQ(pc::dos_get_cwd(), "C:\\LESSON");
  ASSERT_TRUE(pc::dos_change_dir("sub"));
  EXPECT_EQ(pc::dos_get_cwd(), "C:\\LESSON\\SUB");
  EXPECT_EQ(read_dos("..\\LESSON2.FMR"), "two");
  ASSERT_TRUE(pc::dos_change_dir(".."));
  EXPECT_EQ(pc::dos_get_dir(2), "\\LESSON");
  EXPECT_FALSE(pc::dos_change_dir("README.TXT"));  // a file
  EXPECT_FALSE(pc::dos_change_dir("MISSING"));
  EXPECT_EQ(pc::dos_get_dir(2), "\\LESSON");
  ASSERT_TRUE(pc::dos_change_dir("\\"));
  EXPECT_EQ(pc::dos_get_cwd(), "C:\\");
  EXPECT_EQ(read_dos("A:A.FMR"), "a");  // relative to A:'s own directory
}

TEST_F(PcDos, CreateTruncateRenameOverAndRemove) {
  pc::Machine m(fixed_disk_only());
  pc::MachineScope scope(m);
  {
    auto f = pc::dos_open("New.Dat", pc::OpenMode::write);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->write("hello world", 11), 11u);
  }
  EXPECT_TRUE(fs::exists(c_drive / "New.Dat"));  // the case as given
  {
    auto f = pc::dos_open("NEW.DAT", pc::OpenMode::write);  // truncates the same file
    ASSERT_NE(f, nullptr);
    f->write("bye", 3);
  }
  EXPECT_EQ(read_host(c_drive / "New.Dat"), "bye");
  EXPECT_EQ(host_names(c_drive).count("NEW.DAT"), 0u);
  {
    auto f = pc::dos_open("new.dat", pc::OpenMode::read_write);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->length(), 3);
    EXPECT_TRUE(f->seek(1, SEEK_SET));
    char c = 0;
    EXPECT_EQ(f->read(&c, 1), 1u);
    EXPECT_EQ(c, 'y');
    EXPECT_EQ(f->tell(), 2);
    EXPECT_EQ(f->write("!", 1), 1u);
    EXPECT_TRUE(f->seek(0, SEEK_END));
    EXPECT_EQ(f->write("?", 1), 1u);
    EXPECT_TRUE(f->flush());
  }
  EXPECT_EQ(read_host(c_drive / "New.Dat"), "by!?");
  EXPECT_EQ(pc::dos_open("MISSING.DAT", pc::OpenMode::read), nullptr);
  EXPECT_EQ(pc::dos_open("MISSING.DAT", pc::OpenMode::read_write), nullptr);
  EXPECT_EQ(pc::dos_open("NODIR\\X.DAT", pc::OpenMode::write), nullptr);
  EXPECT_EQ(pc::dos_open("LESSON", pc::OpenMode::write), nullptr);  // a directory

  // Settings are written to a temporary file and renamed over the old one.
  write_host(c_drive / "printer.dat", "old");
  {
    auto f = pc::dos_open("PRINTER.TMP", pc::OpenMode::write);
    f->write("new", 3);
  }
  EXPECT_TRUE(pc::dos_rename("PRINTER.TMP", "PRINTER.DAT"));
  EXPECT_EQ(read_dos("printer.dat"), "new");
  EXPECT_FALSE(pc::dos_file_exists("PRINTER.TMP"));
  EXPECT_EQ(host_names(c_drive).count("PRINTER.DAT") + host_names(c_drive).count("printer.dat"),
            1u);
  EXPECT_FALSE(pc::dos_rename("MISSING.DAT", "X.DAT"));
  EXPECT_FALSE(pc::dos_rename("TITLE.FMR", "LESSON"));  // onto a directory

  EXPECT_TRUE(pc::dos_remove("new.dat"));
  EXPECT_FALSE(fs::exists(c_drive / "New.Dat"));
  EXPECT_FALSE(pc::dos_remove("new.dat"));
  EXPECT_FALSE(pc::dos_remove("LESSON"));
}

TEST_F(PcDos, DisketteSwapDescriptorsAndEquipment) {
  pc::MachineConfig c;
  c.floppy_a.diskettes = {disk1, disk2};
  pc::Machine m(c);
  pc::MachineScope scope(m);
  ASSERT_TRUE(pc::dos_change_dir("LESSON"));
  EXPECT_TRUE(pc::dos_file_exists("A.FMR"));
  EXPECT_FALSE(pc::dos_file_exists("\\ILLUS\\B.FMR"));
  m.swap_diskette(0);
  EXPECT_EQ(pc::dos_get_dir(0), "\\");  // a new diskette starts at its root
  EXPECT_TRUE(pc::dos_file_exists("ILLUS\\B.FMR"));
  m.swap_diskette(0);  // the list wraps
  EXPECT_TRUE(pc::dos_file_exists("LESSON\\A.FMR"));

  EXPECT_EQ(pc::dos_drive_descriptor(1), std::optional<uint8_t>(0xFD));
  EXPECT_EQ(pc::dos_drive_descriptor(2), std::nullopt);
  EXPECT_EQ(pc::dos_drive_descriptor(3), std::nullopt);
  EXPECT_EQ(pc::dos_drive_descriptor(0), std::optional<uint8_t>(0xFD));  // the default drive
  EXPECT_EQ(pc::equipment_list() & 0xC1, 0x01);                          // one diskette drive

  pc::MachineConfig two = fixed_disk_only();
  two.floppy_a.diskettes = {disk1};
  two.floppy_b.diskettes = {disk2};
  pc::Machine m2(two);
  pc::MachineScope scope2(m2);
  EXPECT_EQ(pc::equipment_list() & 0xC1, 0x41);  // two diskette drives
  EXPECT_EQ(pc::dos_drive_descriptor(2), std::optional<uint8_t>(0xFD));
  EXPECT_EQ(pc::dos_drive_descriptor(3), std::optional<uint8_t>(0xF8));
  EXPECT_TRUE(pc::dos_file_exists("B:\\ILLUS\\B.FMR"));

  pc::Machine m3(fixed_disk_only());
  pc::MachineScope scope3(m3);
  EXPECT_EQ(pc::equipment_list() & 0xC1, 0x00);
  EXPECT_EQ(pc::dos_drive_descriptor(1), std::nullopt);
}

// ---- The folder cache ----

// Sets back the modification time of every folder from `top` down by an hour, as of a library
// that has stood untouched: the cache keeps the listings of such folders.
void age_folders(const fs::path& top) {
  const auto hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(top, hour_ago);
  for (const auto& e : fs::recursive_directory_iterator(top)) {
    if (e.is_directory()) fs::last_write_time(e.path(), hour_ago);
  }
}

std::vector<std::string> listed(const std::string& pattern) {
  std::vector<std::string> names;
  pc::FindData f;
  for (bool ok = pc::dos_find_first(pattern, f); ok; ok = pc::dos_find_next(f)) {
    names.push_back(f.name);
  }
  return names;
}

std::size_t folder_reads(pc::Machine& m) { return pc::folder_cache(m).reads(); }

struct CacheCase {
  const char* what;
  std::function<void(const fs::path& top, pc::Machine& m)> change;
  std::vector<std::pair<std::string, bool>> exists;  // right after the change
  std::string pattern;
  std::vector<std::string> listing;
};

TEST(PcDosFolderCache, EveryChangeIsSeenAtOnce) {
  auto host_file = [](const fs::path& p) {
    return [p](const fs::path& top, pc::Machine&) { write_host(top / p, "host"); };
  };
  const std::vector<CacheCase> cases = {
      {"a file created by the program",
       [](const fs::path&, pc::Machine&) {
         pc::dos_open("C:\\LESSON\\NEW.FMR", pc::OpenMode::write)->write("new", 3);
       },
       {{"C:\\LESSON\\NEW.FMR", true}},
       "C:\\LESSON\\*.FMR",
       {"A.FMR", "B.FMR", "NEW.FMR"}},
      {"a file created on the host behind the program's back",
       host_file("C/LESSON/HOST.FMR"),
       {{"C:\\LESSON\\HOST.FMR", true}},
       "C:\\LESSON\\*.FMR",
       {"A.FMR", "B.FMR", "HOST.FMR"}},
      {"one created on the host in lower case",
       host_file("C/LESSON/late.fmr"),
       {{"C:\\LESSON\\LATE.FMR", true}},
       "C:\\LESSON\\*.FMR",
       {"A.FMR", "B.FMR", "LATE.FMR"}},
      {"a file removed on the host",
       [](const fs::path& top, pc::Machine&) { fs::remove(top / "C/LESSON/b.fmr"); },
       {{"C:\\LESSON\\B.FMR", false}},
       "C:\\LESSON\\*.FMR",
       {"A.FMR"}},
      {"a file removed by the program",
       [](const fs::path&, pc::Machine&) { EXPECT_TRUE(pc::dos_remove("C:\\LESSON\\A.FMR")); },
       {{"C:\\LESSON\\A.FMR", false}},
       "C:\\LESSON\\*.FMR",
       {"B.FMR"}},
      {"a file renamed by the program",
       [](const fs::path&, pc::Machine&) {
         EXPECT_TRUE(pc::dos_rename("C:\\LESSON\\A.FMR", "C:\\LESSON\\C.FMR"));
       },
       {{"C:\\LESSON\\A.FMR", false}, {"C:\\LESSON\\C.FMR", true}},
       "C:\\LESSON\\*.FMR",
       {"B.FMR", "C.FMR"}},
      {"a folder renamed on the host",
       [](const fs::path& top, pc::Machine&) { fs::rename(top / "C/LESSON", top / "C/OLD"); },
       {{"C:\\LESSON\\A.FMR", false}, {"C:\\OLD\\A.FMR", true}},
       "C:\\OLD\\*.FMR",
       {"A.FMR", "B.FMR"}},
      {"a diskette swapped",
       [](const fs::path&, pc::Machine& m) { m.swap_diskette(0); },
       {{"A:\\DISK1.DAT", false}, {"A:\\DISK2.DAT", true}},
       "A:\\*.*",
       {"DISK2.DAT"}},
      {"another diskette put where the drive's folder was",
       [](const fs::path& top, pc::Machine&) {
         fs::rename(top / "disk1", top / "disk1-old");
         write_host(top / "disk1" / "OTHER.DAT", "other");
       },
       {{"A:\\DISK1.DAT", false}, {"A:\\OTHER.DAT", true}},
       "A:\\*.*",
       {"OTHER.DAT"}},
  };
  for (const CacheCase& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir tmp;
    const fs::path& top = tmp.path();
    write_host(top / "C/LESSON/A.FMR", "a");
    write_host(top / "C/LESSON/b.fmr", "b");
    write_host(top / "disk1/DISK1.DAT", "1");
    write_host(top / "disk2/DISK2.DAT", "2");
    age_folders(top);
    pc::MachineConfig config;
    config.fixed_disk = top / "C";
    config.floppy_a.diskettes = {top / "disk1", top / "disk2"};
    pc::Machine m(config);
    pc::MachineScope scope(m);

    // Each folder is listed once, and lookups of names in capitals, in lower case on the host
    // and of names that are not there go through its listing.
    const auto lookups = [] {
      EXPECT_EQ(listed("C:\\LESSON\\*.FMR"), (std::vector<std::string>{"A.FMR", "B.FMR"}));
      EXPECT_TRUE(pc::dos_file_exists("C:\\LESSON\\B.FMR"));
      EXPECT_FALSE(pc::dos_file_exists("C:\\LESSON\\MISSING.FMR"));
      EXPECT_EQ(listed("A:\\*.*"), (std::vector<std::string>{"DISK1.DAT"}));
    };
    lookups();
    const std::size_t reads = folder_reads(m);
    lookups();
    EXPECT_EQ(folder_reads(m), reads) << "a folder that did not change was listed again";

    c.change(top, m);
    for (const auto& [name, there] : c.exists) EXPECT_EQ(pc::dos_file_exists(name), there) << name;
    EXPECT_EQ(listed(c.pattern), c.listing);
  }
}

// ---- Links ----

// A link in a drive is followed while it stays inside the drive's folder; one that leads outside,
// dangles or loops is no file, and nothing outside is ever read, listed, written or created.
struct LinkCase {
  const char* name;    // the link, in the drive's root
  std::string target;  // what it holds; "@" stands for the host path of the drive's parent
  enum Kind { file, folder, refused } kind;
};

class PcDosLinks : public ::testing::Test {
 protected:
  test_support::TempDir tmp;
  fs::path outer = tmp.path();
  fs::path home = outer / "home";

  void SetUp() override {
    write_host(outer / "CANARY.TXT", "canary");
    write_host(outer / "OUTDIR" / "SECRET.TXT", "canary");
    write_host(home / "README.TXT", "readme");
    write_host(home / "LESSON" / "A.FMR", "a");
  }
  // Everything outside the home, names and contents.
  std::set<std::string> outside() const {
    std::set<std::string> seen;
    for (auto it = fs::recursive_directory_iterator(outer);
         it != fs::recursive_directory_iterator(); ++it) {
      if (it->path() == home) {
        it.disable_recursion_pending();
        continue;
      }
      const std::string rel = fs::relative(it->path(), outer).generic_string();
      seen.insert(rel + (it->is_regular_file() ? "=" + read_host(it->path()) : ""));
    }
    return seen;
  }
};

TEST_F(PcDosLinks, FollowedInsideTheDriveOnly) {
  const std::string up = outer.string();
  const std::vector<LinkCase> cases = {
      {"IN.TXT", "README.TXT", LinkCase::file},
      {"DEEPIN.TXT", "LESSON/../README.TXT", LinkCase::file},
      {"ABSIN.TXT", "@/home/README.TXT", LinkCase::file},
      {"CHAIN.TXT", "IN.TXT", LinkCase::file},
      {"INDIR", "LESSON", LinkCase::folder},
      {"OUT.TXT", "../CANARY.TXT", LinkCase::refused},
      {"ABSOUT.TXT", "@/CANARY.TXT", LinkCase::refused},
      {"UPDOWN.TXT", "../home/README.TXT", LinkCase::refused},  // climbs above the drive
      {"OUTDIR", "../OUTDIR", LinkCase::refused},
      {"DANGLE.TXT", "../NEW.TXT", LinkCase::refused},
      {"DANGIN.TXT", "missing file", LinkCase::refused},
      {"LOOP.TXT", "LOOP.TXT", LinkCase::refused},
      {"ETC.TXT", "/etc/passwd", LinkCase::refused},
  };
  for (const LinkCase& c : cases) {
    std::string target = c.target;
    if (target.rfind('@', 0) == 0) target = up + target.substr(1);
    fs::create_symlink(target, home / c.name);
  }
  const std::set<std::string> before = outside();
  pc::MachineConfig config;
  config.fixed_disk = home;
  pc::Machine m(config);
  pc::MachineScope scope(m);

  const std::vector<std::string> root_files = listed("C:\\*.*");
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool file = c.kind == LinkCase::file;
    const bool folder = c.kind == LinkCase::folder;
    EXPECT_EQ(pc::dos_file_exists(c.name), file);
    EXPECT_EQ(read_dos(c.name), file ? "readme" : "<none>");
    EXPECT_EQ(std::count(root_files.begin(), root_files.end(), c.name), file ? 1 : 0);
    EXPECT_EQ(pc::dos_open(c.name, pc::OpenMode::read_write) != nullptr, file);
    // Writing through a link writes what it leads to inside; anything else is refused.
    auto written = pc::dos_open(c.name, pc::OpenMode::write);
    EXPECT_EQ(written != nullptr, file);
    if (written) written->write("readme", 6);
    written.reset();
    const std::string inside = std::string(c.name) + "\\A.FMR";
    EXPECT_EQ(read_dos(inside), folder ? "a" : "<none>");
    EXPECT_EQ(listed(std::string(c.name) + "\\*.*"),
              folder ? std::vector<std::string>{"A.FMR"} : std::vector<std::string>{});
    EXPECT_EQ(read_dos(std::string(c.name) + "\\SECRET.TXT"), "<none>");
    EXPECT_EQ(pc::dos_change_dir(c.name), folder);
    pc::dos_change_dir("\\");
  }
  EXPECT_EQ(read_host(home / "README.TXT"), "readme");
  EXPECT_EQ(outside(), before);
  EXPECT_FALSE(fs::exists(home / "missing file"));

  // Removing or renaming over a link changes the link, never what it leads to.
  EXPECT_TRUE(pc::dos_remove("OUT.TXT"));
  EXPECT_FALSE(fs::is_symlink(home / "OUT.TXT"));
  EXPECT_TRUE(pc::dos_rename("LESSON\\A.FMR", "ABSOUT.TXT"));
  EXPECT_FALSE(fs::is_symlink(home / "ABSOUT.TXT"));
  EXPECT_EQ(read_host(home / "ABSOUT.TXT"), "a");
  EXPECT_FALSE(pc::dos_remove("INDIR"));  // it stands for a folder
  EXPECT_EQ(outside(), before);
}

TEST_F(PcDosLinks, CreateNewNeverWritesThroughALink) {
  fs::create_symlink("../CANARY.TXT", home / "PRINTER.$$$");
  fs::create_symlink("../NEW.TXT", home / "DANGLE.TXT");
  fs::create_symlink("MISSING.TXT", home / "DANGIN.TXT");  // dangles inside the drive
  write_host(home / "old.dat", "leftover");
  fs::create_directory(home / "FOLDER.DAT");
  const std::set<std::string> before = outside();
  pc::MachineConfig config;
  config.fixed_disk = home;
  pc::Machine m(config);
  pc::MachineScope scope(m);
  for (const char* name : {"PRINTER.$$$", "DANGLE.TXT", "DANGIN.TXT", "OLD.DAT", "FRESH.DAT"}) {
    SCOPED_TRACE(name);
    auto file = pc::dos_open(name, pc::OpenMode::create_new);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->length(), 0);
    EXPECT_EQ(file->write("new", 3), 3u);
    EXPECT_TRUE(file->flush());
    file.reset();
    EXPECT_EQ(read_dos(name), "new");
  }
  EXPECT_FALSE(fs::is_symlink(home / "PRINTER.$$$"));
  EXPECT_FALSE(fs::is_symlink(home / "DANGIN.TXT"));
  EXPECT_FALSE(fs::exists(home / "MISSING.TXT"));
  EXPECT_FALSE(fs::exists(home / "old.dat"));  // the leftover is replaced, in the name's case
  EXPECT_EQ(pc::dos_open("FOLDER.DAT", pc::OpenMode::create_new), nullptr);
  EXPECT_TRUE(fs::is_directory(home / "FOLDER.DAT"));
  EXPECT_EQ(outside(), before);
}

// A folder swapped for a link to a folder outside, after its name was resolved and before the
// file in it is opened: the open fails or stays inside, whatever the call, on either kind of
// drive, and nothing outside is read, written, created or renamed.
TEST_F(PcDosLinks, AFolderSwappedForALinkMidCallIsNeverEntered) {
  // The same names outside, so that an open that went there would find them.
  for (const char* name : {"A.FMR", "low.fmr", "B.FMR"})
    write_host(outer / "OUTDIR" / name, "canary");
  write_host(home / "LESSON" / "low.fmr", "low");  // named in lower case: no one-call open
  write_host(home / "LESSON" / "B.FMR", "b");
  const std::set<std::string> before = outside();
  struct Case {
    const char* what;
    std::function<bool()> call;  // whether it claims to have done its work
  };
  const auto read_is_inside = [](const std::string& name) {
    const std::string got = read_dos(name);
    EXPECT_NE(got, "canary") << name;
    return got != "<none>";
  };
  const auto writes = [](const std::string& name, pc::OpenMode mode) {
    auto f = pc::dos_open(name, mode);
    return f != nullptr && f->write("written", 7) == 7;
  };
  const std::vector<Case> cases = {
      {"read, C:", [&] { return read_is_inside("C:\\LESSON\\LOW.FMR"); }},
      {"read, A:", [&] { return read_is_inside("A:\\LESSON\\A.FMR"); }},
      {"read and write", [&] { return writes("C:\\LESSON\\A.FMR", pc::OpenMode::read_write); }},
      {"write over", [&] { return writes("C:\\LESSON\\LOW.FMR", pc::OpenMode::write); }},
      {"write new", [&] { return writes("C:\\LESSON\\NEW.FMR", pc::OpenMode::write); }},
      {"create new", [&] { return writes("C:\\LESSON\\B.FMR", pc::OpenMode::create_new); }},
      {"rename", [&] { return pc::dos_rename("C:\\LESSON\\A.FMR", "C:\\LESSON\\B.FMR"); }},
      {"remove", [&] { return pc::dos_remove("C:\\LESSON\\B.FMR"); }},
  };
  pc::MachineConfig config;
  config.fixed_disk = home;
  config.floppy_a.diskettes = {home};
  pc::Machine m(config);
  pc::MachineScope scope(m);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool swapped = false;
    pc::set_between_check_and_open([&] {
      if (swapped) return;
      fs::rename(home / "LESSON", home / "AWAY");
      fs::create_symlink("../OUTDIR", home / "LESSON");
      swapped = true;
    });
    EXPECT_FALSE(c.call());
    pc::set_between_check_and_open(nullptr);
    EXPECT_TRUE(swapped);
    fs::remove(home / "LESSON");
    fs::rename(home / "AWAY", home / "LESSON");
    EXPECT_EQ(outside(), before);
  }
  // What a search found, looked at after its folder was swapped: nothing outside is looked at.
  write_host(outer / "OUTDIR" / "B.FMR", std::string(1000, 'x'));
  pc::FindData found;
  ASSERT_TRUE(pc::dos_find_first("C:\\LESSON\\B.FMR", found));
  fs::rename(home / "LESSON", home / "AWAY");
  fs::create_symlink("../OUTDIR", home / "LESSON");
  EXPECT_NE(found.size(), 1000u);
  fs::remove(home / "LESSON");
  fs::rename(home / "AWAY", home / "LESSON");
  EXPECT_EQ(found.size(), 1u);
  EXPECT_EQ(read_dos("C:\\LESSON\\A.FMR"), "a");  // and all is there as it was
  EXPECT_EQ(read_dos("C:\\LESSON\\LOW.FMR"), "low");
  EXPECT_EQ(read_dos("C:\\LESSON\\B.FMR"), "b");
}

}  // namespace
