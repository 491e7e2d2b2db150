#include "host/terminal/styles.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/terminal/palettes.h"

namespace term {
namespace {

// PC colour order (blue in bit 0, red in bit 2) to ANSI order (red in bit 0, blue in bit 2).
constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int luminance(render::Rgb c) { return c.r * 299 + c.g * 587 + c.b * 114; }

using palettes::entry256;
using palettes::xterm16;

long distance(render::Rgb a, render::Rgb b) {
  const long dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// The 256-colour entry nearest a PC colour; the cube and greys only, which themes leave alone.
int nearest256(render::Rgb c) {
  int best = 16;
  for (int n = 16; n < 256; ++n)
    if (distance(entry256(n), c) < distance(entry256(best), c)) best = n;
  return best;
}

// A monochrome style: reverse where the background is the lighter, bold where bright text stands
// on a dark background (the terminal cannot brighten a reverse background).
Style mono_style(render::Rgb foreground, render::Rgb background, bool underline) {
  Style s;
  const int fore = luminance(foreground), back = luminance(background);
  s.reverse = back > fore;
  s.invisible = back == fore;
  s.bold = !s.reverse && fore > luminance(render::mono_normal);
  s.underline = underline;
  return s;
}

}  // namespace

ColourDepth colour_depth(int colors, const char* colorterm) {
  if (colorterm &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return ColourDepth::truecolor;
  if (colors >= 256) return ColourDepth::ansi256;
  if (colors >= 16) return ColourDepth::ansi16;
  return colors >= 8 ? ColourDepth::ansi8 : ColourDepth::none;
}

double terminal_contrast(int foreground, int background) {
  return palettes::contrast16(foreground, background);
}

Style readable(Style s, ColourDepth depth, bool hidden) {
  if (depth != ColourDepth::ansi8 && depth != ColourDepth::ansi16) return s;
  if (s.foreground.kind != Colour::Kind::ansi || s.background.kind != Colour::Kind::ansi) return s;
  const int fore = s.foreground.index, back = s.background.index;
  if (hidden || terminal_contrast(fore, back) >= least_contrast) return s;
  // Its bright or dim form first, a grey's dark grey, then black or white: never another hue.
  // A background no foreground reads on (a mid grey, bright red in one palette or the other)
  // gives way the same way.
  const int colours = depth == ColourDepth::ansi8 ? 8 : 16;
  auto tries = [](int n) {
    const bool grey = (n & 7) == 7 || n == 8;
    return std::array<int, 5>{n ^ 8, grey ? 8 : -1, 0, 15, 7};
  };
  std::array<int, 6> backs{back};
  std::copy_n(tries(back).begin(), 5, backs.begin() + 1);
  for (int b : backs) {
    if (b < 0 || b >= colours) continue;
    for (int f : std::array<int, 6>{fore, tries(fore)[0], tries(fore)[1], 0, 15, 7}) {
      if (f < 0 || f >= colours || f == b || terminal_contrast(f, b) < least_contrast) continue;
      s.foreground = Colour::ansi(f);
      s.background = Colour::ansi(b);
      return s;
    }
  }
  return s;
}

Colour pc_colour(int n, ColourDepth depth) {
  n &= 15;
  const render::Rgb c = render::pc_palette()[static_cast<std::size_t>(n)];
  if (depth == ColourDepth::truecolor) return Colour::rgb(c.r, c.g, c.b);
  if (depth == ColourDepth::ansi256) return Colour::ansi(nearest256(c));
  // Eight colours have no bright ones: a bright colour is its dim one.
  return Colour::ansi(ansi_of_pc[n & 7] + (depth == ColourDepth::ansi8 ? 0 : (n & 8)));
}

int nearest_pc_colour(render::Rgb c) {
  int best = 0;
  long best_distance = -1;
  for (int n = 0; n < 16; ++n) {
    const render::Rgb p = render::pc_palette()[static_cast<std::size_t>(n)];
    const long d =
        (p.r - c.r) * (p.r - c.r) + (p.g - c.g) * (p.g - c.g) + (p.b - c.b) * (p.b - c.b);
    if (best_distance < 0 || d < best_distance) {
      best = n;
      best_distance = d;
    }
  }
  return best;
}

Style text_style(const pc::Machine& m, uint8_t attribute, ColourDepth depth) {
  const pc::VideoState& v = m.video();
  const render::CellColours colours = render::cell_colours(m, attribute);
  if (v.mode == 7 || v.mode == 2 || depth == ColourDepth::none) {
    Style s = mono_style(colours.foreground, colours.background, colours.underline);
    s.blink = v.blink && (attribute & 0x80);
    return s;
  }
  Style s;
  s.foreground = pc_colour(attribute & 0x0F, depth);
  s.background = pc_colour(v.blink ? (attribute >> 4) & 0x07 : attribute >> 4, depth);
  s.blink = v.blink && (attribute & 0x80);
  // Bright text on eight colours is bold, as such terminals show it.
  s.bold = depth == ColourDepth::ansi8 && (attribute & 0x08);
  const int back = v.blink ? (attribute >> 4) & 0x07 : attribute >> 4;
  return readable(s, depth, (attribute & 0x0F) == back);
}

Style colours_style(render::Rgb foreground, render::Rgb background, ColourDepth depth) {
  if (depth == ColourDepth::none) return mono_style(foreground, background, false);
  Style s;
  if (depth == ColourDepth::truecolor) {
    s.foreground = Colour::rgb(foreground.r, foreground.g, foreground.b);
    s.background = Colour::rgb(background.r, background.g, background.b);
  } else {
    s.foreground = pc_colour(nearest_pc_colour(foreground), depth);
    s.background = pc_colour(nearest_pc_colour(background), depth);
  }
  return readable(s, depth, foreground == background);
}

}  // namespace term
