#include "tools/fmrtool/home_documents.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "document/fmr.h"
#include "document/info_block.h"
#include "document/memory_file.h"

namespace fs = std::filesystem;

namespace fmrtool {
namespace {

// The information block of a document file; empty when it has none or cannot be read.
std::vector<uint8_t> info_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  MemoryFile memory(std::move(bytes));
  FmrHeader header;
  std::vector<uint8_t> block;
  int16_t length = 0;
  if (!fmr_read_header(memory, header) || !doc_read_info_file(memory, block, &length)) return {};
  return block;
}

}  // namespace

std::string upper_case(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

fs::path home_side(const fs::path& home, const std::string& side) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(home, ec))
    if (e.is_directory(ec) && !e.is_symlink(ec) && upper_case(e.path().filename().string()) == side)
      return e.path();
  return {};
}

std::vector<HomeDocument> home_documents(const fs::path& home) {
  std::vector<HomeDocument> docs;
  for (const std::string side : {"LESSON", "ILLUS"}) {
    const fs::path folder = home_side(home, side);
    if (folder.empty()) continue;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
      if (!e.is_regular_file(ec) || upper_case(e.path().extension().string()) != ".FMR") continue;
      HomeDocument d;
      d.side = folder.filename().string();
      d.name = e.path().filename().string();
      const auto info = info_of(e.path());
      const int16_t kind = info.empty() ? -1 : info_kind(info);
      d.catalogued = kind == 0 || kind == kind_lesson;
      d.lesson = info.empty() ? 0 : info_lesson_number(info);
      docs.push_back(std::move(d));
    }
  }
  std::sort(docs.begin(), docs.end(), [](const HomeDocument& a, const HomeDocument& b) {
    return a.side != b.side ? a.side < b.side : a.name < b.name;
  });
  return docs;
}

std::string side_for_kind(int16_t kind) {
  if (kind == 0 || kind == kind_lesson) return "LESSON";
  if (kind == kind_illustration) return "ILLUS";
  return {};
}

int16_t free_lesson_number(const fs::path& home, int16_t from) {
  std::set<int> taken;
  for (const auto& d : home_documents(home))
    if (d.catalogued) taken.insert(d.lesson);
  int n = from;
  while (taken.count(n) && n < 32766) ++n;
  return static_cast<int16_t>(n);
}

}  // namespace fmrtool
