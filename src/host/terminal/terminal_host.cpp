#include "host/terminal/terminal_host.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "host/terminal/terminal_answers.h"
#include "pc/diskette_swap.h"

namespace term {
namespace {

// A busy program polls often; the screen needs sending only at a monitor's pace then, and the
// keyboard reading a little more often.
constexpr std::chrono::milliseconds busy_frame{16};
constexpr std::chrono::milliseconds busy_keys{4};
// How long ncurses waits after an ESC for the rest of a key's sequence: short enough that ESC
// answers at once, long enough for a sequence to arrive whole over a slow link.
constexpr int escape_delay_ms = 25;
// How long an ESC typed alone waits for a digit that makes it a function key (ESC 1 is F1).
constexpr std::chrono::milliseconds escape_hold{400};
// How long the terminal is given to say what it can do (a round trip over a slow link).
constexpr std::chrono::milliseconds answer_wait{500};

// Signals reach the host through a pipe, so that a wait for keys wakes for them.
int signal_pipe[2] = {-1, -1};
volatile std::sig_atomic_t quit_signal = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continued = 0;

constexpr int handled_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGCONT};
struct sigaction saved_actions[std::size(handled_signals)];

void on_signal(int sig) {
  const int saved_errno = errno;
  if (sig == SIGWINCH) {
    resized = 1;
  } else if (sig == SIGCONT) {
    continued = 1;
  } else {
    quit_signal = sig;
  }
  if (signal_pipe[1] >= 0) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(signal_pipe[1], &c, 1);
  }
  errno = saved_errno;
}

void install_signals() {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // a wait is cut short by a signal
  for (std::size_t i = 0; i < std::size(handled_signals); ++i)
    sigaction(handled_signals[i], &action, &saved_actions[i]);
}

void restore_signals() {
  for (std::size_t i = 0; i < std::size(handled_signals); ++i)
    sigaction(handled_signals[i], &saved_actions[i], nullptr);
}

