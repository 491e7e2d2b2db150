#include "host/terminal/styles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace term {
namespace {

// PC colour order (blue in bit 0, red in bit 2) to ANSI order (red in bit 0, blue in bit 2).
constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int luminance(render::Rgb c) { return c.r * 299 + c.g * 587 + c.b * 114; }

// The 16 colours as xterm and GNOME Terminal (Tango) show them by default.
constexpr render::Rgb xterm16[16] = {
    {0, 0, 0},     {205, 0, 0},     {0, 205, 0},     {205, 205, 0},   {0, 0, 238}, {205, 0, 205},
    {0, 205, 205}, {229, 229, 229}, {127, 127, 127}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {92, 92, 255}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};
constexpr render::Rgb tango16[16] = {
    {0, 0, 0},       {204, 0, 0},     {78, 154, 6},   {196, 160, 0},
    {52, 101, 164},  {117, 80, 123},  {6, 152, 154},  {211, 215, 207},
    {85, 87, 83},    {239, 41, 41},   {138, 226, 52}, {252, 233, 79},
    {114, 159, 207}, {173, 127, 168}, {52, 226, 226}, {238, 238, 236},
};

// The 256-colour palette's entry n (16 and up: the 6 x 6 x 6 cube, then 24 greys).
render::Rgb palette256(int n) {
  if (n < 16) return xterm16[n];
  if (n >= 232) {
    const auto v = static_cast<uint8_t>(8 + 10 * (n - 232));
    return {v, v, v};
  }
  const int i = n - 16;
  auto level = [](int l) { return static_cast<uint8_t>(l == 0 ? 0 : 55 + 40 * l); };
  return {level(i / 36), level(i / 6 % 6), level(i % 6)};
}

long distance(render::Rgb a, render::Rgb b) {
  const long dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

double relative_luminance(render::Rgb c) {
  auto linear = [](uint8_t v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(render::Rgb a, render::Rgb b) {
  const double la = relative_luminance(a), lb = relative_luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The 256-colour entry nearest a PC colour; the cube and greys only, which themes leave alone.
int nearest256(render::Rgb c) {
  int best = 16;
  for (int n = 16; n < 256; ++n)
    if (distance(palette256(n), c) < distance(palette256(best), c)) best = n;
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
  foreground &= 15;
  background &= 15;
  return std::min(contrast(xterm16[foreground], xterm16[background]),
                  contrast(tango16[foreground], tango16[background]));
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
