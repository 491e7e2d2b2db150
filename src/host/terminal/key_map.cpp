#include "host/terminal/key_map.h"

#include <curses.h>

#include "host/render/cp437.h"

namespace term {
namespace {

using hostkeys::Key;
using hostkeys::Modifiers;

constexpr Modifiers plain{};
constexpr Modifiers shift{true, false, false};
constexpr Modifiers ctrl{false, true, false};
constexpr Modifiers alt{false, false, true};

struct NamedKey {
  int code;
  Key key;
  Modifiers mods;
};
constexpr NamedKey named[] = {
    {KEY_UP, Key::up, plain},
    {KEY_DOWN, Key::down, plain},
    {KEY_LEFT, Key::left, plain},
    {KEY_RIGHT, Key::right, plain},
    {KEY_HOME, Key::home, plain},
    {KEY_END, Key::end, plain},
    {KEY_PPAGE, Key::page_up, plain},
    {KEY_NPAGE, Key::page_down, plain},
    {KEY_IC, Key::insert, plain},
    {KEY_DC, Key::del, plain},
    {KEY_BACKSPACE, Key::backspace, plain},
    {KEY_ENTER, Key::kp_enter, plain},
    {KEY_BTAB, Key::tab, shift},
    {KEY_SLEFT, Key::left, shift},
    {KEY_SRIGHT, Key::right, shift},
    {KEY_SHOME, Key::home, shift},
    {KEY_SEND, Key::end, shift},
    {KEY_SIC, Key::insert, shift},
    {KEY_SDC, Key::del, shift},
    {KEY_SPREVIOUS, Key::page_up, shift},
    {KEY_SNEXT, Key::page_down, shift},
    // The keypad's corners and centre, as terminfo names them.
    {KEY_A1, Key::kp7, plain},
    {KEY_A3, Key::kp9, plain},
    {KEY_B2, Key::kp5, plain},
    {KEY_C1, Key::kp1, plain},
    {KEY_C3, Key::kp3, plain},
    // The VT220's Find and Select, where Home and End are on a PC keyboard.
    {KEY_FIND, Key::home, plain},
    {KEY_SELECT, Key::end, plain},
};

// Sequences that terminals send for these keys whatever their terminfo entry says: PuTTY's and
// rxvt's F1-F4 (ESC [11~ ...), the VT100's (ESC O P ...), the Linux console's (ESC [[A ...), and
// the many forms of Home and End (VT220, rxvt, xterm's normal and application modes).
struct SequenceKey {
  const char* sequence;
  Key key;
};
constexpr SequenceKey extra[] = {
    {"\033[11~", Key::f1}, {"\033[12~", Key::f2}, {"\033[13~", Key::f3},  {"\033[14~", Key::f4},
    {"\033[15~", Key::f5}, {"\033OP", Key::f1},   {"\033OQ", Key::f2},    {"\033OR", Key::f3},
    {"\033OS", Key::f4},   {"\033[[A", Key::f1},  {"\033[[B", Key::f2},   {"\033[[C", Key::f3},
    {"\033[[D", Key::f4},  {"\033[[E", Key::f5},  {"\033[1~", Key::home}, {"\033[7~", Key::home},
    {"\033[H", Key::home}, {"\033OH", Key::home}, {"\033[4~", Key::end},  {"\033[8~", Key::end},
    {"\033[F", Key::end},  {"\033OF", Key::end},
};

// The xterm family's modified cursor keys, as terminfo's extended names give them: the suffix
// is the modifier code (2 Shift, 3 Alt, 5 Ctrl).
struct ModifiedKey {
  const char* name;
  Key key;
};
constexpr ModifiedKey modified[] = {
    {"kUP", Key::up},     {"kDN", Key::down}, {"kLFT", Key::left},    {"kRIT", Key::right},
    {"kHOM", Key::home},  {"kEND", Key::end}, {"kPRV", Key::page_up}, {"kNXT", Key::page_down},
    {"kIC", Key::insert}, {"kDC", Key::del},
};

// The keypad in application mode (which ncurses asks for), as the VT100 line sends it.
constexpr SequenceKey keypad[] = {
    {"\033Op", Key::kp0},       {"\033Oq", Key::kp1},       {"\033Or", Key::kp2},
    {"\033Os", Key::kp3},       {"\033Ot", Key::kp4},       {"\033Ou", Key::kp5},
    {"\033Ov", Key::kp6},       {"\033Ow", Key::kp7},       {"\033Ox", Key::kp8},
    {"\033Oy", Key::kp9},       {"\033On", Key::kp_period}, {"\033OM", Key::kp_enter},
    {"\033Ok", Key::kp_plus},   {"\033Om", Key::kp_minus},  {"\033Oj", Key::kp_multiply},
    {"\033Oo", Key::kp_divide},
};

// Codes this host gives key sequences that ncurses has no code for, above any of its own.
constexpr int first_own_code = 0x7000;

}  // namespace

KeyTable KeyTable::named_keys() {
  KeyTable t;
  for (const auto& n : named) t.keys_[n.code] = {n.key, n.mods};
  // F1..F10, then with Shift (F13..), Ctrl (F25..), Ctrl+Shift (F37..) and Alt (F49..).
  const Modifiers groups[] = {plain, shift, ctrl, {true, true, false}, alt};
  for (int g = 0; g < 5; ++g)
    for (int n = 0; n < 10; ++n)
      t.keys_[KEY_F(12 * g + n + 1)] = {static_cast<Key>(static_cast<int>(Key::f1) + n), groups[g]};
  return t;
}

KeyTable KeyTable::for_terminal() {
  KeyTable t = named_keys();
  const std::pair<const char*, Modifiers> suffixes[] = {{"2", shift}, {"3", alt}, {"5", ctrl}};
  for (const auto& m : modified) {
    for (const auto& [suffix, mods] : suffixes) {
      std::string name = std::string(m.name) + suffix;
      char* sequence = tigetstr(name.c_str());
      if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) continue;
      const int code = key_defined(sequence);
      if (code > 0) t.keys_[code] = {m.key, mods};
    }
  }
  int next_code = first_own_code;
  for (const auto& k : extra) {
    int code = key_defined(k.sequence);
    if (code < 0) continue;  // a prefix of another key's sequence
    if (code == 0) {
      code = next_code++;
      if (define_key(k.sequence, code) != OK) continue;
    }
    if (!t.keys_.contains(code)) t.keys_[code] = {k.key, plain};
  }
  for (const auto& k : keypad) {
    int code = key_defined(k.sequence);
    if (code <= 0) {
      code = next_code++;
      if (define_key(k.sequence, code) != OK) continue;
    }
    // The corners ncurses names keep their names' meaning; the others are the keypad's.
    if (!t.keys_.contains(code) || code >= first_own_code) t.keys_[code] = {k.key, plain};
  }
  return t;
}

