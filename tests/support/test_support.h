#pragma once
// Shared helpers for the tests.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace test_support {
// A fresh, empty folder under the system's temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The whole of a file as it is on the disk; empty when it cannot be read.
std::string file_text(const std::filesystem::path& path);

// How a child process ended: its exit status, or the signal that ended it.
struct ChildEnd {
  bool exited = false;
  int status = 0;  // the exit status when exited, else the signal
};
// Runs `body` in a child process whose address space is limited to `limit` bytes (no limit
// when 0); the child's exit status is what `body` answers.
ChildEnd in_child(const std::function<int()>& body, std::size_t limit = 0);
// The address space this process takes now, in bytes.
std::size_t address_space_in_use();
// Whether a limit on the address space can be tried here: AddressSanitizer reserves terabytes
// of shadow memory at start, so that no limit below that lets a sanitized program run.
bool address_limits_work();
}  // namespace test_support
