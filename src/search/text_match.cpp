#include "search/text_match.h"

#include <algorithm>
#include <cstddef>

int text_match(std::span<const uint8_t> text, int count, std::string_view search) {
  if (text.data() == nullptr || count <= 0 || search.empty()) return -1;
  const std::size_t length = search.size();
  if (text.size() < length) return -1;
  // A start beyond this leaves too few readable bytes for the whole search text.
  const std::size_t last = std::min(static_cast<std::size_t>(count) - 1, text.size() - length);
  const auto first = static_cast<uint8_t>(search[0]);
  for (std::size_t p = 0; p <= last; ++p) {
    if (!char_matches(first, text[p])) continue;
    std::size_t k = 1;
    while (k < length && char_matches(static_cast<uint8_t>(search[k]), text[p + k])) ++k;
    if (k == length) return static_cast<int>(p);
  }
  return -1;
}
