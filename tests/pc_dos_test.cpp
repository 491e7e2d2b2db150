#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "pc/bios.h"
#include "pc/dos.h"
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
  EXPECT_EQ(f.size, 6u);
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

}  // namespace
