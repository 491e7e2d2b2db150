#pragma once
#include <optional>
#include <string_view>

namespace term {

// How graphics pages' pictures are drawn: as the terminal answers it can, with kitty's or
// sixel graphics, or as characters.
enum class Graphics { automatic, kitty, sixel, symbols };

// The mode of a --graphics name (auto, kitty, sixel, symbols); nothing for any other.
constexpr std::optional<Graphics> graphics_named(std::string_view name) {
  if (name == "auto") return Graphics::automatic;
  if (name == "kitty") return Graphics::kitty;
  if (name == "sixel") return Graphics::sixel;
  if (name == "symbols") return Graphics::symbols;
  return std::nullopt;
}

}  // namespace term
