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
#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/fontgen/psf.h"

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

struct ConsoleFont {
  std::vector<Glyph> glyphs;
  std::map<char32_t, std::size_t> by_unicode;  // single characters only, first glyph wins
};

std::optional<ConsoleFont> read_font(const std::string& path, std::string& error) {
  const auto psf_font = psf::read(path, error);
  if (!psf_font) return std::nullopt;
  if (psf_font->width != 8 || psf_font->height != 8) {
    error = path + ": not an 8 x 8 font";
    return std::nullopt;
  }
  ConsoleFont font;
  for (std::size_t g = 0; g < psf_font->glyphs.size(); ++g) {
    Glyph glyph{};
    std::copy_n(psf_font->glyphs[g].begin(), glyph.size(), glyph.begin());
    font.glyphs.push_back(glyph);
    for (const char32_t c : psf_font->code_points[g]) font.by_unicode.emplace(c, g);
  }
  return font;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fm-fontgen CONSOLE-FONT.psf[.gz] OUT.fnt\n";
    return 2;
  }
  std::string error;
  const auto font = read_font(argv[1], error);
  if (!font) {
    std::cerr << "fm-fontgen: " << error << "\n";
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
