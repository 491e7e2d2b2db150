#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Linux console fonts (PSF1 and PSF2, gzip-compressed or not), as the font tools read them.
namespace psf {

struct Font {
  int width = 0, height = 0;   // pixels of a glyph
  std::size_t glyph_size = 0;  // bytes of a glyph: height rows of (width + 7) / 8 bytes
  std::vector<std::vector<uint8_t>> glyphs;
  // For each glyph, the single code points its Unicode table lists for it, its own first and
  // then the stand-ins; empty for a font without a table. Sequences are left out.
  std::vector<std::vector<char32_t>> code_points;
  bool has_unicode_table = false;
};

// Reads the font at `path`; nothing, with the reason in `error`, when it cannot be read or is
// not a whole PSF font.
std::optional<Font> read(const std::string& path, std::string& error);

}  // namespace psf
