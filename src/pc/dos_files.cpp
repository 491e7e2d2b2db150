// DOS drives, directories and files of the current machine.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/dos.h"
#include "pc/dos_paths.h"
#include "pc/machine_state.h"

namespace pc {

// A search of find first and next.
struct FindState {
  HostFolder folder;  // with the listing that a search by pattern goes through
  std::string pattern;
  NamePattern matcher{""};
  HostEntry single;  // the file that a search by plain name found
};

namespace {

constexpr uint8_t descriptor_fixed_disk = 0xF8;
constexpr uint8_t descriptor_diskette = 0xFD;  // 360 KiB double-sided diskette

// The entry that `name` names, and its folder.
struct Named {
  HostFolder folder;
  HostEntry entry;
  std::string leaf;  // the last component as given
};

std::optional<Named> named(Machine& m, const std::string& name) {
  auto path = parse_dos_path(m, name, false);
  if (!path || path->leaf.empty()) return std::nullopt;
  std::vector<std::string> parent = path->parts;
  parent.pop_back();
  auto folder = resolve_folder(m, path->drive, parent);
  if (!folder) return std::nullopt;
  std::optional<Named> n(std::in_place);
  n->folder = std::move(*folder);
  n->leaf = path->leaf;
  n->entry = find_entry(m, n->folder, path->parts.back());
  return n;
}

// An existing normal file named by `name`.
std::optional<Named> existing_file(Machine& m, const std::string& name) {
  auto n = named(m, name);
  if (!n || n->entry.kind != EntryKind::file) return std::nullopt;
  return n;
}

// An open host file in byte mode. It keeps its own position and length, so that telling,
// seeking and asking the length cost no system call, and reads through a small buffer of its
// own: a document is read in one call.
class HostFile final : public File {
 public:
  HostFile(int fd, const FileStamp& stamp, bool lasting)
      : fd_(fd), size_(static_cast<uint64_t>(stamp.size)), stamp_(stamp), lasting_(lasting) {}
  ~HostFile() override { ::close(fd_); }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  std::size_t read(void* buffer, std::size_t count) override {
    auto* out = static_cast<uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count && pos_ < size_) {
      if (pos_ < buffer_start_ || pos_ >= buffer_start_ + buffered_) {
        if (count - done >= direct_size) {
          // A large read (a document, a text section) goes straight into the caller's buffer.
          const ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(pos_));
          if (n <= 0) break;
          done += static_cast<std::size_t>(n);
          pos_ += static_cast<uint64_t>(n);
          continue;
        }
        if (!fill()) break;
      }
      const std::size_t offset = static_cast<std::size_t>(pos_ - buffer_start_);
      const std::size_t n = std::min(count - done, buffered_ - offset);
      std::memcpy(out + done, buffer_.get() + offset, n);
      done += n;
      pos_ += n;
    }
    return done;
  }
  std::size_t write(const void* buffer, std::size_t count) override {
    buffered_ = 0;  // what was read ahead may be overwritten
    written_ = true;
    const auto* in = static_cast<const uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
      const ssize_t n = ::pwrite(fd_, in + done, count - done, static_cast<off_t>(pos_));
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
      pos_ += static_cast<uint64_t>(n);
    }
    size_ = std::max(size_, pos_);
    return done;
  }
  bool seek(int64_t offset, int whence) override {
    int64_t base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? static_cast<int64_t>(pos_)
                   : whence == SEEK_END ? static_cast<int64_t>(size_)
                                        : -1;
    if (base < 0 || (offset < 0 && -offset > base)) return false;
    pos_ = static_cast<uint64_t>(base + offset);
    return true;
  }
  int64_t tell() override { return static_cast<int64_t>(pos_); }
  int64_t length() override { return static_cast<int64_t>(size_); }
  // Every write goes to the file at once; this puts it on the disk.
  bool flush() override { return ::fsync(fd_) == 0; }
  std::optional<FileStamp> stamp() const override {
    if (!lasting_ || written_) return std::nullopt;
    return stamp_;
  }

 private:
  static constexpr std::size_t buffer_size = 16384;
  static constexpr std::size_t direct_size = 1024;
  bool fill() {
    if (!buffer_) buffer_.reset(new uint8_t[buffer_size]);  // not cleared: it is read into
    const ssize_t n = ::pread(fd_, buffer_.get(), buffer_size, static_cast<off_t>(pos_));
    if (n <= 0) {
      buffered_ = 0;
      return false;
    }
    buffer_start_ = pos_;
    buffered_ = static_cast<std::size_t>(n);
    return true;
  }
  int fd_;
  uint64_t size_;
  FileStamp stamp_;
  bool lasting_;
  bool written_ = false;
  uint64_t pos_ = 0;
  std::unique_ptr<uint8_t[]> buffer_;
  uint64_t buffer_start_ = 0;
  std::size_t buffered_ = 0;
};

