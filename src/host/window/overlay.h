#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/render/render.h"
#include "host/scale/scale.h"

// What the window draws over its picture: a notice along the picture's bottom edge, and the
// list of keys (F12). Both are panels of text in the renderer's code page 437 font at a whole
// scale, opaque, so that the real-window tests can compose the very same picture. Nothing here
// needs a display.
namespace window {

// A panel: where it goes in the drawable area, and its pixels.
struct Panel {
  int x = 0, y = 0;
  render::Image image;
};

// A notice of a line or a few: centred along the bottom edge of the picture, as large as the
// picture allows for a line of sixty characters. Longer text is wrapped at its blanks (a word
// longer than a line, a path, is cut where the line ends).
Panel notice_panel(const std::string& text, const scale::Placement& picture);

// The keys of the program and of the window, as key_help lists them, with a last line saying
// that any key closes the list: centred on the picture, at the largest whole scale that fits.
Panel keys_panel(const scale::Placement& picture);

// The text lines of the key list, as keys_panel shows them.
std::vector<std::string> key_list_lines();

// Copies the panel into a `width` x `height` picture of 0x00RRGGBB words (clipped).
void paste(const Panel& panel, std::vector<uint32_t>& picture, int width, int height);

}  // namespace window
