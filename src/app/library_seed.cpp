#include "app/library_seed.h"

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
#include <sstream>
#include <system_error>

#include "pc/dos.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Path below the home ("LESSON/LESSON1.FMR") -> SHA-256 in hexadecimal.
using Record = std::map<std::string, std::string>;

std::string reason(int err) { return std::strerror(err); }

// A file descriptor closed when it goes.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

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

// The bytes of a regular file, read without following a link; nothing, with the reason, when
// it cannot be read or is something else.
std::optional<std::vector<uint8_t>> read_regular(const fs::path& file, std::string& error) {
  Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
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

// Writes `bytes` to a new file beside `file` and moves it to `file`, so that `file` is either
// as it was or complete. The new file's name is not a DOS name.
bool write_whole(const fs::path& file, const std::vector<uint8_t>& bytes, std::string& error) {
  const fs::path part =
      file.parent_path() / ("." + file.filename().string() + ".new-" + std::to_string(::getpid()));
  ::unlink(part.c_str());  // one a run of the same number left behind
  int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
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
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(part.c_str(), file.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(part.c_str());
    error = "cannot write " + file.string() + ": " + reason(err);
    return false;
  }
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
    auto bytes = read_regular(it->path(), error);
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

Place look(const fs::path& home, const std::string& relative) {
  fs::path at = home;
  const fs::path rel(relative);
  for (auto part = rel.begin(); part != rel.end(); ++part) {
    at /= *part;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(at, ec);
    if (!fs::exists(st)) return Place::missing;
    if (std::next(part) == rel.end()) return fs::is_regular_file(st) ? Place::file : Place::other;
    if (!fs::is_directory(st)) return Place::other;
  }
  return Place::other;
}

// Makes the folders above `relative` in the home (look() said none of them is a link).
bool make_folders(const fs::path& home, const std::string& relative, std::string& error) {
  fs::path at = home;
  const fs::path parent = fs::path(relative).parent_path();
  for (const auto& part : parent) {
    at /= part;
    if (::mkdir(at.c_str(), 0777) != 0 && errno != EEXIST) {
      error = "cannot make the folder " + at.string() + ": " + reason(errno);
      return false;
    }
  }
  return true;
}

Record read_record(const fs::path& file) {
  Record record;
  std::string ignored;
  auto bytes = read_regular(file, ignored);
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

bool write_record(const fs::path& file, const Record& record, std::string& error) {
  std::string text;
  for (const auto& [relative, sum] : record) text += sum + "  " + relative + "\n";
  return write_whole(file, std::vector<uint8_t>(text.begin(), text.end()), error);
}

// Brings one library file, whose checksum is `sum`, into the home; the record then says what
// the home holds of it.
bool seed_file(const fs::path& library, const fs::path& home, const std::string& relative,
               const std::string& sum, Record& record, SeedResult& result, std::string& error) {
  const auto recorded = record.find(relative);
  const fs::path target = home / relative;
  const Place place = look(home, relative);
  std::string now;  // the checksum of the home's regular file
  if (place == Place::file) {
    auto current = read_regular(target, error);
    if (!current) return false;
    now = sha256_hex(*current);
  }
  if (place == Place::file && now == sum) {
    record[relative] = sum;  // up to date
    return true;
  }
  const bool as_put_there = recorded != record.end() && recorded->second == now;
  if (place == Place::missing || (place == Place::file && as_put_there)) {
    auto bytes = read_regular(library / relative, error);
    if (!bytes || !make_folders(home, relative, error) || !write_whole(target, *bytes, error)) {
      return false;
    }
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
bool retire_file(const fs::path& home, const std::string& relative, const std::string& sum,
                 SeedResult& result, std::string& error) {
  if (look(home, relative) != Place::file) return true;
  auto current = read_regular(home / relative, error);
  if (!current) return false;
  if (sha256_hex(*current) != sum) return true;
  if (::unlink((home / relative).c_str()) != 0) {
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

  const fs::path record_file = home / library_record_name;
  const Record recorded = read_record(record_file);
  Record record = recorded;
  bool ok = true;
  for (const auto& [relative, sum] : files) {
    ok = seed_file(library, home, relative, sum, record, result, error);
    if (!ok) break;
  }
  for (auto entry = record.begin(); ok && entry != record.end();) {
    if (files.count(entry->first) != 0) {
      ++entry;
      continue;
    }
    ok = retire_file(home, entry->first, entry->second, result, error);
    if (ok) entry = record.erase(entry);
  }
  // Written only when it changed, so that a home on a read-only disk still starts.
  std::string record_error;
  if (record != recorded && !write_record(record_file, record, record_error) && ok) {
    error = record_error;
    ok = false;
  }
  return ok;
}

std::vector<std::string> library_files_recorded(const fs::path& home) {
  std::vector<std::string> files;
  for (const auto& [relative, sum] : read_record(home / library_record_name))
    files.push_back(relative);
  return files;
}

}  // namespace app
