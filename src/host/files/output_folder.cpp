#include "host/files/output_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host {
namespace {

std::string errno_text(int error) { return std::strerror(error); }

bool lies_within(const std::filesystem::path& path, const std::filesystem::path& root) {
  return std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first == root.end();
}

// Where `path` leads with every link followed, a last one that leads nowhere yet included.
std::filesystem::path where_it_leads(std::filesystem::path path, std::error_code& ec) {
  for (int hops = 0; hops < 40; ++hops) {
    path = std::filesystem::weakly_canonical(path, ec);
    std::error_code missing;  // a path that does not exist yet is no link
    if (ec || !std::filesystem::is_symlink(std::filesystem::symlink_status(path, missing))) {
      return path;
    }
    const auto target = std::filesystem::read_symlink(path, ec);
    if (ec) return path;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return path;
}

// Renames `from` to `to` in the folder `fd` only where `to` is free.
int move_without_replacing(int fd, const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(fd, from, fd, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;  // else a file system that cannot say
#endif
  if (::linkat(fd, from, fd, to, 0) != 0) return -1;
  return ::unlinkat(fd, from, 0);
}

}  // namespace

bool OutputFolder::hold(const std::filesystem::path& dir, std::string& why) {
  close();
  fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    why = "cannot open the folder " + dir.string() + ": " + errno_text(error);
    return false;
  }
  dir_ = dir;
  return true;
}

std::filesystem::path OutputFolder::where_now() const {
  std::error_code ec;
  auto real = std::filesystem::canonical("/proc/self/fd/" + std::to_string(fd_), ec);
  if (ec) real = std::filesystem::canonical(dir_, ec);
  return ec ? std::filesystem::path() : real;
}

bool OutputFolder::open(const std::filesystem::path& dir, const OutputFolder* inside,
                        std::string& why) {
  close();
  std::error_code ec;
  if (inside == nullptr) {
    std::filesystem::create_directories(dir, ec);
    if (!hold(dir, why)) return false;
    return true;
  }
  const std::string outside =
      dir.string() + " leads outside the home folder " + inside->dir_.string();
  // The home where it is now, which is where it was at the start, whatever took its name since.
  const std::filesystem::path root = inside->where_now();
  if (root.empty()) {
    why = outside;
    return false;
  }
  std::filesystem::path at = dir;
  if (dir.has_filename() && dir.parent_path() == inside->dir_) {
    // A folder of the home itself, made and opened from the home, no link followed.
    const std::string name = dir.filename().string();
    if (::mkdirat(inside->fd_, name.c_str(), 0777) != 0 && errno != EEXIST) {
      const int error = errno;
      why = "cannot make the folder " + dir.string() + ": " + errno_text(error);
      return false;
    }
    fd_ = ::openat(inside->fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ >= 0) {
      dir_ = dir;
      return true;
    }
    at = root / name;  // a link, or no folder: looked at from where the home is
  }
  // Where the folder leads, links followed (as far as they lead anywhere), before anything is
  // made: a link leading out of the home is refused, even a dangling one.
  const auto target = where_it_leads(at, ec);
  if (ec || !lies_within(target, root)) {
    why = outside;
    return false;
  }
  if (::mkdir(at.c_str(), 0777) != 0 && errno != EEXIST) {
    // Inside the home only the folder itself is made; a link of that name makes nothing.
    const int error = errno;
    why = "cannot make the folder " + dir.string() + ": " + errno_text(error);
    return false;
  }
  fd_ = ::open(at.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    why = "cannot open the folder " + dir.string() + ": " + errno_text(error);
    return false;
  }
  // What was opened, looked at again: a link put in its place since the first look cannot
  // lead the files elsewhere, as they are made through the open folder.
  dir_ = dir;
  const auto real = where_now();
  if (real.empty() || !lies_within(real, root)) {
    close();
    why = outside;
    return false;
  }
  return true;
}

void OutputFolder::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::vector<std::string> OutputFolder::names() const {
  std::vector<std::string> names;
  const int fd = fd_ >= 0 ? ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (dir == nullptr) {
    if (fd >= 0) ::close(fd);
    return names;
  }
  while (const dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
  ::closedir(dir);
  return names;
}

FILE* OutputFolder::create(const std::string& name, std::string& why, bool& taken) {
  taken = false;
  const int fd =
      ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    taken = error == EEXIST;
    why = "cannot create " + path(name).string() + ": " + errno_text(error);
    return nullptr;
  }
  FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    why = "cannot write " + path(name).string() + ": " + errno_text(error);
    ::close(fd);
    remove(name);
  }
  return file;
}

bool OutputFolder::move(const std::string& from, const std::string& to, std::string& why,
                        bool& taken) {
  taken = false;
  if (move_without_replacing(fd_, from.c_str(), to.c_str()) == 0) return true;
  const int error = errno;
  taken = error == EEXIST;
  why = "cannot rename " + path(from).string() + " to " + to + ": " + errno_text(error);
  return false;
}

bool OutputFolder::write_replacing(const std::string& name, const std::function<bool(FILE*)>& write,
                                   std::string& why) {
  const std::string part = "." + name + ".new-" + std::to_string(::getpid());
  remove(part);  // one a run of the same number left behind
  bool taken = false;
  FILE* file = create(part, why, taken);
  if (file == nullptr) return false;
  if (!write(file)) {
    remove(part);
    why = "cannot write " + path(name).string();
    return false;
  }
  if (::renameat(fd_, part.c_str(), fd_, name.c_str()) != 0) {
    const int error = errno;
    remove(part);
    why = "cannot write " + path(name).string() + ": " + errno_text(error);
    return false;
  }
  return true;
}

void OutputFolder::remove(const std::string& name) {
  if (fd_ >= 0) ::unlinkat(fd_, name.c_str(), 0);
}

}  // namespace host
