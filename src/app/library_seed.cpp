#include "app/library_seed.h"

#include <dirent.h>
#include <fcntl.h>
#include <nettle/sha2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

#include "pc/dos.h"
#include "pc/dos_host.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Path below the home ("LESSON/LESSON1.FMR") -> SHA-256 in hexadecimal.
using Record = std::map<std::string, std::string>;

std::string reason(int err) { return std::strerror(err); }

// A file descriptor closed when it goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

std::string sha256_hex(const std::vector<uint8_t>& bytes) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, bytes.size(), bytes.data());
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, SHA256_DIGEST_SIZE, digest);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : digest) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

// The bytes of the regular file `name` in the folder `folder` (AT_FDCWD: a path), read without
// following a link; nothing, with the reason, when it cannot be read or is something else.
// `file` names it in the reason.
std::optional<std::vector<uint8_t>> read_regular(int folder, const std::string& name,
                                                 const fs::path& file, std::string& error) {
  Fd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
    error = "cannot read " + file.string() + ": " + reason(errno);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "cannot read " + file.string() + ": not a regular file";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + file.string() + ": " + reason(errno);
      return std::nullopt;
    }
    if (n == 0) return bytes;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
}

// The hidden name a file is written under before it is moved to `name`; not a DOS name.
std::string part_name(const std::string& name) {
  return "." + name + ".new-" + std::to_string(::getpid());
}

