// fm-fontgen: builds the 1024-byte page font from an 8 x 8 PC console font (PSF1 or PSF2,
// optionally gzip-compressed, with a Unicode table).
//
//   fm-fontgen CONSOLE-FONT.psf[.gz] OUT.fnt
//
// The page font holds 128 glyphs in eight planes: byte r * 128 + c is row r of glyph c, bit 7
// the leftmost pixel, a 1 bit paper and a 0 bit ink, so the console font's bits are inverted.
// Codes 32 to 126 are ASCII; the control codes and 127 carry the small symbols the lessons
// use (arrows, bullet, degree sign, fractions). Codes 0 and 10 end a text and a line and are
// never drawn, so they stay blank.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Glyph = std::array<std::uint8_t, 8>;

// For each symbol code, the Unicode characters to take its glyph from, best first.
struct SymbolCode {
  int code;
  std::vector<char32_t> unicode;
};

const std::vector<SymbolCode> kSymbols = {
    {1, {0x2190}},           // left arrow
    {2, {0x2192}},           // right arrow
    {3, {0x2191}},           // up arrow
    {4, {0x2193}},           // down arrow
    {5, {0x2022, 0x2219}},   // bullet
    {6, {0x00B0}},           // degree sign
    {7, {0x00BD}},           // one half
    {8, {0x00BC}},           // one quarter
    {9, {0x00BE}},           // three quarters
    {11, {0x221A}},          // check mark (square root sign)
    {12, {0x00D7}},          // multiplication sign
    {13, {0x00B1}},          // plus-minus
    {14, {0x25BA, 0x25B6}},  // pointer right
    {15, {0x25C4, 0x25C0}},  // pointer left
    {16, {0x25B2}},          // pointer up
    {17, {0x25BC}},          // pointer down
    {18, {0x2195}},          // up-down arrow
    {19, {0x2194}},          // left-right arrow
    {20, {0x25A0}},          // black square
    {21, {0x25CB}},          // white circle (a ball)
    {22, {0x25CF}},          // black circle
    {23, {0x00A7}},          // section sign
    {24, {0x2248}},          // approximately
    {25, {0x2264}},          // less or equal
    {26, {0x2265}},          // greater or equal
    {27, {0x2022}},          // (spare) bullet
    {28, {0x2500}},          // horizontal rule
    {29, {0x2502}},          // vertical rule
    {30, {0x2591}},          // light shade
    {31, {0x2593}},          // dark shade
    {127, {0x2302}},         // house (the home key)
};

