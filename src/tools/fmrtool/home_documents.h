#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The documents of a program home (LESSON/ and ILLUS/), as fmrtool's authoring commands see
// them: which names and lesson numbers are taken, and by what.
namespace fmrtool {

struct HomeDocument {
  std::string side;         // "LESSON" or "ILLUS", as the home spells the folder
  std::string name;         // the file name as stored
  bool catalogued = false;  // of a lesson kind: listed by its number
  int16_t lesson = 0;
};

// A name as DOS compares it: a to z in capitals.
std::string upper_case(std::string s);

// The folder below the home whose name is `side` in any case, or empty.
std::filesystem::path home_side(const std::filesystem::path& home, const std::string& side);

// Every .FMR file of both sides; one that cannot be read counts as taking its name only.
std::vector<HomeDocument> home_documents(const std::filesystem::path& home);

// The side a document of this kind goes to: LESSON for lessons (kind 0 or 1), ILLUS for
// illustrations, empty for any other kind.
std::string side_for_kind(int16_t kind);

// The first lesson number from `from` on that no catalogued document of the home uses.
int16_t free_lesson_number(const std::filesystem::path& home, int16_t from);

}  // namespace fmrtool
