#pragma once
// The host side of the DOS drives: places inside a drive's folder, links followed only while they
// stay inside it, and folders opened without following links; for the DOS services only.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/dos.h"

namespace pc {

// A place inside a drive: the drive's folder and the host names below it, none of them a link.
// The fixed disk's folder is held open (`base`) and places on it are reached from there; a
// diskette drive's folder is looked up by its path at every call (AT_FDCWD), so that a diskette
// changed at the same path is seen at once.
struct Place {
  const std::string* root = nullptr;  // the drive's folder as configured
  int base = AT_FDCWD;
  std::vector<std::string> names;

  std::string host_path() const;  // the folder's path and the names: what the cache knows it by
  std::string from_base() const;  // the path to give the *at calls with `base`
  Place child(const std::string& name) const;
  Place parent() const;  // the root's parent is the root

  // fstatat of the place: below the drive's folder reached name by name and no link followed (a
  // folder swapped for a link makes it fail), so that nothing outside is looked at. stat follows
  // a link that is the drive's folder itself (as configured); lstat does not.
  int stat(struct stat& st) const;
  int lstat(struct stat& st) const;
};

FileStamp host_stamp(const struct stat& st);

// Whether any change after the moment `now` (host clock, taken before the stamp) will give a
// stamp other than `stamp`: file systems keep times to a tick of their own clock (two seconds on
// FAT), and a change in the tick of the one before may leave the time as it was.
bool stamp_lasts(const FileStamp& stamp, int64_t now);
int64_t host_now();

// A host file descriptor, closed when released.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();
  void reset();

 private:
  int fd_ = -1;
};

// Opens the folder at `place`: the drive's folder, then each name below it without following a
// link, so that a folder swapped for a link meanwhile is not entered. Invalid when that fails.
UniqueFd open_folder(const Place& place);

// Opens the entry at `place` (its last name) with `flags` (O_CREAT makes it 0666 less the umask):
// from the drive's folder, each name below it opened without following a link, and the last one
// too. A folder swapped for a link since the name was resolved makes the open fail; it never
// leads outside. Never blocks on something that is no regular file.
UniqueFd open_entry(const Place& place, int flags);

// The moment between a name's resolution and the open of what it named, where a folder on the
// way may be swapped for a link behind the program's back: the DOS services call it there, and
// a test may act at that moment (an empty function: none).
void between_check_and_open();
void set_between_check_and_open(std::function<void()> act);

// Opens `path` below the folder open as `folder` in one call of the host that refuses every link
// on the way and every step outside; invalid where the host has no such call, and when the path
// holds a link or is missing.
UniqueFd open_without_links(int folder, const std::string& path, int flags);

// Where a link leads, followed inside its drive only.
enum class LinkEnd {
  file,     // a regular file inside the drive
  folder,   // a folder inside the drive
  missing,  // nothing there (a dangling link)
  refused,  // it leaves the drive, loops, or ends in something that is neither file nor folder
};
struct LinkTarget {
  LinkEnd end = LinkEnd::refused;
  Place place;        // where it ends, no link on the way (for file, folder and missing)
  struct stat st {};  // of that end (file and folder)
};
// Follows the link at `link` (its last name), and any links it leads through. A relative target
// is taken from the link's folder, an absolute one must name a place inside the drive's folder;
// `..` never climbs above the drive's folder.
LinkTarget follow_link(const Place& link);

}  // namespace pc
