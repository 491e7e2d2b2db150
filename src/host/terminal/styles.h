#pragma once
#include <cstdint>

#include "host/render/render.h"
#include "host/terminal/frame.h"
#include "pc/machine.h"

// The PC's colours as a terminal shows them.
namespace term {

enum class ColourDepth {
  ansi8,      // the terminal's 8 colours: no bright ones (terminfo's colors#8)
  ansi16,     // the terminal's 16 colours, which its theme may change
  ansi256,    // the 256-colour palette: its entries nearest the PC's colours
  truecolor,  // exact 24-bit colours (COLORTERM=truecolor or 24bit)
  none,       // a terminal without colours: bold, underline and reverse only
};

// The colour depth a terminal with `colors` colours in its terminfo and the COLORTERM variable
// `colorterm` (null when unset) offers.
ColourDepth colour_depth(int colors, const char* colorterm);

// The terminal colour for a PC colour (0-15).
Colour pc_colour(int n, ColourDepth depth);

// The contrast of two of the terminal's 16 colours (WCAG's ratio, 1 to 21), the lower of what
// xterm's and GNOME's (Tango) palettes show; the 256-colour palette's entries are its own.
double terminal_contrast(int foreground, int background);
// Text readable on 8 or 16 colours: where a foreground is too near its background (light grey
// on bright white, or two colours that eight make one) it becomes the colour nearest it that
// keeps a contrast of 4.5 : 1. `hidden`: the PC shows the text in its background's colour.
constexpr double least_contrast = 4.5;
Style readable(Style s, ColourDepth depth, bool hidden = false);
// The PC colour nearest to an RGB colour of the renderer's palette.
int nearest_pc_colour(render::Rgb c);

// The style of a text cell with this attribute in the machine's video state: its colours, blink
// where the blink bit blinks; on the monochrome text modes (2 and 7, the monochrome video
// choices) plain bold, underline and reverse in the terminal's own colours.
Style text_style(const pc::Machine& m, uint8_t attribute, ColourDepth depth);

// Two colours of the renderer as a style, e.g. ink on paper: as PC colours, or on a terminal
// without colours reverse video where the background is the lighter.
Style colours_style(render::Rgb foreground, render::Rgb background, ColourDepth depth);

}  // namespace term
