#include "host/headless/keyboard_map.h"

#include <array>
#include <cctype>
#include <string>

namespace headless {
namespace {

// Scan codes of the US layout, indexed by character from space (0x20) to '~' (0x7E).
constexpr std::array<uint8_t, 95> ascii_scan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

struct NamedKey {
  const char* name;
  Keystroke key;
};

constexpr std::array<NamedKey, 24> named_keys = {{
    {"RETURN", {13, 0x1C}}, {"ESC", {27, 0x01}}, {"BACKSPACE", {8, 0x0E}}, {"F1", {0, 59}},
    {"F2", {0, 60}},        {"F3", {0, 61}},     {"F4", {0, 62}},          {"F5", {0, 63}},
    {"F6", {0, 64}},        {"F7", {0, 65}},     {"F8", {0, 66}},          {"F9", {0, 67}},
    {"F10", {0, 68}},       {"UP", {0, 72}},     {"DOWN", {0, 80}},        {"LEFT", {0, 75}},
    {"RIGHT", {0, 77}},     {"HOME", {0, 71}},   {"END", {0, 79}},         {"PGUP", {0, 73}},
    {"PGDN", {0, 81}},      {"INS", {0, 82}},    {"DEL", {0, 83}},         {"TAB", {9, 0x0F}},
}};

}  // namespace

std::optional<Keystroke> keystroke_for_char(char c) {
  if (c < 0x20 || c > 0x7E) return std::nullopt;
  return Keystroke{static_cast<uint8_t>(c), ascii_scan[static_cast<std::size_t>(c - 0x20)]};
}

std::optional<Keystroke> keystroke_for_name(std::string_view name) {
  std::string upper;
  for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& k : named_keys) {
    if (upper == k.name) return k.key;
  }
  if (upper.size() == 3 && upper.compare(0, 2, "KP") == 0 && upper[2] >= '0' && upper[2] <= '9') {
    Keystroke k;
    k.keypad_digit = upper[2] - '0';
    return k;
  }
  return std::nullopt;
}

}  // namespace headless