std::optional<std::vector<std::uint8_t>> read_gzip_or_plain(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");  // reads uncompressed files as they are
  if (!f) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 65536> chunk{};
  int n = 0;
  while ((n = gzread(f, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0)
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
  const bool failed = n < 0;
  gzclose(f);
  if (failed) return std::nullopt;
  return bytes;
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Decodes one UTF-8 character at b[i], advancing i; returns 0xFFFD on a malformed sequence.
char32_t utf8_next(const std::vector<std::uint8_t>& b, std::size_t& i, std::size_t end) {
  const std::uint8_t c = b[i++];
  int more = 0;
  char32_t cp = 0;
  if (c < 0x80) return c;
  if ((c & 0xE0) == 0xC0) {
    more = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    more = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    more = 3;
    cp = c & 0x07;
  } else
    return 0xFFFD;
  while (more-- > 0) {
    if (i >= end || (b[i] & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (b[i++] & 0x3F);
  }
  return cp;
}

struct ConsoleFont {
  std::vector<Glyph> glyphs;
  std::map<char32_t, std::size_t> by_unicode;  // single characters only, first glyph wins
};

std::optional<ConsoleFont> parse_psf(const std::vector<std::uint8_t>& b, std::string& error) {
  ConsoleFont font;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    const int mode = b[2];
    const int height = b[3];
    const std::size_t count = (mode & 1) ? 512 : 256;
    if (height != 8) {
      error = "not an 8-pixel-high font";
      return std::nullopt;
    }
    const std::size_t table = 4 + count * 8;
    if (b.size() < table) {
      error = "glyph data cut short";
      return std::nullopt;
    }
    for (std::size_t g = 0; g < count; ++g) {
      Glyph glyph{};
      for (int r = 0; r < 8; ++r) glyph[r] = b[4 + g * 8 + r];
      font.glyphs.push_back(glyph);
    }
    if (mode & 6) {
      std::size_t at = table;
      for (std::size_t g = 0; g < count && at + 1 < b.size(); ++g) {
        bool in_sequence = false;
        while (at + 1 < b.size()) {
          const std::uint16_t u = b[at] | (b[at + 1] << 8);
          at += 2;
          if (u == 0xFFFF) break;
          if (u == 0xFFFE) {
            in_sequence = true;
            continue;
          }
          if (!in_sequence) font.by_unicode.emplace(u, g);
        }
      }
    }
    return font;
  }
  if (b.size() >= 32 && le32(b, 0) == 0x864AB572u) {
    const std::uint32_t header = le32(b, 8), flags = le32(b, 12), count = le32(b, 16);
    const std::uint32_t charsize = le32(b, 20), height = le32(b, 24), width = le32(b, 28);
    if (height != 8 || width != 8 || charsize != 8) {
      error = "not an 8 x 8 font";
      return std::nullopt;
    }
    const std::size_t table = header + std::size_t{count} * charsize;
    if (b.size() < table) {
      error = "glyph data cut short";
      return std::nullopt;
    }
    for (std::size_t g = 0; g < count; ++g) {
      Glyph glyph{};
      for (int r = 0; r < 8; ++r) glyph[r] = b[header + g * 8 + r];
      font.glyphs.push_back(glyph);
    }
    if (flags & 1) {
      std::size_t at = table;
      for (std::size_t g = 0; g < count && at < b.size(); ++g) {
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
          const char32_t cp = utf8_next(b, at, b.size());
          if (!in_sequence) font.by_unicode.emplace(cp, g);
        }
      }
    }
    return font;
  }
  error = "not a PSF console font";
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fm-fontgen CONSOLE-FONT.psf[.gz] OUT.fnt\n";
    return 2;
  }
  const auto bytes = read_gzip_or_plain(argv[1]);
  if (!bytes) {
    std::cerr << "fm-fontgen: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string error;
  const auto font = parse_psf(*bytes, error);
  if (!font) {
    std::cerr << "fm-fontgen: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  auto glyph_for = [&](char32_t cp) -> std::optional<Glyph> {
    if (font->by_unicode.empty()) {
      // Without a Unicode table the console font is taken to be in code page 437 order,
      // which agrees with ASCII from 32 to 126.
      if (cp >= 32 && cp < 127 && cp < font->glyphs.size()) return font->glyphs[cp];
      return std::nullopt;
    }
    const auto it = font->by_unicode.find(cp);
    if (it == font->by_unicode.end()) return std::nullopt;
    return font->glyphs[it->second];
  };

  std::array<Glyph, 128> out{};  // all ink-free (0 bits set) until inverted below
  for (char32_t c = 32; c < 127; ++c) {
    const auto g = glyph_for(c);
    if (!g) {
      std::cerr << "fm-fontgen: " << argv[1] << " has no glyph for '" << static_cast<char>(c)
                << "'\n";
      return 1;
    }
    out[c] = *g;
  }
  for (const auto& symbol : kSymbols) {
    for (const char32_t cp : symbol.unicode) {
      if (const auto g = glyph_for(cp)) {
        out[symbol.code] = *g;
        break;
      }
    }
  }

  std::array<std::uint8_t, 1024> plane{};
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 128; ++c) plane[r * 128 + c] = static_cast<std::uint8_t>(~out[c][r]);

  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(plane.data()), plane.size());
  if (!file) {
    std::cerr << "fm-fontgen: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