// A regular file opened as `fd`, or null (and `fd` closed) when it is none.
std::unique_ptr<File> host_file(UniqueFd fd) {
  const int64_t now = host_now();
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  const FileStamp stamp = host_stamp(st);
  return std::make_unique<HostFile>(fd.release(), stamp, stamp_lasts(stamp, now));
}

// Opens `name` in the folder open as `folder`, never following a link there. Never blocks on
// something that is no regular file.
UniqueFd open_in(const UniqueFd& folder, const std::string& name, int flags) {
  if (!folder.valid()) return UniqueFd();
  return UniqueFd(
      ::openat(folder.get(), name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
}

// The folder at `place`, opened name by name for a change in it, after the name was checked.
UniqueFd folder_for_change(const Place& place) {
  between_check_and_open();
  return open_folder(place);
}

}  // namespace

int dos_get_drive() { return current_machine().dos_state().current_drive; }

bool dos_set_drive(int drive) {
  Machine& m = current_machine();
  if (!drive_root(m, drive)) return false;
  m.dos_state().current_drive = drive;
  return true;
}

bool dos_change_dir(const std::string& path) {
  Machine& m = current_machine();
  auto parsed = parse_dos_path(m, path, false);
  if (!parsed) return false;
  if (!resolve_folder(m, parsed->drive, parsed->parts)) return false;
  m.dos_state().cwd[static_cast<std::size_t>(parsed->drive)] = join_dos_dir(parsed->parts);
  return true;
}

std::string dos_get_dir(int drive) {
  Machine& m = current_machine();
  if (!drive_root(m, drive)) return {};
  return m.dos_state().cwd[static_cast<std::size_t>(drive)];
}

std::string dos_get_cwd() {
  Machine& m = current_machine();
  int drive = m.dos_state().current_drive;
  return std::string(1, static_cast<char>('A' + drive)) + ":" + dos_get_dir(drive);
}

std::optional<uint8_t> dos_drive_descriptor(int drive) {
  Machine& m = current_machine();
  int index = drive == 0 ? m.dos_state().current_drive : drive - 1;  // 0 asks for the default drive
  if (index < 0 || !drive_root(m, index)) return std::nullopt;
  return index < 2 ? descriptor_diskette : descriptor_fixed_disk;
}

bool Machine::diskette_lookup_failed() const { return dos_->diskette_lookup_failed; }

void note_lookup(Machine& m, int drive, bool found) {
  if (!found && drive < 2) m.dos_state().diskette_lookup_failed = true;
}

void Machine::swap_diskette(int drive) {
  DisketteDrive* d = drive == 0 ? &config_.floppy_a : drive == 1 ? &config_.floppy_b : nullptr;
  if (d == nullptr || d->diskettes.empty()) return;
  d->inserted = (d->inserted + 1) % d->diskettes.size();
  dos_->cwd[static_cast<std::size_t>(drive)] = "\\";
}

uint32_t FindData::size() const {
  if (!state || name.empty()) return 0;
  Place place = state->single.place;
  if (state->folder.listing) {
    const FolderListing::Entry* e = state->folder.listing->find(name);
    if (e == nullptr) return 0;
    place = examine(state->folder, *e).place;
  }
  struct stat st {};
  if (place.stat(st) != 0) return 0;
  return static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(st.st_size), UINT32_MAX));
}

