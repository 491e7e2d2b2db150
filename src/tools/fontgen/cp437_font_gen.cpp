// Build-time tool: makes the 8 x 16 code page 437 text font from Linux console fonts (PSF1 or
// PSF2, gzip-compressed or not). Each of the 256 codes is looked up by its Unicode code point in
// the fonts' Unicode tables, in the order the fonts are given; a code no font has gets a hollow
// box.
//
//   fm_cp437_font_gen OUTPUT.cpp FONT.psf.gz [FONT.psf.gz ...]
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/render/cp437.h"
#include "tools/fontgen/psf.h"

namespace {

using Glyph = std::array<uint8_t, 16>;

// A glyph as a font lists it for a code point. A console font lists many code points for one
// glyph, the first being the glyph's own and the others stand-ins (the single-line box pieces
// for the double-line ones in a font that has none), so only the first counts as exact.
struct FontGlyph {
  Glyph bits;
  bool exact = false;
};

struct PsfFont {
  std::string name;
  std::map<char32_t, FontGlyph> glyphs;  // by code point
};

std::optional<PsfFont> load_psf(const std::string& path, std::string& error) {
  const auto psf_font = psf::read(path, error);
  if (!psf_font) return std::nullopt;
  if (psf_font->width != 8 || psf_font->height != 16) {
    error = path + ": glyphs are not 8 x 16";
    return std::nullopt;
  }
  if (!psf_font->has_unicode_table) {
    error = path + ": no Unicode table";
    return std::nullopt;
  }
  PsfFont font{path, {}};
  for (std::size_t g = 0; g < psf_font->glyphs.size(); ++g) {
    const auto& points = psf_font->code_points[g];
    for (std::size_t i = 0; i < points.size(); ++i) {
      FontGlyph glyph;
      std::copy_n(psf_font->glyphs[g].begin(), glyph.bits.size(), glyph.bits.begin());
      glyph.exact = i == 0;
      auto [it, added] = font.glyphs.emplace(points[i], glyph);
      if (!added && glyph.exact && !it->second.exact) it->second = glyph;
    }
  }
  return font;
}

// Stand-ins for code points a console font may lack, nearest in look first.
const std::map<char32_t, std::vector<char32_t>> alternates = {
    {0x25BA, {0x25B6, 0x25B8}}, {0x25C4, {0x25C0, 0x25C2}}, {0x25AC, {0x2586, 0x2584}},
    {0x2219, {0x00B7, 0x2022}}, {0x00A0, {0x0020}},         {0x2302, {0x2206}},
};

Glyph hollow_box() {
  Glyph g{};
  g[3] = g[12] = 0x7E;
  for (int row = 4; row < 12; ++row) g[row] = 0x42;
  return g;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fm_cp437_font_gen OUTPUT.cpp FONT.psf[.gz] ...\n");
    return 2;
  }
  std::vector<PsfFont> fonts;
  for (int i = 2; i < argc; ++i) {
    std::string error;
    auto f = load_psf(argv[i], error);
    if (!f) {
      std::fprintf(stderr, "fm_cp437_font_gen: %s\n", error.c_str());
      return 1;
    }
    fonts.push_back(std::move(*f));
  }
  // A font's own glyph for the code point, from the first font that has one; failing that, the
  // first font's stand-in.
  auto find = [&](char32_t c) -> const Glyph* {
    for (bool exact : {true, false}) {
      for (const auto& f : fonts) {
        auto it = f.glyphs.find(c);
        if (it != f.glyphs.end() && (it->second.exact || !exact)) return &it->second.bits;
      }
    }
    return nullptr;
  };

  std::array<Glyph, 256> font{};
  std::string missing;
  for (int code = 0; code < 256; ++code) {
    char32_t c = render::cp437_to_unicode(static_cast<uint8_t>(code));
    const Glyph* g = find(c);
    if (!g) {
      auto alt = alternates.find(c);
      if (alt != alternates.end()) {
        for (char32_t a : alt->second) {
          if ((g = find(a))) break;
        }
      }
    }
    if (g) {
      font[code] = *g;
    } else {
      font[code] = hollow_box();
      char buf[32];
      std::snprintf(buf, sizeof buf, " %02X (U+%04X)", code, static_cast<unsigned>(c));
      missing += buf;
    }
  }
  font[0] = Glyph{};  // code 0 is always blank

  std::ofstream out(argv[1], std::ios::binary);
  out << "// Generated at build time by fm_cp437_font_gen from";
  for (const auto& f : fonts) out << " " << f.name.substr(f.name.find_last_of('/') + 1);
  out << ". Do not edit.\n#include \"host/render/font.h\"\n\nnamespace render {\n"
         "const uint8_t cp437_font[256][16] = {\n";
  for (int code = 0; code < 256; ++code) {
    out << "    {";
    for (int row = 0; row < 16; ++row) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "0x%02X%s", font[code][row], row < 15 ? ", " : "");
      out << buf;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "},  // %02X\n", code);
    out << buf;
  }
  out << "};\n}  // namespace render\n";
  if (!out) {
    std::fprintf(stderr, "fm_cp437_font_gen: cannot write %s\n", argv[1]);
    return 1;
  }
  if (!missing.empty())
    std::fprintf(stderr, "fm_cp437_font_gen: no glyph for%s; drawn as a box\n", missing.c_str());
  return 0;
}
