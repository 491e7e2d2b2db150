#include "app/hosts.h"

#include <charconv>

namespace app {
namespace {

// "WIDTHxHEIGHT": the smallest window the host allows and up.
bool parse_size(std::string_view text, int& width, int& height) {
  auto x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  auto number = [](std::string_view s, int& n, int least) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc() && end == s.data() + s.size() && n >= least && n <= 16384;
  };
  return number(text.substr(0, x), width, 320) && number(text.substr(x + 1), height, 240);
}

constexpr OptionRow window_options[] = {
    {"--scale aspect|integer|stretch",
     "the window's picture: 4:3 as large as fits (default), whole multiples of the screen's "
     "pixels, or the whole window",
     [](const std::string& v, Options& o, std::string& error) {
       return read_named("--scale", "aspect, integer or stretch", v, scale::scale_mode_named(v),
                         o.scale, error);
     }},
    {"--fullscreen", "start in fullscreen",
     [](const std::string&, Options& o, std::string&) { return o.fullscreen = true; }},
    {"--window-size WxH", "the window's size at start (default: to suit the desktop)",
     [](const std::string& v, Options& o, std::string& error) {
       if (parse_size(v, o.window_width, o.window_height)) return true;
       error = "--window-size takes WIDTHxHEIGHT (at least 320x240), not " + v;
       return false;
     }},
    {"--mouse off|keys",
     "off (the default): the mouse does nothing; keys: a long stroke of the mouse is a cursor "
     "key, the wheel Up and Down, the left button RETURN and the right ESC once the picture "
     "has stood still",
     [](const std::string& v, Options& o, std::string& error) {
       return read_either("--mouse", v, "keys", "off", o.mouse_keys, error);
     }},
};

constexpr OptionRow terminal_options[] = {
    {"--graphics auto|kitty|sixel|symbols",
     "the terminal's pictures: true pixels with kitty's or sixel graphics, or block and sextant "
     "characters; auto (the default) by what the terminal answers",
     [](const std::string& v, Options& o, std::string& error) {
       return read_named("--graphics", "auto, kitty, sixel or symbols", v, term::graphics_named(v),
                         o.graphics, error);
     }},
    {"--reader",
     "the screen as plain lines for a screen reader or a braille display: a menu as its rows "
     "with the chosen one marked \"> \", a lesson page as its text, pictures and keys; Ctrl+R "
     "switches it on and off",
     [](const std::string&, Options& o, std::string&) { return o.reader = true; }},
};

constexpr OptionRow headless_options[] = {
    {"--script FILE", "the headless script of keys and shots",
     [](const std::string& v, Options& o, std::string&) {
       o.script = v;
       return true;
     }},
    {"--out DIR", "where the headless shots go",
     [](const std::string& v, Options& o, std::string&) {
       o.out = v;
       return true;
     }},
};

const HostRow host_rows[] = {
    {.name = "window",
     .chosen_by_ui = true,
     .does = "a desktop window (the default)",
     .called = "the window",
     .belongs_to = "the window",
     .program = "fore-mentor-window",
     .no_program = "no window",
     .no_program_hint = "; use --ui terminal to run in a terminal, or --ui headless --script FILE "
                        "--out DIR to run without one",
     .virtual_clock = false,
     .options = window_options,
     .check = nullptr,
     .keys = hostkeys::window_keys(),
     .keys_column = "key",
     .keys_note = "The window keeps these keys; the program never sees them."},
    {.name = "terminal",
     .chosen_by_ui = true,
     .does = "in the terminal it is started in (over SSH too)",
     .called = "the terminal",
     .belongs_to = "--ui terminal",
     .program = "fore-mentor-terminal",
     .no_program = "no terminal host",
     .no_program_hint = "",
     .virtual_clock = false,
     .options = terminal_options,
     .check = nullptr,
     .keys = hostkeys::terminal_keys(),
     .keys_column = "key",
     .keys_note = "The terminal keeps these keys; the program never sees them. SIGTERM and "
                  "SIGHUP end the run as Ctrl+C does, and the terminal is left as it was found."},
    {.name = "headless",
     .chosen_by_ui = true,
     .does = "run a script: needs --script FILE and --out DIR",
     .called = "the headless runner",
     .belongs_to = "--ui headless",
     .program = nullptr,
     .no_program = nullptr,
     .no_program_hint = nullptr,
     .virtual_clock = true,
     .options = headless_options,
     .check =
         [](const Options& o, std::string& error) {
           if (!o.script.empty() && !o.out.empty()) return true;
           error = "--ui headless needs --script FILE and --out DIR";
           return false;
         },
     .keys = {},
     .keys_column = nullptr,
     .keys_note = nullptr},
    {.name = "browser",
     .chosen_by_ui = false,
     .does = nullptr,
     .called = "the web page",
     .belongs_to = nullptr,
     .program = nullptr,
     .no_program = nullptr,
     .no_program_hint = nullptr,
     .virtual_clock = false,
     .options = {},
     .check = nullptr,
     .keys = hostkeys::browser_keys(),
     .keys_column = "key or button",
     .keys_note = nullptr},
};

}  // namespace

std::span<const HostRow> hosts() { return host_rows; }

const HostRow* host_named(std::string_view ui) {
  for (const auto& h : host_rows)
    if (h.chosen_by_ui && ui == h.name) return &h;
  return nullptr;
}

}  // namespace app
