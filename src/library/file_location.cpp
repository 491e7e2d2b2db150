#include "library/file_location.h"

#include <cstdio>
#include <string>

#include "common/rect.h"
#include "pc/bios.h"
#include "pc/dos.h"
#include "screen/message_box.h"

namespace {

constexpr const char* lesson_pattern = "LESSON*.FMR";
constexpr const char* illustration_pattern = "ILLUS*.FMR";

bool diskette_config(const app_state& state) {
  return state.drive_config == drive_one_diskette || state.drive_config == drive_two_diskettes;
}

// The prompts and the message appear only when diskettes are in use.
void disk_message(app_state& state, int left, int top, int right, int bottom, const char* text) {
  if (!diskette_config(state)) return;
  Rect r;
  rect_set(r, left, top, right, bottom);
  message_box(state, r, text);
}

// Changes to home_directory and then to its subdirectory `side`; a failing change is ignored.
void go_home(const app_state& state, const char* side) {
  if (state.home_directory) pc::dos_change_dir(*state.home_directory);
  pc::dos_change_dir(side);
}

// A normal file matching `pattern` (a name or a wildcard pattern) in the current directory.
bool holds_match(const char* pattern) {
  pc::FindData found;
  return pc::dos_find_first(pattern, found);
}

bool file_here(const char* name) { return holds_match(name); }

}  // namespace

void drive_config_detect(app_state& state) {
  const int drive = pc::dos_get_drive();
  const std::optional<uint8_t> descriptor = pc::dos_drive_descriptor(drive + 1);
  // A drive whose data cannot be read is taken for what it cannot be shown to be: not a
  // small diskette.
  if (!descriptor || *descriptor < 0xFC) {
    state.drive_config = drive_fixed_disk;
  } else {
    state.drive_config = drive_one_diskette;
    const unsigned extra_drives = (pc::equipment_list() >> 6) & 3u;
    if (drive == 0 && extra_drives != 0) {
      const std::optional<uint8_t> b = pc::dos_drive_descriptor(2);
      if (b && *b >= 0xFC) state.drive_config = drive_two_diskettes;
    }
  }
  if (state.drive_config == drive_fixed_disk) {
    std::string cwd = pc::dos_get_cwd();
    if (cwd.size() > 160) cwd.resize(160);
    state.home_directory = cwd;
  } else {
    state.home_directory = std::string("\\");
  }
}

int disk_in_drive(int drive) {
  pc::dos_set_drive(drive);
  if (holds_match(lesson_pattern)) return 1;
  if (holds_match(illustration_pattern)) return 2;
  return 0;
}

void prompt_swap_to_illustration(app_state& state) {
  disk_message(state, 22, 11, 58, 15,
               "  Please replace your Fore Mentor\n  Lesson Disk with your Fore Mentor\n"
               "  Illustration Disk and then press\n  any key to continue.");
}

void prompt_swap_to_lesson(app_state& state) {
  disk_message(state, 22, 11, 58, 15,
               "  Please replace your Fore Mentor\n  Illustration Disk with your Fore\n"
               "  Mentor Lesson Disk and then press\n  any key to continue.");
}

void prompt_insert_lesson_a(app_state& state) {
  disk_message(state, 23, 12, 57, 15,
               "  Please insert your Fore Mentor\n  Lesson Disk in Drive A: and then\n"
               "  press any key to continue.");
}

void prompt_insert_illustration_b(app_state& state) {
  disk_message(state, 23, 12, 57, 15,
               "  Please insert your Fore Mentor\n  Illustration Disk in Drive B: and\n"
               "  then press any key to continue.");
}

void report_missing_file(app_state& state, const char* name) {
  if (name == nullptr) return;
  char text[160];
  std::snprintf(text, sizeof text,
                "  Cannot locate the file %s\n  on this diskette.  Press any key to\n  continue.",
                name);
  disk_message(state, 21, 11, 59, 14, text);
}

int locate_file(app_state& state, const char* name, int wanted) {
  if (name == nullptr) return 1;
  if (file_here(name)) return 1;

  switch (state.drive_config) {
    case drive_one_diskette:
      if (wanted == wanted_lesson) {
        prompt_swap_to_lesson(state);
        go_home(state, "LESSON");
      } else if (wanted == wanted_illustration) {
        prompt_swap_to_illustration(state);
        go_home(state, "ILLUS");
      } else if (wanted == wanted_either) {
        const int side = disk_in_drive(pc::dos_get_drive());
        if (side == 1) {
          prompt_swap_to_illustration(state);
          go_home(state, "ILLUS");
        } else if (side == 2) {
          prompt_swap_to_lesson(state);
          go_home(state, "LESSON");
        } else {
          prompt_swap_to_lesson(state);
          go_home(state, "LESSON");
          if (!file_here(name)) {
            prompt_swap_to_illustration(state);
            go_home(state, "ILLUS");
          }
        }
      }
      break;
    case drive_two_diskettes: {
      const bool on_a = pc::dos_get_drive() == 0;
      const bool on_b = pc::dos_get_drive() == 1;
      if (wanted == wanted_lesson) {
        if (on_a) {
          prompt_insert_lesson_a(state);
        } else if (disk_in_drive(0) != 1) {
          prompt_insert_lesson_a(state);
          go_home(state, "LESSON");
        }
      } else if (wanted == wanted_illustration) {
        if (on_b) {
          prompt_insert_illustration_b(state);
        } else if (disk_in_drive(1) != 2) {
          prompt_insert_illustration_b(state);
          go_home(state, "ILLUS");
        }
      } else if (wanted == wanted_either) {
        if (on_a) {
          if (disk_in_drive(1) != 2) {
            prompt_insert_illustration_b(state);
            go_home(state, "ILLUS");
          }
        } else if (disk_in_drive(0) != 1) {
          prompt_insert_lesson_a(state);
          go_home(state, "LESSON");
        }
      }
      break;
    }
    case drive_fixed_disk:
      if (wanted == wanted_lesson) {
        go_home(state, "LESSON");
      } else if (wanted == wanted_illustration) {
        go_home(state, "ILLUS");
      } else if (wanted == wanted_either) {
        const int side = disk_in_drive(pc::dos_get_drive());
        if (side == 1) {
          go_home(state, "ILLUS");
        } else if (side == 2) {
          go_home(state, "LESSON");
        } else {
          go_home(state, "LESSON");
          if (!file_here(name)) go_home(state, "ILLUS");
        }
      }
      break;
    default:
      return 1;
  }

  if (file_here(name)) return 1;
  report_missing_file(state, name);
  return 0;
}
