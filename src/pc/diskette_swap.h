#pragma once
#include <filesystem>
#include <string>

#include "pc/machine.h"

// The diskette swap every host offers (Ctrl+F4, Ctrl+Shift+F4, the page's button).
namespace pc {

// The name of a diskette's folder, also when it was given with a slash at its end.
std::string diskette_name(std::filesystem::path folder);

// Puts the next diskette of the list of `drive` (0 A:, 1 B:) in it and says what is in it now,
// as the hosts tell the person: "drive A: diskette 2 of 2, illus"; "no diskette drive B:" when
// the machine has no such drive.
std::string next_diskette(Machine& m, int drive);

}  // namespace pc