bool dos_find_first(const std::string& pattern, FindData& found) {
  Machine& m = current_machine();
  found.state.reset();
  found.next = 0;
  auto parsed = parse_dos_path(m, pattern, true);
  if (!parsed || parsed->leaf.empty()) return false;
  const std::string leaf = parsed->leaf;
  const std::string upper = parsed->parts.back();
  parsed->parts.pop_back();
  auto folder = resolve_folder(m, parsed->drive, parsed->parts);
  if (!folder) {
    note_lookup(m, parsed->drive, false);
    return false;
  }
  found.directory =
      std::string(1, static_cast<char>('A' + parsed->drive)) + ":" + join_dos_dir(parsed->parts);
  found.pattern = leaf;
  auto state = std::make_shared<FindState>();
  state->pattern = leaf;
  state->matcher = NamePattern(leaf);
  if (dos_valid_name(leaf)) {
    // A plain name matches one entry at most: look it up rather than go through the folder.
    state->single = find_entry(m, *folder, upper);
    state->folder.place = std::move(folder->place);
  } else {
    if (folder_listing(m, *folder) == nullptr) {
      note_lookup(m, parsed->drive, false);
      return false;
    }
    state->folder = std::move(*folder);
  }
  found.state = std::move(state);
  const bool any = dos_find_next(found);
  note_lookup(m, parsed->drive, any);
  return any;
}

bool dos_find_next(FindData& found) {
  if (!found.state) return false;
  const FindState& s = *found.state;
  if (!s.folder.listing) {
    if (found.next > 0 || s.single.kind != EntryKind::file) return false;
    found.name = to_upper(s.pattern);
    found.next = 1;
    return true;
  }
  // `next` counts the entries gone through.
  const auto& entries = s.folder.listing->entries();
  while (found.next < entries.size()) {
    const FolderListing::Entry& e = entries[found.next++];
    if (e.kind != HostKind::file && e.kind != HostKind::link) continue;
    if (!s.matcher.matches(e.name)) continue;
    if (e.kind == HostKind::link && examine(s.folder, e).kind != EntryKind::file) continue;
    found.name = e.name;
    return true;
  }
  return false;
}

bool dos_file_exists(const std::string& name) {
  Machine& m = current_machine();
  const bool found = existing_file(m, name).has_value();
  if (auto path = parse_dos_path(m, name, false)) note_lookup(m, path->drive, found);
  return found;
}

bool dos_remove(const std::string& name) {
  Machine& m = current_machine();
  auto n = named(m, name);
  if (!n) return false;
  const HostEntry& e = n->entry;
  const bool removable = e.link ? e.kind != EntryKind::folder : e.kind == EntryKind::file;
  if (!removable) return false;
  UniqueFd folder = folder_for_change(n->folder.place);
  if (!folder.valid()) return false;
  folder_cache(m).forget(n->folder.place.host_path());
  return ::unlinkat(folder.get(), e.host_name.c_str(), 0) == 0;
}

