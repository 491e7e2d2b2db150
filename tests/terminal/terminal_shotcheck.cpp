// Compares what tmux captured of the terminal host with the headless runner's shot of the same
// keys. A text screen (NAME.txt, NAME.attr) must be there cell for cell: the characters, and
// the colours of the attributes (the terminal's 16 colours, exact 24-bit ones, or on the
// monochrome modes reverse and bold). A graphics page (NAME.pbm) must show as the characters
// of its text where the font's glyphs stand, inverted glyphs in reverse video, and block or
// sextant characters for the pictures.
//
//   terminal_shotcheck CAPTURE COLUMNS ROWS SHOT FONT colour|truecolor|mono
//
// CAPTURE is `tmux capture-pane -p -e -N`; SHOT the shot's path without its extension; FONT the
// program's standard.fnt. The picture is looked for centred in the terminal. Exit status 0 when
// it is shown, 1 (saying where it is not) otherwise.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/cells/screen_cells.h"
#include "host/render/cp437.h"
#include "host/render/render.h"
#include "host/terminal/palettes.h"
#include "pc/bios.h"
#include "support/vterm_screen.h"

namespace {

using test_support::SeenCell;
using test_support::SeenColour;

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::u32string decode(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t code = more ? c & (0x3F >> more) : c;
    for (int k = 1; k <= more && i + k < s.size(); ++k)
      code = code << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += code;
    i += static_cast<std::size_t>(more) + 1;
  }
  return out;
}

std::string utf8(char32_t c) {
  std::string s;
  render::append_utf8(s, c);
  return s;
}

std::string describe(const SeenColour& c) {
  switch (c.kind) {
    case SeenColour::Kind::default_colour:
      return "default";
    case SeenColour::Kind::indexed:
      return "colour " + std::to_string(c.index);
    case SeenColour::Kind::rgb:
      return "rgb(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) +
             ")";
  }
  return "?";
}

// The PC's colour numbers have blue in bit 0 and red in bit 2, the terminal's the other way.
constexpr int terminal_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

using term::palettes::contrast16;
using term::palettes::entry256;

// The 256-colour entry nearest an RGB colour, from the cube and the greys.
int nearest256(render::Rgb c) {
  int best = 16;
  long best_d = -1;
  for (int n = 16; n < 256; ++n) {
    const render::Rgb e = entry256(n);
    const long d =
        (e.r - c.r) * (e.r - c.r) + (e.g - c.g) * (e.g - c.g) + (e.b - c.b) * (e.b - c.b);
    if (best_d < 0 || d < best_d) {
      best = n;
      best_d = d;
    }
  }
  return best;
}

// The terminal colour a PC colour should be shown in: by MODE, truecolor exactly, colour (a
// 256-colour terminal) as the nearest palette entry, colour16 and colour8 as the terminal's own.
SeenColour expected_colour(int pc, const std::string& mode) {
  SeenColour c;
  if (mode == "colour") {
    c.kind = SeenColour::Kind::indexed;
    c.index = nearest256(render::pc_palette()[static_cast<std::size_t>(pc)]);
    return c;
  }
  if (mode == "truecolor") {
    const render::Rgb rgb = render::pc_palette()[static_cast<std::size_t>(pc)];
    c.kind = SeenColour::Kind::rgb;
    c.r = rgb.r;
    c.g = rgb.g;
    c.b = rgb.b;
    return c;
  }
  c.kind = SeenColour::Kind::indexed;
  c.index = terminal_of_pc[pc & 7] + (mode == "colour8" ? 0 : (pc & 8));
  return c;
}

int grey(int pc) {
  const render::Rgb c = render::pc_palette()[static_cast<std::size_t>(pc)];
  return c.r * 299 + c.g * 587 + c.b * 114;
}

struct Check {
  const test_support::VtermScreen& seen;
  int left, top;
  std::string failure;
  int rows = 25;  // the terminal's
  // A screen row the terminal has room for (one 24 rows high leaves out one of the 25).
  bool shown(int row) const { return top + row >= 0 && top + row < rows; }

