// The terminal's other side closed with no SIGHUP sent (a terminal that is not the program's
// controlling one, as under some session managers and terminal multiplexers): the program sees
// the hang-up on its input and ends with the hang-up's status, rather than polling a dead
// terminal for ever.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path program = fs::path(FM_BINARY_DIR) / "src" / "app" / "fore-mentor";
const fs::path built_home = fs::path(FM_BINARY_DIR) / "home";

// Reads what the program sends until `pattern` has come, or `wait` has passed.
bool read_until(int fd, const std::string& pattern, std::chrono::milliseconds wait) {
  std::string seen;
  const auto end = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(n));
    if (seen.find(pattern) != std::string::npos) return true;
  }
  return false;
}

TEST(TerminalHangUp, AClosedTerminalWithoutSighupEndsTheRun) {
  if (!fs::exists(program)) GTEST_SKIP() << "fore-mentor is not built";
  if (!fs::exists(program.parent_path() / "fore-mentor-terminal"))
    GTEST_SKIP() << "this build has no terminal host";
  test_support::TempDir dir;
  fs::copy(built_home, dir.path() / "home", fs::copy_options::recursive);
  int master = -1, slave = -1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
  const std::string home = (dir.path() / "home").string();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A session of its own with no controlling terminal: the pty's closing sends no signal.
    ::setsid();
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::close(master);
    ::close(slave);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::execl(program.c_str(), program.c_str(), "--ui", "terminal", "--graphics", "symbols", "--data",
            home.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(slave);
  // The main menu's first line is drawn: the program is up and waiting for a key.
  EXPECT_TRUE(read_until(master, "Main Menu", std::chrono::seconds(20)));
  ::close(master);

  int status = 0;
  pid_t ended = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the program went on running after its terminal was closed";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
}

}  // namespace