void drain(int fd) {
  char buffer[64];
  while (::read(fd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

struct TerminalHost::Curses {
  SCREEN* screen = nullptr;
  WINDOW* keys = nullptr;  // a pad: reading keys from it never draws
};

std::unique_ptr<TerminalHost> TerminalHost::open(const TerminalOptions& options,
                                                 std::string& error) {
  if (!::isatty(0) || !::isatty(1)) {
    error = "standard input and output are not a terminal";
    return nullptr;
  }
  std::unique_ptr<TerminalHost> host(new TerminalHost());
  if (!host->start(options, error)) return nullptr;
  return host;
}

bool TerminalHost::start(const TerminalOptions& options, std::string& error) {
  if (::pipe2(signal_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = "no pipe for signals";
    return false;
  }
  quit_signal = 0;
  resized = 0;
  continued = 0;
  // Before ncurses starts, so that it keeps its own handlers for these out.
  install_signals();
  std::setlocale(LC_CTYPE, "");
  curses_ = std::make_unique<Curses>();
  curses_->screen = newterm(nullptr, stdout, stdin);
  if (!curses_->screen) {
    const char* type = std::getenv("TERM");
    error = std::string("the terminal type ") + (type ? type : "(TERM is not set)") +
            " is not known to terminfo";
    curses_.reset();
    return false;
  }
  set_term(curses_->screen);
  // The screen is drawn by placing the cursor: a terminal that cannot (TERM=dumb, an editor's
  // shell buffer) would show a stream of codes.
  const char* cup = tigetstr("cup");
  if (cup == nullptr || cup == reinterpret_cast<char*>(-1) || !*cup) {
    const char* type = std::getenv("TERM");
    error = std::string("the terminal type ") + (type ? type : "(TERM is not set)") +
            " cannot place the cursor; set TERM to the terminal's own type, e.g. xterm-256color";
    endwin();
    delscreen(curses_->screen);
    curses_.reset();
    return false;
  }
  raw();
  noecho();
  nonl();
  set_escdelay(escape_delay_ms);
  curses_->keys = newpad(1, 1);
  keypad(curses_->keys, TRUE);
  nodelay(curses_->keys, TRUE);
  curs_set(0);  // ncurses shows the cursor again when it ends
  const char* smcup = tigetstr("smcup");
  alternate_screen_ = smcup != nullptr && smcup != reinterpret_cast<char*>(-1) && *smcup;
  keys_ = KeyTable::for_terminal();

  std::fflush(stdout);  // what ncurses has sent, before what this host sends
  const PictureOptions drawn_as = pictures(options.graphics);
  view_ = std::make_unique<TerminalView>(colour_depth(tigetnum("colors"), std::getenv("COLORTERM")),
                                         drawn_as);
  // The locale's character set: frames and pictures in ASCII where it is not UTF-8.
  if (!unanswered_graphics_.empty()) {
    std::cerr << "fore-mentor: " << unanswered_graphics_ << "\n";  // said again at the end
    passing_notice(std::string("no answer for ") +
                   (drawn_as.pixels == PixelProtocol::kitty ? "kitty" : "sixel") +
                   " graphics: pictures blank? try --graphics symbols");
  }
  ascii_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0;
  view_->set_ascii(ascii_);
  if (const char* log = std::getenv("FM_TERMINAL_LOG"); log && *log)
    log_ = std::make_unique<std::ofstream>(log);
  // No wrapping at the right margin: the last column is written like any other.
  send("\x1b[?7l");
  update_size();
  if (options.reader) {
    reader_ = std::make_unique<LinearReader>();
    reader_->set_ascii(ascii_);
    send("\x1b[?7h\x1b[?25h\x1b[H\x1b[2J");
  }
  return true;
}

TerminalHost::~TerminalHost() {
  if (curses_) {
    // The style, the cursor's shape and the margin's wrapping as terminals start; ncurses then
    // shows the cursor, leaves the alternate screen and puts the modes back.
    if (view_) send(view_->farewell());
    send("\x1b[0m\x1b[0 q\x1b[?7h");
    // A terminal without an alternate screen cannot have its own back: it is left blank.
    if (!alternate_screen_) send("\x1b[H\x1b[2J");
    endwin();
    std::fflush(stdout);
    if (curses_->keys) delwin(curses_->keys);
    delscreen(curses_->screen);
  }
  restore_signals();
  for (int& fd : signal_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void TerminalHost::send(const std::string& bytes) {
  std::size_t done = 0;
  while (!gone_ && done < bytes.size()) {
    const ssize_t n = ::write(out_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{out_, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      gone_ = true;  // hung up: there is nobody to show anything to
    }
  }
}

void TerminalHost::log(const char* what, std::size_t bytes) {
  if (!log_) return;
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - opened_)
                      .count();
  *log_ << what << ' ' << us << ' ' << bytes << std::endl;
}

PictureOptions TerminalHost::pictures(Graphics graphics) {
  PictureOptions p;
  if (graphics == Graphics::symbols) return p;
  // The terminal is asked even where the protocol is given: for the size of its cells.
  const TerminalAnswers a = ask_terminal(in_, out_, answer_wait);
  const bool kitty = graphics == Graphics::kitty || (graphics == Graphics::automatic && a.kitty);
  const bool sixel =
      graphics == Graphics::sixel || (graphics == Graphics::automatic && !kitty && a.sixel);
  if (kitty) p.pixels = PixelProtocol::kitty;
  if (sixel) p.pixels = PixelProtocol::sixel;
  // A protocol given by name that the terminal did not say it has may show nothing at all.
  if ((graphics == Graphics::kitty && !a.kitty) || (graphics == Graphics::sixel && !a.sixel))
    unanswered_graphics_ = std::string("the terminal did not say it shows ") +
                           (kitty ? "kitty" : "sixel") +
                           " graphics: if the pictures stay blank, --graphics symbols draws them";
  winsize w{};
  if (a.cell_width > 0 && a.cell_height > 0) {
    p.cell_width = a.cell_width;
    p.cell_height = a.cell_height;
  } else if (::ioctl(out_, TIOCGWINSZ, &w) == 0 && w.ws_col > 0 && w.ws_row > 0 &&
             w.ws_xpixel > 0 && w.ws_ypixel > 0) {
    p.cell_width = w.ws_xpixel / w.ws_col;
    p.cell_height = w.ws_ypixel / w.ws_row;
  }
  return p;
}

void TerminalHost::update_size() {
  winsize w{};
  int columns = 80, rows = 25;
  if (::ioctl(out_, TIOCGWINSZ, &w) == 0 && w.ws_col > 0 && w.ws_row > 0) {
    columns = w.ws_col;
    rows = w.ws_row;
  }
  // ncurses is not told: it draws nothing here, and a size it is told comes back as a key.
  view_->resize(columns, rows);
}

void TerminalHost::take_signals() {
  if (quit_signal) {
    quit_signal_ = quit_signal;
    // SIGHUP: the terminal is gone, or about to be; SIGTERM and SIGINT leave it as it was.
    throw pc::PowerOff{pc::exit_status::by_signal(quit_signal_)};
  }
  if (resized) {
    resized = 0;
    update_size();
  }
  if (continued) {
    continued = 0;
    view_->redraw();  // stopped and started again: the screen may have been drawn over
  }
}

void TerminalHost::present(const pc::Machine& m) {
  last_present_ = std::chrono::steady_clock::now();
  const std::string bytes = reader_ ? reader_->update(m, view_->columns()) : view_->update(m);
  if (bytes.empty()) return;
  send(bytes);
  log("frame", bytes.size());
}

void TerminalHost::notice(const std::string& text) {
  view_->set_lasting_notice(text);
  passing_notice(text);
}

void TerminalHost::passing_notice(const std::string& text) {
  view_->set_passing_notice(text);
  passing_ = true;
  passing_until_ = std::chrono::steady_clock::now() + notice_time;
}

void TerminalHost::pump(pc::Machine& m, pc::WaitKind, std::chrono::milliseconds budget) {
  take_signals();
  const auto now = std::chrono::steady_clock::now();
  if (passing_ && now >= passing_until_) {
    passing_ = false;
    view_->set_passing_notice("");
  }
  // The linear reading prints a screen only once the program waits on it, not half drawn.
  if (budget.count() > 0 || (!reader_ && now - last_present_ >= busy_frame)) present(m);
  if (budget.count() == 0 && now - last_read_ < busy_keys) return;
  last_read_ = now;

  if (escape_held_) {
    const auto left = *escape_held_ + escape_hold - now;
    if (left <= std::chrono::milliseconds::zero()) {
      deliver_held_escape(m);
      return;
    }
    budget = std::min(budget, std::chrono::ceil<std::chrono::milliseconds>(left));
  }
  pollfd fds[2] = {{in_, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
  const int ready = ::poll(fds, 2, static_cast<int>(budget.count()));
  if (ready < 0) return;  // a signal: taken at the next pump
  if (fds[1].revents & POLLIN) drain(signal_pipe[0]);
  take_signals();
  if (fds[0].revents & POLLIN) read_keys(m);
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    gone_ = true;
    throw pc::PowerOff{pc::exit_status::by_signal(SIGHUP)};
  }
}

void TerminalHost::read_keys(pc::Machine& m) {
  wint_t c = 0;
  // An ESC with something right behind it (in the same read) is Alt with that, as terminals
  // send Alt; one typed alone is held for a digit after it.
  bool after_escape = false;
  for (int got = wget_wch(curses_->keys, &c); got != ERR; got = wget_wch(curses_->keys, &c)) {
    const bool digit = got != KEY_CODE_YES && c >= '0' && c <= '9';
    if (escape_held_ && !digit) deliver_held_escape(m);
    if (escape_held_) {  // ESC typed, then a digit: a function key
      escape_held_.reset();
      handle(m, key_for_character(static_cast<char32_t>(c), true));
      continue;
    }
    if (got == KEY_CODE_YES) {
      if (after_escape) handle(m, key_for_character(27, false));
      after_escape = false;
      if (c == KEY_RESIZE) continue;  // the size is taken from SIGWINCH
      handle(m, keys_.code(static_cast<int>(c), m.numlock()));
      continue;
    }
    if (after_escape && c != 27) {
      after_escape = false;
      handle(m, key_for_character(static_cast<char32_t>(c), true));
      continue;
    }
    if (after_escape) handle(m, key_for_character(27, false));  // ESC ESC: two of them
    after_escape = c == 27;
    if (!after_escape) handle(m, key_for_character(static_cast<char32_t>(c), false));
  }
  if (after_escape) escape_held_ = std::chrono::steady_clock::now();
}

void TerminalHost::deliver_held_escape(pc::Machine& m) {
  escape_held_.reset();
  handle(m, key_for_character(27, false));
}

void TerminalHost::switch_reader(pc::Machine& m) {
  if (reader_) {
    reader_.reset();
    send("\x1b[?7l\x1b[H\x1b[2J");
    view_->redraw();
  } else {
    reader_ = std::make_unique<LinearReader>();
    reader_->set_ascii(ascii_);
    send("\x1b[0m\x1b[?7h\x1b[?25h\x1b[H\x1b[2J");
  }
  present(m);
}

void TerminalHost::handle(pc::Machine& m, const KeyEvent& e) {
  // Any key closes the list of the keys, and only does that.
  if (view_->key_list_shown() && e.host != HostKey::quit && e.host != HostKey::interrupt) {
    view_->show_key_list(false);
    if (reader_) reader_->forget();
    present(m);
    return;
  }
  switch (e.host) {
    case HostKey::none:
      break;
    case HostKey::quit:
      throw pc::PowerOff{pc::exit_status::ended};
    case HostKey::interrupt:  // typed, or sent as SIGINT: the same end
      throw pc::PowerOff{pc::exit_status::by_signal(SIGINT)};
    case HostKey::next_diskette_a:
    case HostKey::next_diskette_b:
      next_diskette(m, e.host == HostKey::next_diskette_a ? 0 : 1);
      return;
    case HostKey::numlock:
      m.set_numlock(!m.numlock());
      passing_notice(m.numlock() ? "NUM-LOCK on" : "NUM-LOCK off");
      return;
    case HostKey::redraw:
      view_->redraw();
      if (reader_) reader_->forget();
      present(m);
      return;
    case HostKey::reader:
      switch_reader(m);
      return;
    case HostKey::key_list:
      view_->show_key_list(true);
      if (reader_) send(reader_->aside(TerminalView::key_list_lines()));
      present(m);
      return;
  }
  // While the terminal is too small the program is not shown: keys typed then would act
  // unseen. The linear reading needs no size.
  if (!e.key || (view_->too_small() && !reader_)) return;
  m.type_key(e.key->character, e.key->scan);
  log("key");
}

void TerminalHost::next_diskette(pc::Machine& m, int drive) {
  passing_notice(pc::next_diskette(m, drive));
}

}  // namespace term
