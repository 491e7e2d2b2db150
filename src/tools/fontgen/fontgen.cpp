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

#include "host/cells/font_symbols.h"
#include "tools/fontgen/psf.h"

namespace {

using Glyph = std::array<std::uint8_t, 8>;

// Where the console font has no glyph for the character a symbol code shows (the table the
// lesson sources and the screen reading use), one that looks the same.
std::vector<char32_t> glyph_sources(const cells::FontSymbol& symbol) {
  switch (symbol.code) {
    case 0x05:
      return {symbol.shown, 0x2219};  // bullet, or the bullet operator
    case 0x0E:
      return {symbol.shown, 0x25B6};  // pointer right
    case 0x0F:
      return {symbol.shown, 0x25C0};  // pointer left
    default:
      return {symbol.shown};
  }
}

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
  for (const cells::FontSymbol& symbol : cells::font_symbols) {
    for (const char32_t cp : glyph_sources(symbol)) {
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
