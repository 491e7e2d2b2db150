#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/fmrtool/staged_home.h"

// `fmrtool preview SRC`: the document as the tutorial shows it, in a window or the terminal
// (or headless, by a script), shown again each time its source or a picture file is saved.
namespace fmrtool {

// Follows a source: compiles it into a staged copy of a home whenever it or one of its picture
// files changes, and says what lint finds in it, by file and line.
class SourceFollower {
 public:
  using Findings = std::vector<std::string>;
  SourceFollower(std::filesystem::path source, std::function<void(const Findings&)> tell);

  // Stages `home` with the source compiled into it; false, with why, when either fails.
  bool start(const std::filesystem::path& home, std::string& error);
  // Looks at the files (at most once in `every`): true when a changed source compiled and
  // the new document is staged. A source that does not compile leaves the last good one.
  bool poll();

  const std::string& name() const { return name_; }
  const std::filesystem::path& home() const { return stage_.path(); }
  static constexpr std::chrono::milliseconds every{25};

 private:
  struct Stamp {
    std::filesystem::path file;
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  std::vector<Stamp> stamps(const std::vector<std::filesystem::path>& files) const;
  bool build();  // compile and stage; findings told
  void lint();

  std::filesystem::path source_;
  std::function<void(const Findings&)> tell_;
  std::string name_;
  StagedHome stage_;
  std::vector<std::filesystem::path> watched_;
  std::vector<Stamp> seen_;
  bool lint_due_ = false;
  Findings findings_;
  std::chrono::steady_clock::time_point last_poll_{};
};

int command_preview(const std::vector<std::string>& args);

}  // namespace fmrtool
