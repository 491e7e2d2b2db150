#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>

#include "pc/machine.h"

// The 8 x 8 font a graphics page's text is drawn in, as a table from an 8 x 8 block of the page
// to the character it shows.
namespace cells {

// A block of eight rows of eight pixels as display memory holds it: byte r (bits 8r..8r+7) is
// row r, bit 7 of a row its leftmost pixel, a set bit paper and a clear bit ink.
using Block = uint64_t;

constexpr Block paper_block = ~Block{0};
constexpr Block ink_block = 0;

struct Glyph {
  uint8_t code = ' ';
  bool inverse = false;  // paper on ink: the glyph on an ink bar
};

class GlyphFont {
 public:
  // From the font file's bytes: eight planes of 128 bytes, byte r * 128 + c is row r of the
  // glyph for code c, as the program's font reader gives them.
  explicit GlyphFont(std::span<const uint8_t, 1024> planes);

  // The character a block shows as written, or inverted; nothing for any other block. Where
  // codes share a glyph the printable one wins (a blank is a space).
  std::optional<Glyph> find(Block b) const;
  // The block of a code's glyph as written.
  Block block(uint8_t code) const { return blocks_[code & 0x7F]; }

 private:
  Block blocks_[128]{};
  std::unordered_map<Block, Glyph> by_block_;
};

// The font the program loads, read from the root of the machine's home drive (C:, or A: where
// there is no fixed disk) as the program reads it; nothing when it cannot be read
// there (the diskette with it is out of the drive). `m` must be the current machine: the file is
// read through its DOS drives.
std::optional<GlyphFont> load_home_font(const pc::Machine& m);

}  // namespace cells
