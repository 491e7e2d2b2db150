#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A program home made for trying one document: a copy of a home (the font, LESSON/ and ILLUS/)
// in a temporary folder, with the document put in beside the others. Removed with the object.
namespace fmrtool {

class StagedHome {
 public:
  // Copies `from`'s font and documents, leaving out any file called `name` (NAME.FMR), which
  // the staged document replaces. False, saying why, when the copy cannot be made.
  bool make(const std::filesystem::path& from, const std::string& name, std::string& error);
  ~StagedHome();
  StagedHome() = default;
  StagedHome(const StagedHome&) = delete;
  StagedHome& operator=(const StagedHome&) = delete;

  // Puts the document's bytes into LESSON/ or ILLUS/ as its kind says (other kinds go to
  // LESSON/, as overlays and the title page do), whole: written beside its place, then moved
  // there, so that a reader sees the old document or the new one.
  bool put(const std::string& name, int16_t kind, const std::vector<uint8_t>& bytes,
           std::string& error);

  const std::filesystem::path& path() const { return path_; }
  // Where the staged document is, once put.
  const std::filesystem::path& document() const { return document_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path document_;
};

}  // namespace fmrtool
