#pragma once
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A folder the program writes its own files into (print jobs, screenshots), opened once for a
// set of files. Files are always made new through the open folder, only where nothing has their
// name: never through a link, never over another file, and nothing there is ever removed but
// what this folder made. An output folder in the home is reached from the home held open since
// the start, so that a link put in the home's place, or in the folder's, cannot lead the files
// elsewhere.
namespace host {

class OutputFolder {
 public:
  OutputFolder() = default;
  ~OutputFolder() { close(); }
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Holds the existing folder `dir` open (a home that output folders must not lead out of).
  // False with the reason in `why`.
  bool hold(const std::filesystem::path& dir, std::string& why);
  // Opens `dir`, making it when missing. With `inside` given (a held home), the folder must lie
  // inside that once every link on the way is followed: a link leading elsewhere is refused.
  // False with the reason in `why`.
  bool open(const std::filesystem::path& dir, const OutputFolder* inside, std::string& why);
  void close();
  bool is_open() const { return fd_ >= 0; }

  // The names of the folder's entries.
  std::vector<std::string> names() const;
  // A new, empty file of that name for writing, made only where no entry has the name. Null
  // when the name is taken (`taken` set) or the file cannot be made (the reason in `why`).
  FILE* create(const std::string& name, std::string& why, bool& taken);
  // Gives the file `from` the name `to`, only where no entry has that name. False when `to` is
  // taken (`taken` set) or the move fails (the reason in `why`).
  bool move(const std::string& from, const std::string& to, std::string& why, bool& taken);
  // A file of a name that is given, not chosen (a scripted shot): written whole through `write`
  // into a new file beside it (`write` closes the file, and says whether all reached it), then
  // put in the place of whatever entry has the name, which is replaced, never followed or
  // written into. False with the reason in `why`, and nothing left of the new file.
  bool write_replacing(const std::string& name, const std::function<bool(FILE*)>& write,
                       std::string& why);
  void remove(const std::string& name);
  std::filesystem::path path(const std::string& name) const { return dir_ / name; }

 private:
  // Where the open folder is now, links followed; empty when the host cannot tell.
  std::filesystem::path where_now() const;

  int fd_ = -1;
  std::filesystem::path dir_;
};

}  // namespace host
