// Places inside the drives' folders, links followed inside them only, folders opened without
// following links.
#include "pc/dos_host.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#if defined(__linux__) && __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

#include <cerrno>
#include <deque>
#include <filesystem>
#include <memory>
#include <system_error>

namespace pc {

namespace {

// Links followed in one resolution at most, as the host's own path walk allows.
constexpr int max_links = 40;

int64_t nanoseconds(const struct timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + static_cast<int64_t>(t.tv_nsec);
}

// `start` and the names after it, '/' between them.
std::string joined(std::string start, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (!start.empty() && start.back() != '/') start.push_back('/');
    start += name;
  }
  return start;
}

bool read_link(const Place& link, std::string& target) {
  char buffer[PATH_MAX];
  UniqueFd folder;
  int at = link.base;
  std::string name = link.from_base();
  if (link.names.size() > 1) {
    // Read in its folder, opened name by name, as every look below the drive's folder is.
    folder = open_folder(link.parent());
    if (!folder.valid()) return false;
    at = folder.get();
    name = link.names.back();
  }
  const ssize_t n = ::readlinkat(at, name.c_str(), buffer, sizeof buffer);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return false;
  target.assign(buffer, static_cast<std::size_t>(n));
  return true;
}

// The names below the drive's folder that an absolute link target names, or false when it names
// a place outside. The folder is compared as configured and as the host resolves it.
bool inside_names(const std::string& root, const std::string& target,
                  std::vector<std::string>& names) {
  namespace fs = std::filesystem;
  const std::string wanted = fs::path(target).lexically_normal().generic_string();
  std::vector<std::string> roots;
  std::error_code ec;
  roots.push_back(fs::absolute(root, ec).lexically_normal().generic_string());
  if (std::unique_ptr<char, decltype(&::free)> real(::realpath(root.c_str(), nullptr), ::free);
      real) {
    roots.emplace_back(real.get());
  }
  for (std::string r : roots) {
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    const bool same = wanted == r || wanted == r + "/";
    if (!same && wanted.compare(0, r.size() + 1, r + "/") != 0) continue;
    names.clear();
    std::size_t start = r.size() + 1;
    while (start < wanted.size()) {
      std::size_t end = wanted.find('/', start);
      if (end == std::string::npos) end = wanted.size();
      if (end > start) names.push_back(wanted.substr(start, end - start));
      start = end + 1;
    }
    return true;
  }
  return false;
}

// Puts the names of `target` in front of those still to be walked.
void splice(const std::string& target, std::deque<std::string>& pending) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = target.find('/', start);
    if (end == std::string::npos) end = target.size();
    parts.push_back(target.substr(start, end - start));
    if (end == target.size()) break;
    start = end + 1;
  }
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) pending.push_front(*it);
}

}  // namespace

std::string Place::host_path() const { return joined(*root, names); }

std::string Place::from_base() const {
  if (base == AT_FDCWD) return host_path();
  if (names.empty()) return ".";
  return joined(std::string(), names);
}

namespace {

// fstatat of the place's last name in its folder, the folders on the way opened without following
// a link; `flags` for the drive's folder itself.
int stat_below(const Place& place, struct stat& st, int flags) {
  if (place.names.size() <= 1) {
    const int last = place.names.empty() ? flags : AT_SYMLINK_NOFOLLOW;
    return ::fstatat(place.base, place.from_base().c_str(), &st, last);
  }
  const UniqueFd folder = open_folder(place.parent());
  if (!folder.valid()) return -1;
  return ::fstatat(folder.get(), place.names.back().c_str(), &st, AT_SYMLINK_NOFOLLOW);
}

}  // namespace

int Place::stat(struct stat& st) const { return stat_below(*this, st, 0); }

int Place::lstat(struct stat& st) const { return stat_below(*this, st, AT_SYMLINK_NOFOLLOW); }

Place Place::child(const std::string& name) const {
  Place p;
  p.root = root;
  p.base = base;
  p.names.reserve(names.size() + 1);
  p.names = names;
  p.names.push_back(name);
  return p;
}

Place Place::parent() const {
  Place p = *this;
  if (!p.names.empty()) p.names.pop_back();
  return p;
}

