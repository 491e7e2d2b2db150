#include "pc/diskette_swap.h"

namespace pc {

std::string diskette_name(std::filesystem::path folder) {
  if (folder.filename().empty()) folder = folder.parent_path();
  return folder.filename().string();
}

std::string next_diskette(Machine& m, int drive) {
  const std::string letter(1, drive == 0 ? 'A' : 'B');
  const DisketteDrive& d = drive == 0 ? m.config().floppy_a : m.config().floppy_b;
  if (d.diskettes.empty()) return "no diskette drive " + letter + ":";
  m.swap_diskette(drive);
  return "drive " + letter + ": diskette " + std::to_string(d.inserted + 1) + " of " +
         std::to_string(d.diskettes.size()) + ", " + diskette_name(d.diskettes[d.inserted]);
}

}  // namespace pc