bool dos_rename(const std::string& from, const std::string& to) {
  Machine& m = current_machine();
  auto source = existing_file(m, from);
  auto from_path = parse_dos_path(m, from, false);
  auto to_path = parse_dos_path(m, to, false);
  if (!source || !to_path || to_path->leaf.empty() || to_path->drive != from_path->drive) {
    return false;
  }
  auto target = named(m, to);
  if (!target) return false;
  const HostEntry& existing = target->entry;
  if (existing.kind == EntryKind::folder ||
      (existing.kind == EntryKind::refused && !existing.link)) {
    return false;
  }
  const std::string source_folder = source->folder.place.host_path();
  const std::string target_folder = target->folder.place.host_path();
  // Renaming a file onto itself only changes the case of its name; an existing `to` (a file, or
  // a link, which is replaced and never followed) keeps its host name.
  std::string destination = target->leaf;
  const bool same = source_folder == target_folder && source->entry.host_name == existing.host_name;
  if (existing.kind != EntryKind::missing || existing.link) {
    if (!same) destination = existing.host_name;
  }
  UniqueFd from_fd = folder_for_change(source->folder.place);
  UniqueFd to_fd = open_folder(target->folder.place);
  if (!from_fd.valid() || !to_fd.valid()) return false;
  folder_cache(m).forget(source_folder);
  folder_cache(m).forget(target_folder);
  if (::renameat(from_fd.get(), source->entry.host_name.c_str(), to_fd.get(),
                 destination.c_str()) != 0) {
    return false;
  }
  // The new name is on the disk before the call returns.
  const bool synced = ::fsync(to_fd.get()) == 0;
  return (source_folder == target_folder || ::fsync(from_fd.get()) == 0) && synced;
}

namespace {

// Opens a file named in capitals on the fixed disk for reading in one call: when the host holds
// exactly those names, no link among them, that is the file the name resolves to (see
// find_entry). Null when it is not so, or the host cannot tell in one call.
std::optional<std::unique_ptr<File>> open_as_named(Machine& m, const std::string& name) {
  auto path = parse_dos_path(m, name, false);
  if (!path || path->leaf.empty()) return std::nullopt;
  auto root = drive_place(m, path->drive);
  if (!root || root->base == AT_FDCWD) return std::nullopt;
  root->names = path->parts;
  UniqueFd fd = open_without_links(root->base, root->from_base(),
                                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (!fd.valid()) return std::nullopt;
  return host_file(std::move(fd));  // null for something that is no regular file
}

// The open of dos_open.
std::unique_ptr<File> open_file(Machine& m, const std::string& name, OpenMode mode) {
  if (mode == OpenMode::read) {
    if (auto file = open_as_named(m, name)) return std::move(*file);
  }
  auto n = named(m, name);
  if (!n) return nullptr;
  const HostEntry& e = n->entry;
  switch (mode) {
    case OpenMode::read:
      if (e.kind != EntryKind::file) return nullptr;
      return host_file(open_entry(e.place, O_RDONLY));
    case OpenMode::read_write:
      if (e.kind != EntryKind::file) return nullptr;
      return host_file(open_entry(e.place, O_RDWR));
    case OpenMode::write: {
      if (e.kind == EntryKind::file) return host_file(open_entry(e.place, O_WRONLY | O_TRUNC));
      // A dangling link is not followed: what it names is never created.
      if (e.kind != EntryKind::missing || e.link) return nullptr;
      folder_cache(m).forget(n->folder.place.host_path());
      return host_file(open_entry(n->folder.place.child(n->leaf), O_WRONLY | O_CREAT | O_TRUNC));
    }
    case OpenMode::create_new: {
      if (e.kind == EntryKind::folder && !e.link) return nullptr;
      UniqueFd folder = folder_for_change(n->folder.place);
      if (!folder.valid()) return nullptr;
      folder_cache(m).forget(n->folder.place.host_path());
      const bool present = e.kind != EntryKind::missing || e.link;
      if (present && ::unlinkat(folder.get(), e.host_name.c_str(), 0) != 0) return nullptr;
      return host_file(open_in(folder, n->leaf, O_WRONLY | O_CREAT | O_EXCL));
    }
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<File> dos_open(const std::string& name, OpenMode mode) {
  Machine& m = current_machine();
  std::unique_ptr<File> file = open_file(m, name, mode);
  if (file && (mode == OpenMode::read || mode == OpenMode::read_write)) {
    m.dos_state().diskette_lookup_failed = false;  // the program has found what it looked for
  }
  return file;
}

}  // namespace pc
