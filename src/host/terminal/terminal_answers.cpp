#include "host/terminal/terminal_answers.h"

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace term {
namespace {

// The parameters of the control sequence that starts at `at` (just after "ESC ["), up to its
// final byte, which `final` is given.
std::vector<int> parameters(std::string_view bytes, std::size_t& at, char& final) {
  std::vector<int> out;
  int n = 0;
  bool any = false;
  for (; at < bytes.size(); ++at) {
    const char c = bytes[at];
    if (c >= '0' && c <= '9') {
      n = n * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      out.push_back(n);
      n = 0;
      any = false;
    } else if (c == '?') {
      continue;
    } else {
      if (any || !out.empty()) out.push_back(n);
      final = c;
      ++at;
      return out;
    }
  }
  final = 0;
  return out;
}

}  // namespace

std::string_view terminal_queries(bool multiplexer) {
  static constexpr std::string_view all =
      "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"  // kitty: a one-pixel query image
      "\x1b[16t"                                    // the cell's size in pixels
      "\x1b[c";                                     // the primary device attributes
  return multiplexer ? all.substr(all.find("\x1b[16t")) : all;
}

bool in_multiplexer() {
  const char* type = std::getenv("TERM");
  const std::string_view term = type ? type : "";
  return std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr ||
         term.starts_with("tmux") || term.starts_with("screen");
}

TerminalAnswers read_answers(std::string_view bytes) {
  TerminalAnswers a;
  if (bytes.find("\x1b_Gi=31;OK") != std::string_view::npos) a.kitty = true;
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at)) {
    at += 2;
    const bool private_answer = at < bytes.size() && bytes[at] == '?';
    char final = 0;
    const std::vector<int> p = parameters(bytes, at, final);
    if (final == 'c' && private_answer) {
      a.answered = true;
      for (std::size_t i = 1; i < p.size(); ++i) a.sixel |= p[i] == 4;
    } else if (final == 't' && p.size() == 3 && p[0] == 6) {
      a.cell_height = p[1];
      a.cell_width = p[2];
    }
  }
  return a;
}

TerminalAnswers ask_terminal(int in, int out, std::chrono::milliseconds wait) {
  const std::string_view queries = terminal_queries(in_multiplexer());
  std::size_t sent = 0;
  while (sent < queries.size()) {
    const ssize_t n = ::write(out, queries.data() + sent, queries.size() - sent);
    if (n <= 0) return {};
    sent += static_cast<std::size_t>(n);
  }
  std::string answers;
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{in, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n <= 0) break;
    answers.append(buffer, static_cast<std::size_t>(n));
    if (read_answers(answers).answered) break;
  }
  return read_answers(answers);
}

}  // namespace term
