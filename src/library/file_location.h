#pragma once
#include <cstdint>

#include "common/app_state.h"

// The drive configuration, which diskette a drive holds, and finding a file on the disk it is
// wanted from, asking the user to change diskettes when needed.

// Values of app_state::drive_config.
constexpr int16_t drive_one_diskette = 0;
constexpr int16_t drive_two_diskettes = 1;
constexpr int16_t drive_fixed_disk = 2;

// The wanted disk of locate_file.
constexpr int wanted_either = 0;
constexpr int wanted_lesson = 1;
constexpr int wanted_illustration = 2;

// Sets drive_config and home_directory. Called once at start-up.
void drive_config_detect(app_state& state);

// Makes drive `drive` (0 = A:) current and tells which side its current directory holds:
// 1 lesson, 2 illustration, 0 neither. The drive stays current.
int disk_in_drive(int drive);

// 1 when `name` is now in the current directory of the current drive, 0 when it was not found.
// A null name counts as found. Leaves the current drive and directory where the search ended.
int locate_file(app_state& state, const char* name, int wanted);

// The disk prompts; each waits for a key. Silent on the fixed disk.
void prompt_swap_to_illustration(app_state& state);
void prompt_swap_to_lesson(app_state& state);
void prompt_insert_lesson_a(app_state& state);
void prompt_insert_illustration_b(app_state& state);
// "Cannot locate the file ..." for a diskette configuration; a null name shows nothing.
void report_missing_file(app_state& state, const char* name);
