#include "library/file_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/app_state.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

void touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << "x";
}

// The text screen as one string, rows joined by line feeds.
std::string screen_text(const pc::Machine& m) {
  std::string out;
  const uint8_t* cells = m.display_memory() + m.text_base();
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) out += static_cast<char>(cells[(row * 80 + col) * 2]);
    out += '\n';
  }
  return out;
}

// Answers every key the program waits for: notes which box is on the screen, lets the test act
// on it (swap a diskette) and presses a key. A run that waits for more keys than expected ends.
class PromptHost : public pc::Host {
 public:
  void present(const pc::Machine&) override {}
  void pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds) override {
    if (why != pc::WaitKind::key_read) return;
    if (prompts.size() > 10) throw pc::PowerOff{1};
    prompts.push_back(name_of(screen_text(m)));
    if (on_prompt) on_prompt(m, prompts.back());
    m.type_key(13, 28);
  }
  static std::string name_of(const std::string& screen) {
    if (screen.find("Lesson Disk with your Fore Mentor") != std::string::npos) return "to illus";
    if (screen.find("Mentor Lesson Disk and then press") != std::string::npos) return "to lesson";
    if (screen.find("Lesson Disk in Drive A:") != std::string::npos) return "insert A";
    if (screen.find("Illustration Disk in Drive B:") != std::string::npos) return "insert B";
    auto at = screen.find("Cannot locate the file ");
    if (at != std::string::npos) {
      auto end = screen.find(' ', at + 23);
      return "missing " + screen.substr(at + 23, end - at - 23);
    }
    return "?";
  }
  std::vector<std::string> prompts;
  std::function<void(pc::Machine&, const std::string&)> on_prompt;
};

// A home folder with both sides below it, as the fixed-disk installation lays it out.
void lay_out_side(const fs::path& root, bool lesson, bool illus) {
  if (lesson) {
    touch(root / "LESSON" / "LESSON1.FMR");
    touch(root / "LESSON" / "ONLYLES.FMR");
  }
  if (illus) {
    touch(root / "ILLUS" / "ILLUS1.FMR");
    touch(root / "ILLUS" / "INTRO.FMR");
  }
}

class Drives : public ::testing::Test {
 protected:
  void start(pc::MachineConfig c) {
    c.virtual_clock = true;
    machine_ = std::make_unique<pc::Machine>(c);
    scope_ = std::make_unique<pc::MachineScope>(*machine_);
    machine_->set_host(&host_);
    drive_config_detect(state_);
  }
  void fixed_disk() {
    lay_out_side(disk_.path(), true, true);
    pc::MachineConfig c;
    c.fixed_disk = disk_.path();
    start(c);
  }
  void diskettes(bool two_drives) {
    lay_out_side(lesson_.path(), true, false);
    lay_out_side(illus_.path(), false, true);
    pc::MachineConfig c;
    if (two_drives) {
      c.floppy_a.diskettes = {lesson_.path()};
      c.floppy_b.diskettes = {illus_.path()};
    } else {
      c.floppy_a.diskettes = {lesson_.path(), illus_.path()};
      host_.on_prompt = [](pc::Machine& m, const std::string& p) {
        if (p == "to illus" || p == "to lesson") m.swap_diskette(0);
      };
    }
    start(c);
  }
  test_support::TempDir disk_, lesson_, illus_;
  PromptHost host_;
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<pc::MachineScope> scope_;
  app_state state_;
};

using Prompts = std::vector<std::string>;

TEST_F(Drives, FixedDiskConfiguration) {
  fixed_disk();
  EXPECT_EQ(state_.drive_config, drive_fixed_disk);
  EXPECT_EQ(state_.home_directory, "C:\\");
}

TEST_F(Drives, OneDisketteDrive) {
  diskettes(false);
  EXPECT_EQ(state_.drive_config, drive_one_diskette);
  EXPECT_EQ(state_.home_directory, "\\");
}

TEST_F(Drives, TwoDisketteDrives) {
  diskettes(true);
  EXPECT_EQ(state_.drive_config, drive_two_diskettes);
  EXPECT_EQ(state_.home_directory, "\\");
}

TEST_F(Drives, DiskInDriveTellsTheSideOfTheCurrentDirectory) {
  diskettes(true);
  EXPECT_EQ(disk_in_drive(0), 0);  // the root holds neither side's files
  ASSERT_TRUE(pc::dos_change_dir("A:\\LESSON"));
  ASSERT_TRUE(pc::dos_change_dir("B:\\ILLUS"));
  EXPECT_EQ(disk_in_drive(1), 2);
  EXPECT_EQ(pc::dos_get_drive(), 1);
  EXPECT_EQ(disk_in_drive(0), 1);
  EXPECT_EQ(pc::dos_get_drive(), 0);
}

struct FixedCase {
  const char* start_dir;
  const char* name;
  int wanted;
  int found;
  const char* end_dir;
};