// Whether `entry` is what part_name gave for `name` in a run of any number.
bool is_part_of(const std::string& entry, const std::string& name) {
  const std::string start = "." + name + ".new-";
  return entry.size() > start.size() && entry.compare(0, start.size(), start) == 0 &&
         std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(start.size()), entry.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Writes `bytes` to a new file beside `name` in the folder `folder`, puts it on the disk and
// moves it to `name`, so that `name` is either as it was or complete. `file` names it in the
// reason.
bool write_whole(int folder, const std::string& name, const std::vector<uint8_t>& bytes,
                 const fs::path& file, std::string& error) {
  const std::string part = part_name(name);
  ::unlinkat(folder, part.c_str(), 0);  // one a run of the same number left behind
  int fd =
      ::openat(folder, part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "cannot write " + file.string() + ": " + reason(errno);
    return false;
  }
  std::size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // On the disk before its name is: a crash never leaves the name on an empty file.
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::renameat(folder, part.c_str(), folder, name.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlinkat(folder, part.c_str(), 0);
    error = "cannot write " + file.string() + ": " + reason(err);
    return false;
  }
  ::fsync(folder);  // the new name, on the disk too
  return true;
}

// DOS names compare equal ignoring the case of a to z.
bool reserved_for_the_person(std::string name) {
  for (char& c : name) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return name == "PRINTER.DAT" || name == "SCREENSHOTS" || name == "PRINTS";
}

// Whether `relative` ("LESSON/LESSON1.FMR") is a path the seeding may touch: every component
// a DOS name, the first not one of the person's own.
bool seedable(const std::string& relative) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = relative.find('/', start);
    parts.push_back(relative.substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (reserved_for_the_person(parts.front())) return false;
  return std::all_of(parts.begin(), parts.end(),
                     [](const std::string& p) { return pc::dos_valid_name(p); });
}

// The library's files by path, with their bytes' checksums.
bool list_library(const fs::path& library, Record& files, std::string& error) {
  std::error_code ec;
  fs::recursive_directory_iterator it(library, fs::directory_options::none, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string relative = it->path().lexically_relative(library).generic_string();
    const fs::file_status st = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_directory(st)) {
      if (!seedable(relative)) it.disable_recursion_pending();
      continue;
    }
    if (!fs::is_regular_file(st) || !seedable(relative)) continue;  // links, devices, others
    auto bytes = read_regular(AT_FDCWD, it->path(), it->path(), error);
    if (!bytes) return false;
    files[relative] = sha256_hex(*bytes);
  }
  if (ec) {
    error = "cannot read the lesson library " + library.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// What stands at a path of the home.
enum class Place {
  missing,  // nothing, and every folder above it is a real folder or missing
  file,     // a regular file
  other,    // a folder, a link or another kind of entry, or a link or file above it
};

// The folder of a path of the home ("LESSON/LESSON1.FMR": LESSON), reached from the home's
// descriptor name by name, never through a link, so that a folder swapped for a link meanwhile
// leads nowhere.
struct Folder {
  Fd fd;                 // invalid when it is not there
  bool missing = false;  // when it is not: because a folder on the way is missing
  std::string leaf;      // the path's last name
};

// Opens the folder of `relative`; with `make`, the folders missing on the way are made.
Folder open_folder_of(int home, const std::string& relative, bool make, std::string& error) {
  std::vector<std::string> parts;
  for (const auto& part : fs::path(relative)) parts.push_back(part.string());
  Folder folder;
  folder.leaf = parts.back();
  parts.pop_back();
  folder.fd = Fd(::openat(home, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  fs::path at;
  for (const std::string& part : parts) {
    at /= part;
    if (make && ::mkdirat(folder.fd.get(), part.c_str(), 0777) != 0 && errno != EEXIST) {
      error = "cannot make the folder " + at.string() + ": " + reason(errno);
      folder.fd = Fd();
      return folder;
    }
    Fd next(
        ::openat(folder.fd.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const int err = errno;
    folder.fd = std::move(next);
    if (!folder.fd.valid()) {
      folder.missing = err == ENOENT;
      if (make) error = "cannot open the folder " + at.string() + ": " + reason(err);
      return folder;
    }
  }
  return folder;
}

// What stands at the path's last name in its folder.
Place look(const Folder& folder) {
  if (!folder.fd.valid()) return folder.missing ? Place::missing : Place::other;
  struct stat st {};
  if (::fstatat(folder.fd.get(), folder.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? Place::missing : Place::other;
  }
  return S_ISREG(st.st_mode) ? Place::file : Place::other;
}

// Removes what runs killed while they wrote left of the names `names` in `folder`.
void remove_leftovers(int folder, const std::set<std::string>& names) {
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (dir == nullptr) {
    if (fd >= 0) ::close(fd);
    return;
  }
  std::vector<std::string> leftovers;
  while (const dirent* e = ::readdir(dir)) {
    const std::string entry = e->d_name;
    const auto dot = entry.rfind(".new-");
    if (entry.size() < 2 || entry[0] != '.' || dot == std::string::npos) continue;
    const std::string name = entry.substr(1, dot - 1);
    if (names.count(name) != 0 && is_part_of(entry, name)) leftovers.push_back(entry);
  }
  for (const std::string& entry : leftovers) ::unlinkat(::dirfd(dir), entry.c_str(), 0);
  ::closedir(dir);
}

// Removes the leftovers of the files the library puts in the home, and of the record, in every
// folder of theirs that is there.
void remove_all_leftovers(int home, const Record& files) {
  std::map<fs::path, std::set<std::string>> by_folder;  // "LESSON" -> {"LESSON1.FMR", ...}
  for (const auto& entry : files) {
    const fs::path relative(entry.first);
    by_folder[relative.parent_path()].insert(relative.filename().string());
  }
  by_folder[fs::path()].insert(library_record_name);
  for (const auto& [place, names] : by_folder) {
    std::string ignored;
    const Folder folder = open_folder_of(home, (place / "x").string(), false, ignored);
    if (folder.fd.valid()) remove_leftovers(folder.fd.get(), names);
  }
}

Record read_record(int home) {
  Record record;
  std::string ignored;
  auto bytes = read_regular(home, library_record_name, library_record_name, ignored);
  if (!bytes) return record;  // none yet: every file that differs from the library is kept
  std::istringstream in(std::string(bytes->begin(), bytes->end()));
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 67 || line.compare(64, 2, "  ") != 0) continue;
    const std::string sum = line.substr(0, 64), relative = line.substr(66);
    const bool hex = std::all_of(sum.begin(), sum.end(), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
    if (hex && seedable(relative)) record[relative] = sum;
  }
  return record;
}

bool write_record(int home, const fs::path& file, const Record& record, std::string& error) {
  std::string text;
  for (const auto& [relative, sum] : record) text += sum + "  " + relative + "\n";
  return write_whole(home, library_record_name, std::vector<uint8_t>(text.begin(), text.end()),
                     file, error);
}

// Brings one library file, whose checksum is `sum`, into the home; the record then says what
// the home holds of it.
bool seed_file(const fs::path& library, int home_fd, const fs::path& home,
               const std::string& relative, const std::string& sum, Record& record,
               SeedResult& result, std::string& error) {
  const auto recorded = record.find(relative);
  const fs::path target = home / relative;
  Folder folder = open_folder_of(home_fd, relative, false, error);
  const Place place = look(folder);
  std::string now;  // the checksum of the home's regular file
  if (place == Place::file) {
    auto current = read_regular(folder.fd.get(), folder.leaf, target, error);
    if (!current) return false;
    now = sha256_hex(*current);
  }
  if (place == Place::file && now == sum) {
    record[relative] = sum;  // up to date
    return true;
  }
  const bool as_put_there = recorded != record.end() && recorded->second == now;
  if (place == Place::missing || (place == Place::file && as_put_there)) {
    auto bytes = read_regular(AT_FDCWD, library / relative, library / relative, error);
    if (!bytes) return false;
    pc::between_check_and_open();
    if (!folder.fd.valid()) {
      folder = open_folder_of(home_fd, relative, true, error);
      if (!folder.fd.valid()) return false;
    }
    if (!write_whole(folder.fd.get(), folder.leaf, *bytes, target, error)) return false;
    ++(place == Place::missing ? result.added : result.updated);
    // What was written, should the library have changed since it was listed.
    record[relative] = sha256_hex(*bytes);
    return true;
  }
  // The person's own version: said once for each new version of the library's.
  if (recorded == record.end() || recorded->second != sum) result.kept.push_back(relative);
  record[relative] = sum;
  return true;
}

// A file the library no longer has goes from the home too when it is as the library put it.
bool retire_file(int home_fd, const fs::path& home, const std::string& relative,
                 const std::string& sum, SeedResult& result, std::string& error) {
  const Folder folder = open_folder_of(home_fd, relative, false, error);
  if (look(folder) != Place::file) return true;
  auto current = read_regular(folder.fd.get(), folder.leaf, home / relative, error);
  if (!current) return false;
  if (sha256_hex(*current) != sum) return true;
  if (::unlinkat(folder.fd.get(), folder.leaf.c_str(), 0) != 0) {
    error = "cannot remove " + (home / relative).string() + ": " + reason(errno);
    return false;
  }
  ++result.removed;
  return true;
}

}  // namespace

bool seed_home(const fs::path& library, const fs::path& home, SeedResult& result,
               std::string& error) {
  Record files;
  if (!list_library(library, files, error)) return false;
  if (files.empty()) {
    error = "the lesson library " + library.string() + " holds no files";
    return false;
  }
  std::error_code ec;
  fs::create_directories(home, ec);
  Fd folder(::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (ec || folder.get() < 0) {
    error = "cannot make the folder " + home.string() + ": " + (ec ? ec.message() : reason(errno));
    return false;
  }
  // Two programs starting at once bring the home up to date one after the other.
  while (::flock(folder.get(), LOCK_EX) != 0 && errno == EINTR) {
  }

  // What a run killed while it wrote left behind: every other run holding the lock has ended.
  remove_all_leftovers(folder.get(), files);
  const fs::path record_file = home / library_record_name;
  const Record recorded = read_record(folder.get());
  Record record = recorded;
  bool ok = true;
  for (const auto& [relative, sum] : files) {
    ok = seed_file(library, folder.get(), home, relative, sum, record, result, error);
    if (!ok) break;
  }
  for (auto entry = record.begin(); ok && entry != record.end();) {
    if (files.count(entry->first) != 0) {
      ++entry;
      continue;
    }
    ok = retire_file(folder.get(), home, entry->first, entry->second, result, error);
    if (ok) entry = record.erase(entry);
  }
  // Written only when it changed, so that a home on a read-only disk still starts.
  std::string record_error;
  if (record != recorded && !write_record(folder.get(), record_file, record, record_error) && ok) {
    error = record_error;
    ok = false;
  }
  return ok;
}

std::vector<std::string> library_files_recorded(const fs::path& home) {
  std::vector<std::string> files;
  const Fd folder(::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return files;
  for (const auto& [relative, sum] : read_record(folder.get())) files.push_back(relative);
  return files;
}

}  // namespace app
