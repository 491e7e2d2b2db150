#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// DOS services of the current machine. Names are DOS names: 8.3, case-insensitive, '\' or '/'
// between directories, an optional drive letter. Every name resolves inside its drive's folder;
// a name that would leave it, or is not a DOS name, is not found.
namespace pc {

// Whether `name` is one DOS directory entry name: 1 to 8 characters, then optionally '.' and 1
// to 3 more, all letters, digits or ! # $ % & ' ( ) - @ ^ _ ` { } ~.
bool dos_valid_name(const std::string& name);
// Whether an entry name matches an 8.3 wildcard pattern, ignoring case: name and extension are
// matched separately, '*' matches the rest of its part, '?' one character or nothing at the end
// of a part; "*" alone matches every name.
bool dos_name_matches(const std::string& pattern, const std::string& name);

int dos_get_drive();            // 0 = A:
bool dos_set_drive(int drive);  // false when there is no such drive
bool dos_change_dir(const std::string& path);
std::string dos_get_dir(int drive);  // "\LESSON" style, without the drive; drive 0-based
std::string dos_get_cwd();           // with its drive: "C:\LESSON"
// Interrupt 21h AH=1Ch: the descriptor byte of drive `drive` (1 = A:), nothing when the drive
// does not exist (AL = FFh).
std::optional<uint8_t> dos_drive_descriptor(int drive);

// Find first and next over normal files (not directories, hidden or system files).
struct FindData {
  std::string name;  // upper case, as a FAT directory holds it
  uint32_t size = 0;
  // The search that find_next goes on with.
  std::string directory;
  std::string pattern;
  std::size_t next = 0;
  // The matching files (name, size), listed once when the search starts: a folder of n files is
  // then gone through in n steps, not n listings.
  std::vector<std::pair<std::string, uint32_t>> matches;
  bool listed = false;
};
bool dos_find_first(const std::string& pattern, FindData& found);
bool dos_find_next(FindData& found);
bool dos_file_exists(const std::string& name);  // a normal file of that name

bool dos_remove(const std::string& name);
bool dos_rename(const std::string& from, const std::string& to);  // replaces an existing `to`

enum class OpenMode { read, write, read_write };  // write creates or truncates

// An open file in byte mode, closed when released.
class File {
 public:
  virtual ~File() = default;
  virtual std::size_t read(void* buffer, std::size_t count) = 0;
  virtual std::size_t write(const void* buffer, std::size_t count) = 0;
  virtual bool seek(int64_t offset, int whence) = 0;  // SEEK_SET, SEEK_CUR, SEEK_END
  virtual int64_t tell() = 0;
  virtual int64_t length() = 0;
  virtual bool flush() = 0;
};
std::unique_ptr<File> dos_open(const std::string& name, OpenMode mode);

// The time of day with hundredths; it changes only with the 18.2 Hz timer tick. Counts as a
// clock poll.
struct DosTime {
  uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};
DosTime dos_get_time();
void dos_delay(unsigned milliseconds);

}  // namespace pc