FileStamp host_stamp(const struct stat& st) {
  FileStamp s;
  s.device = static_cast<uint64_t>(st.st_dev);
  s.inode = static_cast<uint64_t>(st.st_ino);
  s.modified_ns = nanoseconds(st.st_mtim);
  s.changed_ns = nanoseconds(st.st_ctim);
  s.size = static_cast<int64_t>(st.st_size);
  s.links = static_cast<uint64_t>(st.st_nlink);
  return s;
}

bool stamp_lasts(const FileStamp& stamp, int64_t now) {
  constexpr int64_t coarsest_tick_ns = 2'000'000'000;
  return now - stamp.modified_ns >= coarsest_tick_ns;
}

int64_t host_now() {
  struct timespec t {};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return nanoseconds(t);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int UniqueFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void UniqueFd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

UniqueFd open_folder(const Place& place) {
  UniqueFd fd(place.base == AT_FDCWD
                  ? ::open(place.root->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                  : ::openat(place.base, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (const std::string& name : place.names) {
    if (!fd.valid()) break;
    fd =
        UniqueFd(::openat(fd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return fd;
}

namespace {
std::function<void()>& check_to_open_act() {
  static std::function<void()> act;
  return act;
}
}  // namespace

void between_check_and_open() {
  if (const auto& act = check_to_open_act()) act();
}

void set_between_check_and_open(std::function<void()> act) { check_to_open_act() = std::move(act); }

UniqueFd open_entry(const Place& place, int flags) {
  between_check_and_open();
  if (place.names.empty()) return UniqueFd();
  const UniqueFd folder = open_folder(place.parent());
  if (!folder.valid()) return UniqueFd();
  return UniqueFd(::openat(folder.get(), place.names.back().c_str(),
                           flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
}

UniqueFd open_without_links(int folder, const std::string& path, int flags) {
#if defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
  static bool unavailable = false;  // an old kernel, or a sandbox that forbids the call
  if (unavailable) return UniqueFd();
  open_how how{};
  how.flags = static_cast<uint64_t>(flags);
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
  const long fd = ::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how);
  if (fd < 0 && (errno == ENOSYS || errno == EPERM)) unavailable = true;
  return UniqueFd(static_cast<int>(fd));
#else
  (void)folder;
  (void)path;
  (void)flags;
  return UniqueFd();
#endif
}

LinkTarget follow_link(const Place& link) {
  LinkTarget result;
  result.place = link;
  std::vector<std::string>& names = result.place.names;
  std::deque<std::string> pending;
  int links = 0;

  // Each link met is replaced by its target, walked from the link's folder (or from the drive's
  // folder for an absolute target), name by name, so that nothing is looked at outside.
  auto enter_link = [&]() {
    std::string target;
    if (++links > max_links || !read_link(result.place, target)) return false;
    names.pop_back();
    if (target.front() == '/') {
      if (!inside_names(*link.root, target, names)) return false;
      target.clear();
    }
    splice(target, pending);
    return true;
  };
  if (!enter_link()) return result;

  struct stat st {};
  bool at_folder = true;  // whether `names` is known to be a folder
  bool looked = false;
  while (!pending.empty()) {
    const std::string name = pending.front();
    pending.pop_front();
    if (!at_folder) {
      result.end = LinkEnd::missing;  // a name below something that is no folder
      return result;
    }
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (names.empty()) return result;  // above the drive's folder
      names.pop_back();
      looked = false;
      continue;
    }
    names.push_back(name);
    if (result.place.lstat(st) != 0) {
      result.end = LinkEnd::missing;
      return result;
    }
    looked = true;
    if (S_ISLNK(st.st_mode)) {
      if (!enter_link()) return result;
      looked = false;
      continue;
    }
    at_folder = S_ISDIR(st.st_mode);
    if (!at_folder && !S_ISREG(st.st_mode) && pending.empty()) return result;  // not a file
  }
  if (!looked && result.place.stat(st) != 0) {
    result.end = LinkEnd::missing;
    return result;
  }
  result.st = st;
  result.end = S_ISDIR(st.st_mode) ? LinkEnd::folder : LinkEnd::file;
  return result;
}

}  // namespace pc
