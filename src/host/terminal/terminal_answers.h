#pragma once
#include <chrono>
#include <string_view>

// What a terminal says it can do, asked with escape sequences when the terminal host starts:
// kitty's graphics protocol (a query image), sixel graphics (attribute 4 of its device
// attributes), and the size of its cells in pixels.
namespace term {

struct TerminalAnswers {
  bool answered = false;  // the device attributes came back
  bool kitty = false;
  bool sixel = false;
  int cell_width = 0, cell_height = 0;  // 0: not said
};

// The queries sent; the device attributes come last, so that every terminal's answer to them
// ends the answers. Inside a terminal multiplexer (tmux, screen), which cannot pass kitty's
// query on and shows it as the window's title, that query is left out.
std::string_view terminal_queries(bool multiplexer);
// Whether the program runs inside a terminal multiplexer, by its environment.
bool in_multiplexer();

// Reads the answers in `bytes`, what the terminal sent back.
TerminalAnswers read_answers(std::string_view bytes);

// Sends the queries on `out` and reads the answers from `in` (a terminal in raw mode), waiting at
// most `wait` for them.
TerminalAnswers ask_terminal(int in, int out, std::chrono::milliseconds wait);

}  // namespace term
