#include "tools/fontgen/psf.h"

#include <zlib.h>

#include <array>

namespace psf {
namespace {

using Bytes = std::vector<uint8_t>;

std::optional<Bytes> read_gzip_or_plain(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");  // reads an uncompressed file as it is
  if (!f) return std::nullopt;
  Bytes bytes;
  std::array<uint8_t, 65536> chunk{};
  int n = 0;
  while ((n = gzread(f, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0)
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
  const bool failed = n < 0;
  gzclose(f);
  if (failed) return std::nullopt;
  return bytes;
}

uint32_t le32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Decodes one UTF-8 sequence at `at`, moving past it; nothing for a malformed one.
std::optional<char32_t> decode_utf8(const Bytes& b, std::size_t& at) {
  const uint8_t first = b[at++];
  const int more = first < 0x80             ? 0
                   : (first & 0xE0) == 0xC0 ? 1
                   : (first & 0xF0) == 0xE0 ? 2
                   : (first & 0xF8) == 0xF0 ? 3
                                            : -1;
  if (more < 0) return std::nullopt;
  char32_t c = more == 0 ? first : first & (0x3F >> more);
  for (int i = 0; i < more; ++i) {
    if (at >= b.size() || (b[at] & 0xC0) != 0x80) return std::nullopt;
    c = c << 6 | (b[at++] & 0x3F);
  }
  return c;
}

// PSF1's table: for each glyph 16-bit code points, FFFE before each sequence, FFFF at the end.
void read_psf1_table(const Bytes& b, std::size_t at, Font& font) {
  for (auto& points : font.code_points) {
    if (at + 1 >= b.size()) break;
    bool in_sequence = false;
    while (at + 1 < b.size()) {
      const char32_t u = b[at] | b[at + 1] << 8;
      at += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) in_sequence = true;
      if (!in_sequence) points.push_back(u);
    }
  }
}

// PSF2's table: for each glyph UTF-8 code points, FE before each sequence, FF at the end.
void read_psf2_table(const Bytes& b, std::size_t at, Font& font) {
  for (auto& points : font.code_points) {
    if (at >= b.size()) break;
    bool in_sequence = false;
    while (at < b.size()) {
      if (b[at] == 0xFF) {
        ++at;
        break;
      }
      if (b[at] == 0xFE) {
        ++at;
        in_sequence = true;
        continue;
      }
      const auto c = decode_utf8(b, at);
      if (c && !in_sequence) points.push_back(*c);
    }
  }
}

}  // namespace

std::optional<Font> read(const std::string& path, std::string& error) {
  const auto data = read_gzip_or_plain(path);
  if (!data) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  const Bytes& b = *data;
  Font font;
  std::size_t first_glyph = 0, count = 0;
  bool psf1 = false;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    psf1 = true;
    font.width = 8;
    font.height = b[3];
    font.glyph_size = b[3];
    first_glyph = 4;
    count = (b[2] & 1) ? 512 : 256;
    font.has_unicode_table = (b[2] & 6) != 0;
  } else if (b.size() >= 32 && le32(b, 0) == 0x864AB572u) {
    first_glyph = le32(b, 8);
    font.has_unicode_table = (le32(b, 12) & 1) != 0;
    count = le32(b, 16);
    font.glyph_size = le32(b, 20);
    font.height = static_cast<int>(le32(b, 24));
    font.width = static_cast<int>(le32(b, 28));
  } else {
    error = path + ": not a PSF console font";
    return std::nullopt;
  }
  const std::size_t row_bytes = (static_cast<std::size_t>(font.width) + 7) / 8;
  if (font.glyph_size != row_bytes * static_cast<std::size_t>(font.height)) {
    error = path + ": glyphs of " + std::to_string(font.glyph_size) + " bytes are not " +
            std::to_string(font.width) + " x " + std::to_string(font.height);
    return std::nullopt;
  }
  const std::size_t table = first_glyph + count * font.glyph_size;
  if (b.size() < table) {
    error = path + ": glyph data cut short";
    return std::nullopt;
  }
  for (std::size_t g = 0; g < count; ++g) {
    const auto start = b.begin() + static_cast<std::ptrdiff_t>(first_glyph + g * font.glyph_size);
    font.glyphs.emplace_back(start, start + static_cast<std::ptrdiff_t>(font.glyph_size));
  }
  font.code_points.resize(count);
  if (font.has_unicode_table) (psf1 ? read_psf1_table : read_psf2_table)(b, table, font);
  return font;
}

}  // namespace psf
