#include "host/cells/glyph_font.h"

#include <array>

#include "pc/dos.h"

namespace cells {
namespace {

// Printable ASCII first, then the rest, so that a glyph two codes share shows as the printable
// one, and a blank as a space rather than as code 0.
template <typename F>
void in_preference_order(F f) {
  for (int c = ' '; c <= 0x7F; ++c) f(static_cast<uint8_t>(c));
  for (int c = 0; c < ' '; ++c) f(static_cast<uint8_t>((c + 1) % ' '));  // 1 .. 31, then 0
}

}  // namespace

GlyphFont::GlyphFont(std::span<const uint8_t, 1024> planes) {
  for (int c = 0; c < 128; ++c) {
    Block b = 0;
    for (int r = 0; r < 8; ++r)
      b |= Block{planes[static_cast<std::size_t>(r * 128 + c)]} << (8 * r);
    blocks_[c] = b;
  }
  in_preference_order([&](uint8_t c) { by_block_.try_emplace(blocks_[c], Glyph{c, false}); });
  in_preference_order([&](uint8_t c) { by_block_.try_emplace(~blocks_[c], Glyph{c, true}); });
}

std::optional<Glyph> GlyphFont::find(Block b) const {
  auto it = by_block_.find(b);
  if (it == by_block_.end()) return std::nullopt;
  return it->second;
}

std::optional<GlyphFont> load_home_font(const pc::Machine& m) {
  if (!pc::has_current_machine() || &pc::current_machine() != &m) return std::nullopt;
  const char* name = m.config().fixed_disk.empty() ? "A:\\STANDARD.FNT" : "C:\\STANDARD.FNT";
  auto file = pc::dos_open(name, pc::OpenMode::read);
  if (!file) return std::nullopt;
  // One read of exactly the font's size, as the program reads it: a shorter file is no font.
  std::array<uint8_t, 1024> planes;
  if (file->read(planes.data(), planes.size()) != planes.size()) return std::nullopt;
  return GlyphFont(planes);
}

}  // namespace cells