  bool fail(int column, int row, const std::string& what) {
    failure = "cell " + std::to_string(column) + "," + std::to_string(row) + ": " + what;
    return false;
  }
  const SeenCell cell(int column, int row) const { return seen.cell(left + column, top + row); }
};

bool check_text(Check& k, const std::string& base, const std::string& mode) {
  const auto text = lines_of(read_file(base + ".txt"));
  const auto attrs = lines_of(read_file(base + ".attr"));
  if (text.size() < 25 || attrs.size() < 25) {
    k.failure = "the shot " + base + " is not a whole text screen";
    return false;
  }
  for (int row = 0; row < 25; ++row) {
    if (!k.shown(row)) continue;
    const std::u32string want = decode(text[static_cast<std::size_t>(row)]);
    for (int column = 0; column < 80; ++column) {
      const SeenCell c = k.cell(column, row);
      const char32_t expected =
          column < static_cast<int>(want.size()) ? want[static_cast<std::size_t>(column)] : U' ';
      if (c.character != expected)
        return k.fail(column, row,
                      "shows \"" + utf8(c.character) + "\", the shot \"" + utf8(expected) + "\"");
      const int attr = std::stoi(
          attrs[static_cast<std::size_t>(row)].substr(static_cast<std::size_t>(2 * column), 2),
          nullptr, 16);
      const int fg = attr & 15, bg = attr >> 4;  // the program shows bright backgrounds
      if (mode == "mono") {
        const bool reverse = grey(bg) > grey(fg);
        if (c.reverse != reverse)
          return k.fail(column, row,
                        std::string("attribute ") +
                            attrs[static_cast<std::size_t>(row)].substr(
                                static_cast<std::size_t>(2 * column), 2) +
                            (reverse ? " is not" : " is") + " in reverse video");
        const bool bold = !reverse && grey(fg) > grey(7);
        if (c.bold != bold)
          return k.fail(column, row,
                        std::string("attribute ") +
                            attrs[static_cast<std::size_t>(row)].substr(
                                static_cast<std::size_t>(2 * column), 2) +
                            (bold ? " is not" : " is") + " bold");
        if (!(c.foreground.kind == SeenColour::Kind::default_colour &&
              c.background.kind == SeenColour::Kind::default_colour))
          return k.fail(column, row, "has colours on a monochrome screen");
        continue;
      }
      const SeenColour want_bg = expected_colour(bg, mode);
      const SeenColour want_fg = expected_colour(fg, mode);
      // On 8 or 16 colours a pair too near to read (light grey on bright white) may take other
      // colours, ones that keep a contrast of 4.5 : 1.
      const int colours = mode == "colour8" ? 8 : mode == "colour16" ? 16 : 0;
      if (colours && expected != U' ' && fg != bg &&
          contrast16(want_fg.index, want_bg.index) < 4.5) {
        auto ours = [&](const SeenColour& x) {
          return x.kind == SeenColour::Kind::indexed && x.index < colours;
        };
        if (!ours(c.foreground) || !ours(c.background) ||
            contrast16(c.foreground.index, c.background.index) < 4.5)
          return k.fail(column, row,
                        describe(c.foreground) + " on " + describe(c.background) +
                            " is not readable (attribute " +
                            attrs[static_cast<std::size_t>(row)].substr(
                                static_cast<std::size_t>(2 * column), 2) +
                            ")");
        continue;
      }
      if (!(c.background == want_bg))
        return k.fail(
            column, row,
            "background " + describe(c.background) + ", attribute wants " + describe(want_bg));
      if (expected == U' ') continue;
      if (!(c.foreground == want_fg))
        return k.fail(
            column, row,
            "foreground " + describe(c.foreground) + ", attribute wants " + describe(want_fg));
    }
  }
  return true;
}

