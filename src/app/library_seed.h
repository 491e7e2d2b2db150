#pragma once
#include <filesystem>
#include <string>
#include <vector>

// A per-user home made from the installed lesson library, and kept up to date with it: the
// library's lessons, illustrations, font and animations are copied in, and replaced when a newer
// library brings other versions, while everything that belongs to the person stays as it is.
namespace app {

// The record, in the home, of what the library put there: a line for each file, its SHA-256 and
// its path, as sha256sum writes them (so `sha256sum -c` tells what was changed since). It is not
// a DOS name, so the program never sees it.
inline constexpr char library_record_name[] = "installed-library.sha256";

struct SeedResult {
  int added = 0;    // files put in the home: at the first start, new in the library, or deleted
  int updated = 0;  // replaced by the library's new version
  int removed = 0;  // gone from the library, and unchanged in the home: removed there too
  // Files the library has a new version of that are kept as the person has them (changed by
  // them, or their own of the same name), as paths below the home: "LESSON/LESSON1.FMR".
  std::vector<std::string> kept;
};

// Brings `home` (made when missing) up to date from `library`. Only regular files whose every
// path component is a DOS name are taken from the library, and no link is followed inside
// either folder. A file of the home is replaced only when it is still as the library put it
// there; printer.dat, screenshots/ and prints/ are never touched. Each file is written whole
// beside its place and then moved there, so a failure leaves every file of the home either as
// it was or complete; it returns false with the reason, and what was done is recorded.
bool seed_home(const std::filesystem::path& library, const std::filesystem::path& home,
               SeedResult& result, std::string& error);

// The files the record of `home` says the library put there, as paths below it
// ("LESSON/LESSON1.FMR"): those the seeding keeps up to date, the person's own being the others.
std::vector<std::string> library_files_recorded(const std::filesystem::path& home);

}  // namespace app
