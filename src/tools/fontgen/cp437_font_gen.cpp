// Build-time tool: makes the 8 x 16 code page 437 text font from Linux console fonts (PSF1 or
// PSF2, gzip-compressed or not). Each of the 256 codes is looked up by its Unicode code point in
// the fonts' Unicode tables, in the order the fonts are given; a code no font has gets a hollow
// box.
//
//   fm_cp437_font_gen OUTPUT.cpp FONT.psf.gz [FONT.psf.gz ...]
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/render/cp437.h"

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

std::optional<std::vector<uint8_t>> read_gzip(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::vector<uint8_t> data;
  std::array<uint8_t, 65536> buffer;
  for (;;) {
    int n = gzread(f, buffer.data(), buffer.size());
    if (n < 0) {
      gzclose(f);
      return std::nullopt;
    }
    if (n == 0) break;
    data.insert(data.end(), buffer.begin(), buffer.begin() + n);
  }
  gzclose(f);
  return data;
}

uint32_t le32(const std::vector<uint8_t>& d, std::size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

// Decodes one UTF-8 sequence at `at`, moving past it; nullopt for a malformed one.
std::optional<char32_t> decode_utf8(const std::vector<uint8_t>& d, std::size_t& at,
                                    std::size_t end) {
  uint8_t b = d[at++];
  int more = b < 0x80             ? 0
             : (b & 0xE0) == 0xC0 ? 1
             : (b & 0xF0) == 0xE0 ? 2
             : (b & 0xF8) == 0xF0 ? 3
                                  : -1;
  if (more < 0) return std::nullopt;
  char32_t c = more == 0 ? b : b & (0x3F >> more);
  for (int i = 0; i < more; ++i) {
    if (at >= end || (d[at] & 0xC0) != 0x80) return std::nullopt;
    c = c << 6 | (d[at++] & 0x3F);
  }
  return c;
}

std::optional<PsfFont> load_psf(const std::string& path, std::string& error) {
  auto data = read_gzip(path);
  if (!data) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  const auto& d = *data;
  PsfFont font{path, {}};
  auto keep = [&](const uint8_t* bits, char32_t c, bool first) {
    FontGlyph g;
    for (int row = 0; row < 16; ++row) g.bits[row] = bits[row];
    g.exact = first;
    auto [it, added] = font.glyphs.emplace(c, g);
    if (!added && first && !it->second.exact) it->second = g;
  };
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    uint8_t mode = d[2];
    std::size_t height = d[3];
    std::size_t count = (mode & 1) ? 512 : 256;
    if (height != 16) {
      error = path + ": glyphs are " + std::to_string(height) + " lines high, not 16";
      return std::nullopt;
    }
    std::size_t table = 4 + count * height;
    if (!(mode & 6) || d.size() < table) {
      error = path + ": no Unicode table";
      return std::nullopt;
    }
    std::size_t at = table;
    for (std::size_t g = 0; g < count && at + 1 < d.size(); ++g) {
      bool in_sequence = false, first = true;
      while (at + 1 < d.size()) {
        char32_t u = d[at] | d[at + 1] << 8;
        at += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE) in_sequence = true;
        if (!in_sequence) {
          keep(&d[4 + g * height], u, first);
          first = false;
        }
      }
    }
    return font;
  }
  if (d.size() >= 32 && le32(d, 0) == 0x864AB572) {
    uint32_t header = le32(d, 8), flags = le32(d, 12), count = le32(d, 16), size = le32(d, 20),
             height = le32(d, 24), width = le32(d, 28);
    if (width != 8 || height != 16 || size != 16) {
      error = path + ": glyphs are not 8 x 16";
      return std::nullopt;
    }
    std::size_t table = header + static_cast<std::size_t>(count) * size;
    if (!(flags & 1) || d.size() < table) {
      error = path + ": no Unicode table";
      return std::nullopt;
    }
    std::size_t at = table;
    for (uint32_t g = 0; g < count && at < d.size(); ++g) {
      bool in_sequence = false, first = true;
      while (at < d.size()) {
        if (d[at] == 0xFF) {
          ++at;
          break;
        }
        if (d[at] == 0xFE) {
          in_sequence = true;
          ++at;
          continue;
        }
        auto c = decode_utf8(d, at, d.size());
        if (c && !in_sequence) {
          keep(&d[header + g * size], *c, first);
          first = false;
        }
      }
    }
    return font;
  }
  error = path + ": not a PSF font";
  return std::nullopt;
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