bool is_mosaic(char32_t c) {
  return c == U' ' || (c >= 0x2580 && c <= 0x259F) || (c >= 0x1FB00 && c <= 0x1FB3B);
}

bool check_page(Check& k, const std::string& base, const std::string& font_file) {
  const std::string pbm = read_file(base + ".pbm");
  const std::size_t bytes = 80 * 200;
  if (pbm.size() < bytes) {
    k.failure = "the shot " + base + ".pbm is not a 640 x 200 page";
    return false;
  }
  // The shot back in display memory, read as the terminal host reads the page.
  pc::Machine m{pc::MachineConfig{}};
  pc::MachineScope scope(m);
  pc::video_set_mode(6);
  const auto* bits = reinterpret_cast<const uint8_t*>(pbm.data() + pbm.size() - bytes);
  for (int y = 0; y < 200; ++y)
    for (int i = 0; i < 80; ++i)
      m.display_memory()[pc::segment_b800 + 0x2000 * (y % 2) + 80 * (y / 2) + i] =
          static_cast<uint8_t>(~bits[y * 80 + i]);
  const std::string font_bytes = read_file(font_file);
  if (font_bytes.size() < 1024) {
    k.failure = "no font in " + font_file;
    return false;
  }
  const cells::GlyphFont font{
      std::span<const uint8_t, 1024>(reinterpret_cast<const uint8_t*>(font_bytes.data()), 1024)};
  const cells::CellScreen s = cells::read_cells(m, &font);
  int text_cells = 0, picture_cells = 0;
  for (int row = 0; row < s.rows; ++row) {
    if (!k.shown(row)) continue;
    for (int column = 0; column < s.columns; ++column) {
      const cells::Cell& want = s.at(column, row);
      const SeenCell c = k.cell(column, row);
      if (want.picture) {
        ++picture_cells;
        if (!is_mosaic(c.character))
          return k.fail(
              column, row,
              "a picture cell shows \"" + utf8(c.character) + "\", not a block or sextant");
        continue;
      }
      if (want.code != ' ') ++text_cells;
      const char32_t expected = s.shown(want);
      if (c.character != expected)
        return k.fail(
            column, row,
            "shows \"" + utf8(c.character) + "\", the page's text \"" + utf8(expected) + "\"");
      if (c.reverse != want.inverse)
        return k.fail(column, row,
                      std::string("\"") + utf8(expected) + (want.inverse ? "\" is not" : "\" is") +
                          " in reverse video");
    }
  }
  if (text_cells == 0) {
    k.failure = "the shot " + base + " has no text to compare";
    return false;
  }
  std::cout << text_cells << " characters and " << picture_cells << " picture cells as the page\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::cerr << "usage: terminal_shotcheck CAPTURE COLUMNS ROWS SHOT FONT colour|truecolor|mono\n";
    return 2;
  }
  const int columns = std::stoi(argv[2]), rows = std::stoi(argv[3]);
  const std::string base = argv[4];
  test_support::VtermScreen seen(columns, rows);
  // The captured lines one below the other, as the terminal showed them.
  const auto lines = lines_of(read_file(argv[1]));
  std::string bytes = "\x1b[H";
  for (std::size_t i = 0; i < lines.size() && i < static_cast<std::size_t>(rows); ++i)
    bytes += (i ? "\r\n" : "") + lines[i];
  seen.feed(bytes);
  Check k{seen, (columns - 80) / 2, (rows - 25) / 2, {}, rows};
  const bool text = std::filesystem::exists(base + ".txt");
  bool ok = text ? check_text(k, base, argv[6]) : check_page(k, base, argv[5]);
  if (!ok && rows == 24) {
    // One row short, the screen's first row may be the one left out.
    Check up{seen, k.left, -1, {}, rows};
    ok = text ? check_text(up, base, argv[6]) : check_page(up, base, argv[5]);
  }
  if (!ok) {
    std::cout << k.failure << "\n";
    return 1;
  }
  return 0;
}
