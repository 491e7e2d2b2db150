#include "host/window/keys.h"

namespace window {
namespace {

using headless::Keystroke;

Keystroke plain(uint8_t character, uint8_t scan) { return Keystroke{character, scan, -1}; }
Keystroke extended(uint8_t scan) { return Keystroke{0, scan, -1}; }

// The keypad's scan codes for 0..9, and the cursor keys they give with NUM-LOCK off.
constexpr uint8_t keypad_scan[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};

int keypad_digit(SDL_Scancode s) {
  if (s == SDL_SCANCODE_KP_0) return 0;
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return 1 + (s - SDL_SCANCODE_KP_1);
  return -1;
}

// The grey cursor keys: their scan code, and the one the BIOS gives with Ctrl (0 for none on
// the keyboards whose codes the program reads).
struct CursorKey {
  SDL_Scancode key;
  uint8_t scan;
  uint8_t with_ctrl;
};
constexpr CursorKey cursor_keys[] = {
    {SDL_SCANCODE_UP, 72, 0},       {SDL_SCANCODE_DOWN, 80, 0},       {SDL_SCANCODE_LEFT, 75, 115},
    {SDL_SCANCODE_RIGHT, 77, 116},  {SDL_SCANCODE_HOME, 71, 119},     {SDL_SCANCODE_END, 79, 117},
    {SDL_SCANCODE_PAGEUP, 73, 132}, {SDL_SCANCODE_PAGEDOWN, 81, 118}, {SDL_SCANCODE_INSERT, 82, 0},
    {SDL_SCANCODE_DELETE, 83, 0},
};

HostKey host_key(const SDL_Keysym& k) {
  const bool ctrl = (k.mod & KMOD_CTRL) != 0, alt = (k.mod & KMOD_ALT) != 0;
  const bool shift = (k.mod & KMOD_SHIFT) != 0;
  switch (k.scancode) {
    case SDL_SCANCODE_F11:
      return HostKey::toggle_fullscreen;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return alt ? HostKey::toggle_fullscreen : HostKey::none;
    case SDL_SCANCODE_F4:
      if (!ctrl) return HostKey::none;
      return shift ? HostKey::next_diskette_b : HostKey::next_diskette_a;
    case SDL_SCANCODE_F5:
      return ctrl ? HostKey::screenshot : HostKey::none;
    case SDL_SCANCODE_F9:
      return ctrl ? HostKey::quit : HostKey::none;
    default:
      return HostKey::none;
  }
}

}  // namespace

KeyPress translate_key(const SDL_Keysym& k, bool program_numlock) {
  KeyPress out;
  out.host = host_key(k);
  if (out.host != HostKey::none) return out;

  const bool ctrl = (k.mod & KMOD_CTRL) != 0, shift = (k.mod & KMOD_SHIFT) != 0;
  const bool alt = (k.mod & KMOD_ALT) != 0;
  // The left Alt only: the right one is AltGr on many layouts, which makes characters.
  const bool left_alt = (k.mod & KMOD_LALT) != 0 && (k.mod & KMOD_MODE) == 0;
  const SDL_Scancode s = k.scancode;

  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) {
    const int n = s - SDL_SCANCODE_F1;
    const int base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
    out.key = extended(static_cast<uint8_t>(base + n));
    return out;
  }
  for (const auto& c : cursor_keys) {
    if (c.key != s) continue;
    out.key = extended(ctrl && c.with_ctrl ? c.with_ctrl : c.scan);
    return out;
  }
  if (int digit = keypad_digit(s); digit >= 0) {
    // The desktop sends the digit as text too when its own NUM-LOCK is on.
    out.swallow_text = true;
    if (program_numlock != shift) {
      out.key = plain(static_cast<uint8_t>('0' + digit), keypad_scan[digit]);
    } else if (digit != 5) {
      out.key = extended(keypad_scan[digit]);
    }
    return out;
  }
  switch (s) {
    case SDL_SCANCODE_KP_PERIOD:
      out.swallow_text = true;
      out.key = program_numlock != shift ? plain('.', 0x53) : extended(83);
      return out;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      out.numlock = true;
      return out;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      out.key = plain(ctrl ? 10 : 13, 0x1C);
      return out;
    case SDL_SCANCODE_ESCAPE:
      out.key = plain(27, 0x01);
      return out;
    case SDL_SCANCODE_BACKSPACE:
      out.key = plain(ctrl ? 127 : 8, 0x0E);
      return out;
    case SDL_SCANCODE_TAB:
      out.key = shift ? extended(0x0F) : plain(9, 0x0F);
      return out;
    case SDL_SCANCODE_KP_PLUS:
      out.swallow_text = true;
      out.key = plain('+', 0x4E);
      return out;
    case SDL_SCANCODE_KP_MINUS:
      out.swallow_text = true;
      out.key = plain('-', 0x4A);
      return out;
    case SDL_SCANCODE_KP_MULTIPLY:
      out.swallow_text = true;
      out.key = plain('*', 0x37);
      return out;
    case SDL_SCANCODE_KP_DIVIDE:
      out.swallow_text = true;
      out.key = plain('/', 0x35);
      return out;
    default:
      break;
  }
  // Ctrl and Alt with a letter or a digit give no text; the BIOS gives control codes and Alt
  // codes for them.
  if ((ctrl || left_alt) && k.sym >= SDLK_a && k.sym <= SDLK_z) {
    auto letter = headless::keystroke_for_char(static_cast<char>(k.sym));
    out.swallow_text = true;
    out.key = left_alt ? extended(letter->scan)
                       : plain(static_cast<uint8_t>(k.sym - SDLK_a + 1), letter->scan);
    return out;
  }
  if (left_alt && s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) {
    out.swallow_text = true;
    out.key = extended(static_cast<uint8_t>(120 + (s - SDL_SCANCODE_1)));
    return out;
  }
  return out;  // a printable key: its text types it
}

}  // namespace window
