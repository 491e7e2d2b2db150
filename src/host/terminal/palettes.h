#pragma once
#include <algorithm>
#include <cmath>

#include "host/render/render.h"

// How terminals show the colours they are told: the 16 as xterm and GNOME Terminal (Tango) show
// them by default, the 256-colour palette's cube and greys, and WCAG's contrast of two colours.
namespace term::palettes {

inline constexpr render::Rgb xterm16[16] = {
    {0, 0, 0},     {205, 0, 0},     {0, 205, 0},     {205, 205, 0},   {0, 0, 238}, {205, 0, 205},
    {0, 205, 205}, {229, 229, 229}, {127, 127, 127}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {92, 92, 255}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};
inline constexpr render::Rgb tango16[16] = {
    {0, 0, 0},       {204, 0, 0},     {78, 154, 6},   {196, 160, 0},
    {52, 101, 164},  {117, 80, 123},  {6, 152, 154},  {211, 215, 207},
    {85, 87, 83},    {239, 41, 41},   {138, 226, 52}, {252, 233, 79},
    {114, 159, 207}, {173, 127, 168}, {52, 226, 226}, {238, 238, 236},
};

// The 256-colour palette's entry n (16 and up: the 6 x 6 x 6 cube, then 24 greys).
inline render::Rgb entry256(int n) {
  if (n < 16) return xterm16[n];
  if (n >= 232) {
    const auto v = static_cast<uint8_t>(8 + 10 * (n - 232));
    return {v, v, v};
  }
  const int i = n - 16;
  auto level = [](int l) { return static_cast<uint8_t>(l == 0 ? 0 : 55 + 40 * l); };
  return {level(i / 36), level(i / 6 % 6), level(i % 6)};
}

inline double contrast(render::Rgb a, render::Rgb b) {
  auto luminance = [](render::Rgb c) {
    auto linear = [](uint8_t v) {
      const double s = v / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Two of the 16 colours' contrast, the lower of what the two palettes show.
inline double contrast16(int foreground, int background) {
  return std::min(contrast(xterm16[foreground & 15], xterm16[background & 15]),
                  contrast(tango16[foreground & 15], tango16[background & 15]));
}

}  // namespace term::palettes
