#pragma once
#include <string>

// The manual pages fore-mentor(1) and fmrtool(1), in man(7) roff, made from the same lists as
// --help and the README.
namespace docgen {

struct PageInfo {
  std::string version;  // "0.1.0"
  std::string date;     // "2026-12-20"
};

std::string fore_mentor_page(const PageInfo& info);
std::string fmrtool_page(const PageInfo& info);

}  // namespace docgen