TEST_F(Drives, FixedDiskLocatesWithoutPrompts) {
  const FixedCase cases[] = {
      {"\\LESSON", "LESSON*.FMR", wanted_lesson, 1, "C:\\LESSON"},  // already here
      {"\\LESSON", "INTRO.FMR", wanted_illustration, 1, "C:\\ILLUS"},
      {"\\ILLUS", "ONLYLES.FMR", wanted_lesson, 1, "C:\\LESSON"},
      {"\\LESSON", "ILLUS1.FMR", wanted_either, 1, "C:\\ILLUS"},
      {"\\ILLUS", "lesson1.fmr", wanted_either, 1, "C:\\LESSON"},
      {"\\", "ILLUS1.FMR", wanted_either, 1, "C:\\ILLUS"},  // neither side: LESSON, then ILLUS
      {"\\", "LESSON1.FMR", wanted_either, 1, "C:\\LESSON"},
      {"\\LESSON", "NOWHERE.FMR", wanted_either, 0, "C:\\ILLUS"},
      {"\\ILLUS", "ILLUS1.FMR", 5, 1, "C:\\ILLUS"},
      {"\\LESSON", "ILLUS1.FMR", 5, 0, "C:\\LESSON"},  // an unknown side changes nothing
  };
  fixed_disk();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start_dir) + " " + c.name);
    ASSERT_TRUE(pc::dos_change_dir(c.start_dir));
    EXPECT_EQ(locate_file(state_, c.name, c.wanted), c.found);
    EXPECT_EQ(pc::dos_get_cwd(), c.end_dir);
  }
  EXPECT_TRUE(host_.prompts.empty());
}

TEST_F(Drives, NullNameIsFoundAtOnce) {
  diskettes(false);
  EXPECT_EQ(locate_file(state_, nullptr, wanted_illustration), 1);
  EXPECT_TRUE(host_.prompts.empty());
}

TEST_F(Drives, UnknownConfigurationFindsEverything) {
  fixed_disk();
  state_.drive_config = 3;
  EXPECT_EQ(locate_file(state_, "NOWHERE.FMR", wanted_lesson), 1);
}

TEST_F(Drives, OneDriveAsksForTheIllustrationDisk) {
  diskettes(false);
  ASSERT_TRUE(pc::dos_change_dir("\\LESSON"));
  EXPECT_EQ(locate_file(state_, "INTRO.FMR", wanted_illustration), 1);
  EXPECT_EQ(host_.prompts, (Prompts{"to illus"}));
  EXPECT_EQ(pc::dos_get_cwd(), "A:\\ILLUS");
  // And back to the lesson side, the other disk asked for.
  EXPECT_EQ(locate_file(state_, "LESSON1.FMR", wanted_either), 1);
  EXPECT_EQ(host_.prompts, (Prompts{"to illus", "to lesson"}));
  EXPECT_EQ(pc::dos_get_cwd(), "A:\\LESSON");
}

TEST_F(Drives, OneDriveFileOnNeitherDiskAsksForBothThenReportsIt) {
  diskettes(false);
  EXPECT_EQ(pc::dos_get_cwd(), "A:\\");
  EXPECT_EQ(locate_file(state_, "GONE.FMR", wanted_either), 0);
  EXPECT_EQ(host_.prompts, (Prompts{"to lesson", "to illus", "missing GONE.FMR"}));
}

TEST_F(Drives, OneDriveWrongDiskLeftInReportsTheFile) {
  diskettes(false);
  host_.on_prompt = nullptr;  // the user presses a key without swapping
  ASSERT_TRUE(pc::dos_change_dir("\\LESSON"));
  EXPECT_EQ(locate_file(state_, "ILLUS1.FMR", wanted_illustration), 0);
  EXPECT_EQ(host_.prompts, (Prompts{"to illus", "missing ILLUS1.FMR"}));
}

TEST_F(Drives, TwoDrivesLessonDiskAlreadyInA) {
  diskettes(true);
  ASSERT_TRUE(pc::dos_change_dir("A:\\LESSON"));
  ASSERT_TRUE(pc::dos_set_drive(1));
  EXPECT_EQ(locate_file(state_, "LESSON1.FMR", wanted_lesson), 1);
  EXPECT_TRUE(host_.prompts.empty());
  EXPECT_EQ(pc::dos_get_cwd(), "A:\\LESSON");
}

TEST_F(Drives, TwoDrivesIllustrationFromA) {
  diskettes(true);
  ASSERT_TRUE(pc::dos_change_dir("A:\\LESSON"));
  // B: stands at its root, which holds neither side: the user is asked for the disk in B:.
  EXPECT_EQ(locate_file(state_, "ILLUS1.FMR", wanted_either), 1);
  EXPECT_EQ(host_.prompts, (Prompts{"insert B"}));
  EXPECT_EQ(pc::dos_get_cwd(), "B:\\ILLUS");
  // From B:, a lesson file: A: holds the lesson side already.
  EXPECT_EQ(locate_file(state_, "LESSON1.FMR", wanted_either), 1);
  EXPECT_EQ(host_.prompts, (Prompts{"insert B"}));
  EXPECT_EQ(pc::dos_get_cwd(), "A:\\LESSON");
}

TEST_F(Drives, TwoDrivesMissingLessonOnA) {
  diskettes(true);
  ASSERT_TRUE(pc::dos_change_dir("A:\\LESSON"));
  EXPECT_EQ(locate_file(state_, "LESSON9.FMR", wanted_lesson), 0);
  EXPECT_EQ(host_.prompts, (Prompts{"insert A", "missing LESSON9.FMR"}));
  ASSERT_TRUE(pc::dos_set_drive(0));
  EXPECT_EQ(locate_file(state_, "ILLUS9.FMR", wanted_illustration), 0);
  EXPECT_EQ(host_.prompts,
            (Prompts{"insert A", "missing LESSON9.FMR", "insert B", "missing ILLUS9.FMR"}));
}

TEST_F(Drives, MissingFileMessageOnlyOnDiskettes) {
  fixed_disk();
  report_missing_file(state_, "LESSON12.FMR");
  prompt_swap_to_lesson(state_);
  EXPECT_TRUE(host_.prompts.empty());
  state_.drive_config = drive_one_diskette;
  report_missing_file(state_, nullptr);
  report_missing_file(state_, "LESSON12.FMR");
  EXPECT_EQ(host_.prompts, (Prompts{"missing LESSON12.FMR"}));
}

}  // namespace
