#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/render/render.h"
#include "pc/machine.h"

// Screenshots of the virtual PC's screen, as the headless runner writes them.
namespace render {

// The text screen as 25 lines of 80 characters, code page 437 shown as Unicode, UTF-8, each
// line ending in a line feed.
std::string text_shot(const pc::Machine& m);
// The attributes of the text screen: 25 lines of 80 two-digit upper-case hexadecimal numbers.
std::string attr_shot(const pc::Machine& m);
// A binary PBM (P4) of the whole graphics page (640 x 200 or 720 x 348): a 1 (black) where
// display memory holds ink, a 0 bit. Empty when a text mode shows.
std::vector<uint8_t> pbm_shot(const pc::Machine& m);

bool write_png(const Image& image, const std::filesystem::path& file);

// Writes `name`.txt and `name`.attr for a text screen, `name`.pbm for a graphics page, and
// always `name`.png, into `dir` (made when missing). False when a file could not be written.
bool write_shot(const pc::Machine& m, const std::filesystem::path& dir, const std::string& name);

}  // namespace render