KeyEvent KeyTable::code(int key_code, bool numlock) const {
  KeyEvent e;
  if (key_code == KEY_F(28)) e.host = HostKey::next_diskette_a;  // Ctrl+F4
  if (key_code == KEY_F(40)) e.host = HostKey::next_diskette_b;  // Ctrl+Shift+F4
  if (key_code == KEY_F(33)) e.host = HostKey::quit;             // Ctrl+F9
  if (key_code == KEY_F(12)) e.host = HostKey::key_list;
  if (e.host != HostKey::none) return e;
  auto it = keys_.find(key_code);
  if (it != keys_.end())
    e.key = hostkeys::pc_keystroke(it->second.first, it->second.second, numlock);
  return e;
}

KeyEvent key_for_character(char32_t c, bool with_alt) {
  KeyEvent e;
  // ESC or Alt with a digit is a function key, for keyboards and terminals that send none.
  if (with_alt && c >= '0' && c <= '9') {
    const int n = c == '0' ? 10 : static_cast<int>(c - '0');
    e.key =
        hostkeys::pc_keystroke(static_cast<Key>(static_cast<int>(Key::f1) + n - 1), plain, false);
    return e;
  }
  switch (c) {
    case 3:
      e.host = HostKey::interrupt;
      return e;
    case 14:
      e.host = HostKey::next_diskette_a;
      return e;
    case 15:
      e.host = HostKey::next_diskette_b;
      return e;
    case 11:
      e.host = HostKey::numlock;
      return e;
    case 12:
      e.host = HostKey::redraw;
      return e;
    case 18:
      e.host = HostKey::reader;
      return e;
    case 7:
      e.host = HostKey::key_list;
      return e;
    case 27:
      e.key = hostkeys::pc_keystroke(Key::escape, plain, false);
      return e;
    case 13:
    case 10:
      e.key = hostkeys::pc_keystroke(Key::enter, plain, false);
      return e;
    case 9:
      e.key = hostkeys::pc_keystroke(Key::tab, plain, false);
      return e;
    case 8:
    case 127:
      e.key = hostkeys::pc_keystroke(Key::backspace, plain, false);
      return e;
    default:
      break;
  }
  if (c >= 1 && c <= 26) {
    e.key = hostkeys::pc_control_keystroke(static_cast<char>('a' + c - 1), ctrl);
    return e;
  }
  if (c >= 0x20 && c < 0x7F) {
    if (with_alt) {
      e.key = hostkeys::pc_control_keystroke(static_cast<char>(c), alt);
      if (e.key) return e;
    }
    e.key = hostkeys::keystroke_for_char(static_cast<char>(c));
    return e;
  }
  if (auto code = render::unicode_to_cp437(c)) e.key = hostkeys::Keystroke{*code, 0, -1};
  return e;
}

}  // namespace term
