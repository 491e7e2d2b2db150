/*
 * Builds a throwaway home on disk and replaces one document in it as often as asked. make creates
 * and fills the folder and must succeed before put, which builds its paths from path_. Each put
 * leaves document_ naming the file it placed, so that the next one can find it; the destructor
 * deletes the whole folder.
 */
#include "tools/fmrtool/staged_home.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "tools/fmrtool/home_documents.h"

namespace fs = std::filesystem;

namespace fmrtool {
bool StagedHome::make(const fs::path& from, const std::string& name, std::string& error) {
  const char* tmp = std::getenv("TMPDIR");
  // A relative TMPDIR is passed over for /tmp. mkdtemp writes the final name over the X's in this
  // string.
  std::string pattern =
      std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/fmrtool-home-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a temporary folder in " + fs::path(pattern).parent_path().string();
    return false;
  }
  // Set before the copying starts, so that the destructor also clears a half-filled folder.
  path_ = pattern;
  std::error_code ec;
  if (fs::is_regular_file(from / "standard.fnt", ec))
    fs::copy_file(from / "standard.fnt", path_ / "standard.fnt", ec);
  for (const std::string side : {"LESSON", "ILLUS"}) {
    fs::create_directory(path_ / side, ec);
    const fs::path folder = home_side(from, side);
    if (folder.empty()) continue;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
      // Only the file's side of the comparison is upper-cased, so name must come in capitals:
      // DRILL.FMR leaves out drill.fmr.
      if (!e.is_regular_file() || e.is_symlink() ||
          upper_case(e.path().filename().string()) == name)
        continue;
      fs::copy_file(e.path(), path_ / side / e.path().filename(), ec);
      if (ec) break;
    }
  }
  if (ec) {
    error = "cannot copy " + from.string() + " to try the document in: " + ec.message();
    return false;
  }
  return true;
}

StagedHome::~StagedHome() {
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

bool StagedHome::put(const std::string& name, int16_t kind, const std::vector<uint8_t>& bytes,
                     std::string& error) {
  const std::string side = side_for_kind(kind).empty() ? "LESSON" : side_for_kind(kind);
  const fs::path target = path_ / side / name;
  // In the target's own folder, because rename cannot cross file systems.
  const fs::path part = path_ / side / ("." + name + ".new");
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      error = "cannot write " + part.string();
      return false;
    }
  }
  std::error_code ec;
  // A change of kind moves the document to the other side.
  if (!document_.empty() && document_ != target) fs::remove(document_, ec);
  fs::rename(part, target, ec);
  if (ec) {
    error = "cannot write " + target.string() + ": " + ec.message();
    return false;
  }
  document_ = target;
  return true;
}

}  // namespace fmrtool
