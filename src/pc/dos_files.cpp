// DOS drives, directories and files of the current machine.
#include <cstdio>
#include <system_error>

#include "pc/dos.h"
#include "pc/dos_paths.h"
#include "pc/machine_state.h"

namespace pc {

namespace {

namespace fs = std::filesystem;

constexpr uint8_t descriptor_fixed_disk = 0xF8;
constexpr uint8_t descriptor_diskette = 0xFD;  // 360 KiB double-sided diskette

bool is_regular(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool is_folder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// An existing normal file named by `name`.
std::optional<fs::path> existing_file(Machine& m, const std::string& name) {
  auto path = parse_dos_path(m, name, false);
  if (!path || path->leaf.empty()) return std::nullopt;
  auto host = resolve_existing(m, *path);
  if (!host || !is_regular(*host)) return std::nullopt;
  return host;
}

class HostFile final : public File {
 public:
  explicit HostFile(std::FILE* f) : f_(f) {}
  ~HostFile() override { std::fclose(f_); }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  std::size_t read(void* buffer, std::size_t count) override {
    switch_to(Op::read);
    return std::fread(buffer, 1, count, f_);
  }
  std::size_t write(const void* buffer, std::size_t count) override {
    switch_to(Op::write);
    return std::fwrite(buffer, 1, count, f_);
  }
  bool seek(int64_t offset, int whence) override {
    last_ = Op::none;
    return fseeko(f_, static_cast<off_t>(offset), whence) == 0;
  }
  int64_t tell() override { return static_cast<int64_t>(ftello(f_)); }
  int64_t length() override {
    off_t here = ftello(f_);
    if (here < 0 || fseeko(f_, 0, SEEK_END) != 0) return -1;
    off_t end = ftello(f_);
    fseeko(f_, here, SEEK_SET);
    last_ = Op::none;
    return static_cast<int64_t>(end);
  }
  bool flush() override { return std::fflush(f_) == 0; }

 private:
  enum class Op { none, read, write };
  // A stream that switches between reading and writing must be repositioned in between.
  void switch_to(Op op) {
    if (last_ != Op::none && last_ != op) fseeko(f_, 0, SEEK_CUR);
    last_ = op;
  }
  std::FILE* f_;
  Op last_ = Op::none;
};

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
  auto host = resolve_existing(m, *parsed);
  if (!host || !is_folder(*host)) return false;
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

void Machine::swap_diskette(int drive) {
  DisketteDrive* d = drive == 0 ? &config_.floppy_a : drive == 1 ? &config_.floppy_b : nullptr;
  if (d == nullptr || d->diskettes.empty()) return;
  d->inserted = (d->inserted + 1) % d->diskettes.size();
  dos_->cwd[static_cast<std::size_t>(drive)] = "\\";
}

namespace {

// Lists the files of `folder` that match the search's pattern, in the folder's sorted order.
void list_matches(const fs::path& folder, FindData& found) {
  found.matches.clear();
  auto add = [&found](const std::string& name, const fs::path& host) {
    // Only a regular file has a size, so this one look-up also tells the kind.
    std::error_code ec;
    const auto size = fs::file_size(host, ec);
    if (ec) return;
    found.matches.emplace_back(name, static_cast<uint32_t>(std::min<uintmax_t>(size, UINT32_MAX)));
  };
  if (dos_valid_name(found.pattern)) {
    // A plain name matches one entry at most: look it up rather than list the folder.
    const std::string name = to_upper(found.pattern);
    auto host = find_entry(folder, name);
    if (host && dos_name_matches(found.pattern, name)) add(name, *host);
  } else {
    for (const DosEntry& e : list_entries(folder)) {
      if (dos_name_matches(found.pattern, e.name)) add(e.name, e.host);
    }
  }
  found.listed = true;
}

}  // namespace

bool dos_find_first(const std::string& pattern, FindData& found) {
  Machine& m = current_machine();
  auto parsed = parse_dos_path(m, pattern, true);
  if (!parsed || parsed->leaf.empty()) return false;
  std::string leaf = parsed->leaf;
  parsed->parts.pop_back();
  auto folder = resolve_existing(m, *parsed);
  if (!folder || !is_folder(*folder)) return false;
  found.directory =
      std::string(1, static_cast<char>('A' + parsed->drive)) + ":" + join_dos_dir(parsed->parts);
  found.pattern = leaf;
  found.next = 0;
  list_matches(*folder, found);
  return dos_find_next(found);
}

bool dos_find_next(FindData& found) {
  if (!found.listed) {
    Machine& m = current_machine();
    auto parsed = parse_dos_path(m, found.directory, false);
    if (!parsed) return false;
    auto folder = resolve_existing(m, *parsed);
    if (!folder || !is_folder(*folder)) return false;
    list_matches(*folder, found);
  }
  // `next` counts the matches given.
  if (found.next >= found.matches.size()) return false;
  found.name = found.matches[found.next].first;
  found.size = found.matches[found.next].second;
  ++found.next;
  return true;
}

bool dos_file_exists(const std::string& name) {
  return existing_file(current_machine(), name).has_value();
}

bool dos_remove(const std::string& name) {
  auto host = existing_file(current_machine(), name);
  std::error_code ec;
  return host && fs::remove(*host, ec) && !ec;
}

bool dos_rename(const std::string& from, const std::string& to) {
  Machine& m = current_machine();
  auto source = existing_file(m, from);
  auto to_path = parse_dos_path(m, to, false);
  auto from_path = parse_dos_path(m, from, false);
  if (!source || !to_path || to_path->drive != from_path->drive) return false;
  auto target = resolve_target(m, *to_path);
  if (!target) return false;
  fs::path destination = target->folder / target->name;
  std::error_code ec;
  if (target->entry) {
    if (!is_regular(*target->entry)) return false;
    // Renaming a file onto itself only changes the case of its name.
    if (!fs::equivalent(*source, *target->entry, ec)) destination = *target->entry;
  }
  fs::rename(*source, destination, ec);
  return !ec;
}

std::unique_ptr<File> dos_open(const std::string& name, OpenMode mode) {
  Machine& m = current_machine();
  std::FILE* f = nullptr;
  if (mode == OpenMode::write) {
    auto path = parse_dos_path(m, name, false);
    if (!path) return nullptr;
    auto target = resolve_target(m, *path);
    if (!target) return nullptr;
    if (target->entry && !is_regular(*target->entry)) return nullptr;
    fs::path host = target->entry ? *target->entry : target->folder / target->name;
    f = std::fopen(host.c_str(), "wb");
  } else {
    auto host = existing_file(m, name);
    if (!host) return nullptr;
    f = std::fopen(host->c_str(), mode == OpenMode::read ? "rb" : "r+b");
  }
  if (f == nullptr) return nullptr;
  return std::make_unique<HostFile>(f);
}

}  // namespace pc
