#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "host/headless/headless_host.h"
#include "host/headless/script.h"
#include "pc/bios.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "support/test_support.h"

namespace {

using headless::Command;

std::optional<headless::Script> parse(const std::string& text, std::string& error) {
  return headless::parse_script(text, error, "s.txt");
}

struct BadLine {
  std::string script;
  int line;
  std::string text;
};

class ScriptErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptErrors, NameTheLineAndItsText) {
  const BadLine& c = GetParam();
  std::string error;
  EXPECT_FALSE(parse(c.script, error));
  EXPECT_NE(error.find("s.txt:" + std::to_string(c.line) + ":"), std::string::npos) << error;
  EXPECT_NE(error.find(c.text), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Headless, ScriptErrors,
    ::testing::Values(
        BadLine{"RETURN\n# fine\n\nFROB 3\n", 4, "FROB 3"},
        BadLine{"TEXT words\n", 1, "TEXT words"}, BadLine{"ESC\nTEXT \"open\n", 2, "TEXT \"open"},
        BadLine{"TEXT \"a\"b\n", 1, "TEXT \"a\"b"}, BadLine{"TEXT \"caf\xC3\xA9\"\n", 1, "TEXT"},
        BadLine{"WAIT\n", 1, "WAIT"}, BadLine{"WAIT -5\n", 1, "WAIT -5"},
        BadLine{"WAIT 10ms\n", 1, "WAIT 10ms"}, BadLine{"SHOT\n", 1, "SHOT"},
        BadLine{"SHOT ../up\n", 1, "SHOT ../up"}, BadLine{"SHOT a b\n", 1, "SHOT a b"},
        BadLine{"SWAP C\n", 1, "SWAP C"}, BadLine{"NUMLOCK maybe\n", 1, "NUMLOCK maybe"},
        BadLine{"AHEAD\n", 1, "AHEAD"}, BadLine{"AHEAD ESC FOO\n", 1, "AHEAD ESC FOO"},
        BadLine{"RETURN now\n", 1, "RETURN now"}, BadLine{"KP10\n", 1, "KP10"},
        BadLine{"F11\n", 1, "F11"}),
    [](const auto& info) { return "Line" + std::to_string(info.index); });

TEST(Headless, ParsesEveryCommand) {
  std::string error;
  auto s = parse(
      "# a comment\r\n"
      "RETURN\n"
      "  esc   # typed at the menu\n"
      "F10\n"
      "KP7\n"
      "TEXT \"a \\\"q\\\" \\\\\"\n"
      "AHEAD F1 ESC \"y\"\n"
      "NUMLOCK ON\n"
      "SWAP b\n"
      "WAIT 250\n"
      "SHOT menu-1\n",
      error);
  ASSERT_TRUE(s) << error;
  ASSERT_EQ(s->lines.size(), 10u);
  const auto& l = s->lines;
  EXPECT_EQ(l[0].number, 2);
  EXPECT_EQ(l[0].keys[0].character, 13);
  EXPECT_EQ(l[0].keys[0].scan, 0x1C);
  EXPECT_EQ(l[1].number, 3);
  EXPECT_EQ(l[1].keys[0].character, 27);
  EXPECT_EQ(l[2].keys[0].character, 0);
  EXPECT_EQ(l[2].keys[0].scan, 68);
  EXPECT_EQ(l[3].keys[0].keypad_digit, 7);
  std::string typed;
  for (const auto& k : l[4].keys) typed += static_cast<char>(k.character);
  EXPECT_EQ(typed, "a \"q\" \\");
  EXPECT_EQ(l[4].keys[0].scan, 0x1E);
  EXPECT_EQ(l[5].command, Command::ahead);
  ASSERT_EQ(l[5].keys.size(), 3u);
  EXPECT_EQ(l[5].keys[0].scan, 59);
  EXPECT_EQ(l[5].keys[2].character, 'y');
  EXPECT_EQ(l[6].command, Command::numlock);
  EXPECT_TRUE(l[6].on);
  EXPECT_EQ(l[7].drive, 1);
  EXPECT_EQ(l[8].milliseconds, 250u);
  EXPECT_EQ(l[9].name, "menu-1");
  EXPECT_EQ(l[9].text, "SHOT menu-1");
}

// A run of a small program on a headless machine: the program is a function calling the
// virtual PC's services, as the system's code would.
struct ScriptRun {
  test_support::TempDir dir;
  pc::MachineConfig config;
  std::optional<pc::Machine> machine;
  std::optional<headless::HeadlessHost> host;
  std::vector<int> keys;  // as the program read them
  int status = 0;         // 0 when the program returned, else the PowerOff status

  ScriptRun() { config.virtual_clock = true; }

  void go(const std::string& script, const std::function<void(ScriptRun&)>& program) {
    std::string error;
    auto s = headless::parse_script(script, error);
    ASSERT_TRUE(s) << error;
    machine.emplace(config);
    pc::MachineScope scope(*machine);
    host.emplace(std::move(*s), dir.path());
    machine->set_host(&*host);
    try {
      program(*this);
    } catch (const pc::PowerOff& off) {
      status = off.exit_status;
    }
  }
  int read() {
    int k = pc::con_get_key();
    keys.push_back(k);
    return k;
  }
  std::string shot_line(const std::string& name, int row = 0) {
    std::ifstream in(dir.path() / (name + ".txt"));
    std::string line;
    for (int i = 0; i <= row; ++i) std::getline(in, line);
    return line;
  }
};

// Shows each key read at the top left, one cell a key.
void echo_keys(ScriptRun& r) {
  for (int i = 0;; ++i) {
    int k = r.read();
    pc::display_memory()[pc::segment_b800 + i * 2] = static_cast<uint8_t>(k ? k : '@');
    if (k == 'q') return;
  }
}

TEST(Headless, LinesRunWhenTheProgramWaitsForAKey) {
  ScriptRun r;
  r.go("SHOT start\nTEXT \"ab\"\nSHOT two\nESC\nF1\nSHOT end-of-keys\n", echo_keys);
  EXPECT_EQ(r.status, pc::exit_status::script_ran_out);
  EXPECT_EQ(r.keys, (std::vector<int>{'a', 'b', 27, 0, 59}));
  EXPECT_EQ(r.shot_line("start").substr(0, 3), "   ");
  EXPECT_EQ(r.shot_line("two").substr(0, 3), "ab ");
  EXPECT_EQ(r.shot_line("end-of-keys").substr(0, 8), "ab\u2190@; ");
  EXPECT_EQ(r.shot_line("end").substr(0, 8), "ab\u2190@; ");
  EXPECT_TRUE(std::filesystem::exists(r.dir.path() / "end.attr"));
  EXPECT_TRUE(std::filesystem::exists(r.dir.path() / "end.png"));
}

TEST(Headless, ProgramEndingByItselfIsNoPowerOff) {
  ScriptRun r;
  r.go("TEXT \"xq\"\nSHOT never\n", echo_keys);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.keys, (std::vector<int>{'x', 'q'}));
  EXPECT_FALSE(std::filesystem::exists(r.dir.path() / "end.txt"));
}

TEST(Headless, LongTextIsTypedAsTheBufferEmpties) {
  ScriptRun r;
  const std::string text = "the quick brown fox jumps over the lazy dog";
  r.go("TEXT \"" + text + "\"\n", [](ScriptRun& r) {
    for (;;) r.read();
  });
  EXPECT_EQ(r.status, pc::exit_status::script_ran_out);
  EXPECT_EQ(r.keys, std::vector<int>(text.begin(), text.end()));
}

// Polls the keyboard `busy` times while drawing, then only polls; answers the poll at which a
// key was first seen waiting.
int poll_until_key(int busy) {
  for (int poll = 0;; ++poll) {
    if (poll < busy) pc::display_memory()[pc::segment_b800 + 1000] = static_cast<uint8_t>(poll);
    if (pc::con_key_waiting()) return poll;
  }
}

TEST(Headless, PollingProgramIsIdleAfterAHundredQuietPolls) {
  ScriptRun r;
  int seen = -1;
  r.go("RETURN\n", [&seen](ScriptRun& r) {
    seen = poll_until_key(500);
    r.read();
  });
  EXPECT_EQ(r.keys, std::vector<int>{13});
  // The screen last changed at poll 499; polls 500.. are quiet, and the 100th of them is idle.
  EXPECT_GE(seen, 500 + headless::idle_polls - 1);
  EXPECT_LE(seen, 500 + headless::idle_polls + 1);
}

TEST(Headless, AheadKeysArriveWhileTheProgramIsBusy) {
  ScriptRun r;
  int seen = -1;
  r.go("RETURN\nAHEAD ESC F2\nSHOT after\n", [&seen](ScriptRun& r) {
    r.read();
    seen = poll_until_key(1000);  // busy after the key, as while printing
    r.read();
    r.read();
    r.read();
    for (;;) r.read();
  });
  EXPECT_EQ(seen, 0) << "typed at the first poll after RETURN was read";
  EXPECT_EQ(r.keys, (std::vector<int>{13, 27, 0, 60}));
  EXPECT_EQ(r.status, pc::exit_status::script_ran_out);
  EXPECT_TRUE(std::filesystem::exists(r.dir.path() / "after.txt"));
}

TEST(Headless, OrdinaryKeysWaitUntilTheBusyProgramIsIdle) {
  ScriptRun r;
  int seen = -1;
  r.go("RETURN\nESC\n", [&seen](ScriptRun& r) {
    r.read();
    seen = poll_until_key(1000);
    for (;;) r.read();
  });
  EXPECT_GE(seen, 1000 + headless::idle_polls - 1);
  EXPECT_EQ(r.keys, (std::vector<int>{13, 27}));
}

TEST(Headless, OutputToThePrinterKeepsTheProgramBusy) {
  ScriptRun r;
  int seen = -1;
  r.go("RETURN\n", [&seen](ScriptRun&) {
    for (int poll = 0;; ++poll) {
      if (poll < 300) pc::printer_print('x');
      if (pc::con_key_waiting()) {
        seen = poll;
        return;
      }
    }
  });
  EXPECT_GE(seen, 300 + headless::idle_polls - 1);
  EXPECT_EQ(r.machine->printer_output().size(), 300u);
}

TEST(Headless, WaitMovesTheVirtualClock) {
  ScriptRun r;
  uint64_t before = 0, after = 0;
  r.go("WAIT 5000\nRETURN\n", [&](ScriptRun& r) {
    before = r.machine->elapsed_ms();
    r.read();
    after = r.machine->elapsed_ms();
  });
  EXPECT_GE(after - before, 5000u);
  EXPECT_LT(after - before, 5010u);
}

TEST(Headless, RunsRepeatExactly) {
  auto run = [] {
    ScriptRun r;
    std::vector<int> ticks;
    r.go("RETURN\nWAIT 1000\nRETURN\n", [&ticks](ScriptRun& r) {
      r.read();
      for (int i = 0; i < 50; ++i) {
        pc::dos_delay(7);
        ticks.push_back(pc::dos_get_time().hundredths);
      }
      r.read();
      ticks.push_back(pc::dos_get_time().second);
    });
    return ticks;
  };
  EXPECT_EQ(run(), run());
}

TEST(Headless, NumLockAndKeypad) {
  ScriptRun r;
  r.go("NUMLOCK ON\nKP8\nNUMLOCK OFF\nKP8\nKP5\nKP2\n", [](ScriptRun& r) {
    for (;;) r.read();
  });
  EXPECT_EQ(r.keys, (std::vector<int>{'8', 0, 72, 0, 80}));
  EXPECT_FALSE(r.machine->numlock());
}

TEST(Headless, NumLockOptionHoldsAtStart) {
  ScriptRun r;
  r.config.numlock = true;
  bool on = false;
  r.go("KP1\n", [&on](ScriptRun& r) {
    on = (pc::keyboard_shift_flags() & 0x20) != 0;
    r.read();
  });
  EXPECT_TRUE(on);
  EXPECT_EQ(r.keys, std::vector<int>{'1'});
}

TEST(Headless, SwapInsertsTheNextDiskette) {
  ScriptRun r;
  std::filesystem::create_directories(r.dir.path() / "d1");
  std::filesystem::create_directories(r.dir.path() / "d2");
  r.config.floppy_a.diskettes = {r.dir.path() / "d1", r.dir.path() / "d2"};
  std::size_t inserted = 99;
  r.go("SWAP A\nRETURN\n", [&inserted](ScriptRun& r) {
    r.read();
    inserted = r.machine->config().floppy_a.inserted;
  });
  EXPECT_EQ(inserted, 1u);
}

TEST(Headless, GraphicsShotIsAPbm) {
  ScriptRun r;
  r.go("SHOT page\n", [](ScriptRun& r) {
    pc::video_set_mode(6);
    r.read();
  });
  EXPECT_TRUE(std::filesystem::exists(r.dir.path() / "page.pbm"));
  EXPECT_FALSE(std::filesystem::exists(r.dir.path() / "page.txt"));
  EXPECT_TRUE(std::filesystem::exists(r.dir.path() / "end.pbm"));
}

// The runner's command line, where the program is built.
int run_program(const std::string& args, std::string& err) {
  std::filesystem::path exe = std::filesystem::path(FM_BINARY_DIR) / "src/app/fore-mentor";
  if (!std::filesystem::exists(exe)) return -1;
  test_support::TempDir tmp;
  std::string cmd =
      exe.string() + " " + args + " 2>" + (tmp.path() / "err").string() + " >/dev/null";
  int rc = std::system(cmd.c_str());
  std::ifstream in(tmp.path() / "err");
  std::stringstream ss;
  ss << in.rdbuf();
  err = ss.str();
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -2;
}

TEST(Headless, CommandLineErrorsExitWithStatus2) {
  test_support::TempDir dir;
  std::string err;
  if (run_program("--version", err) == -1) GTEST_SKIP() << "fore-mentor is not built";
  std::ofstream(dir.path() / "bad.txt") << "RETURN\nPRESS X\n";
  const std::string d = dir.path().string();
  EXPECT_EQ(
      run_program("--ui headless --data " + d + " --script " + d + "/bad.txt --out " + d, err), 2);
  EXPECT_NE(err.find(":2:"), std::string::npos) << err;
  EXPECT_NE(err.find("PRESS X"), std::string::npos) << err;
  // A script that cannot be read, whatever the reason, is refused alike, never run as empty.
  namespace fs = std::filesystem;
  fs::create_directories(dir.path() / "folder.txt");
  std::ofstream(dir.path() / "locked.txt") << "RETURN\n";
  fs::permissions(dir.path() / "locked.txt", fs::perms::none);
  const bool root = ::geteuid() == 0;  // who reads every file
  for (const char* script : {"none.txt", "folder.txt", "locked.txt"}) {
    if (root && std::string(script) == "locked.txt") continue;
    SCOPED_TRACE(script);
    const std::string path = d + "/" + script;
    EXPECT_EQ(run_program("--ui headless --data " + d + " --script " + path + " --out " + d, err),
              2);
    EXPECT_EQ(err.rfind("fore-mentor: cannot read the script " + path + ": ", 0), 0u) << err;
  }
  EXPECT_EQ(run_program("--frobnicate", err), 2);
  EXPECT_NE(err.find("--frobnicate"), std::string::npos) << err;
  EXPECT_EQ(run_program("--data " + d + " --adapter x", err), 2);
  EXPECT_EQ(run_program("--data " + d + " --adapter 10", err), 2);  // not one --help lists
  EXPECT_EQ(run_program("--data " + d + " --paper b5", err), 2);
  EXPECT_EQ(run_program("--data " + d + " --mouse on", err), 2);
  EXPECT_EQ(run_program("--data " + d + "/missing", err), 2);
  EXPECT_EQ(run_program("--ui headless --data " + d, err), 2);
  EXPECT_EQ(run_program("--data " + d + " --numlock maybe", err), 2);
  EXPECT_EQ(run_program("--data " + d + " --floppy C=" + d, err), 2);
  EXPECT_EQ(run_program("--help", err), 0);
}

namespace fs = std::filesystem;

const fs::path program = fs::path(FM_BINARY_DIR) / "src/app/fore-mentor";
const fs::path built_home = fs::path(FM_BINARY_DIR) / "home";

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The built lesson library as a fresh home in `dir`, with a settings file of its own and a
// script that prints lesson 1 (Full-Shot Problems, Slicing, the first lesson) and goes back.
struct PrintingRun {
  explicit PrintingRun(const fs::path& dir) : home(dir / "home"), script(dir / "script.txt") {
    fs::copy(built_home, home, fs::copy_options::recursive);
    fs::remove_all(home / "prints");
    std::ofstream(home / "printer.dat") << "8\n0\n";  // the HP Laser Jet
    std::ofstream(script) << "DOWN\nDOWN\nDOWN\nRETURN\nRETURN\nRETURN\nF10\nESC\nESC\nESC\n";
    out = dir / "shots";
  }
  std::vector<std::string> args(std::vector<std::string> more = {}) const {
    std::vector<std::string> a = {program.string(), "--ui",        "headless",
                                  "--data",         home.string(), "--script",
                                  script.string(),  "--out",       out.string()};
    a.insert(a.end(), more.begin(), more.end());
    return a;
  }
  fs::path home, script, out;
};

// Runs the program with `args` (the program first) in a child process, its address space
// limited to `limit` bytes (none when 0), standard error into `err`. Its exit status, or minus
// the signal that ended it.
int run_in_child(const std::vector<std::string>& args, std::size_t limit, const fs::path& err) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto end = test_support::in_child(
      [&] {
        // Nothing here allocates: the limit may lie below what the test itself takes.
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_WRONLY);
        if (e < 0 || null < 0) return 126;
        dup2(e, 2);
        dup2(null, 1);
        execv(argv[0], argv.data());
        return 127;
      },
      limit);
  return end.exited ? end.status : -end.status;
}

// Out of memory anywhere, whatever the limit: the run ends through its own exit, either with
// what it could do (a print that failed saying so) or with its message, and printer.dat is as
// it was. Never a crash.
TEST(Program, EveryAddressSpaceLimitEndsTheRunCleanly) {
  if (!fs::exists(program)) GTEST_SKIP() << "fore-mentor is not built";
  if (!test_support::address_limits_work()) {
    GTEST_SKIP() << "no address-space limit under AddressSanitizer";
  }
  test_support::TempDir dir;
  PrintingRun run(dir.path());
  const fs::path err = dir.path() / "err.txt";
  // The least address space in which the program starts at all (its libraries loaded).
  constexpr std::size_t mb = 1 << 20;
  std::size_t least = 0;
  for (std::size_t limit = 8 * mb; limit <= 1024 * mb && least == 0; limit += mb) {
    if (run_in_child({program.string(), "--version"}, limit, err) == 0) least = limit;
  }
  ASSERT_NE(least, 0u) << "fore-mentor --version does not run in 1 GB";
  const std::string settings = file_text(run.home / "printer.dat");
  int short_of_memory = 0;
  for (std::size_t limit = least; limit <= least + 12 * mb; limit += mb / 4) {
    SCOPED_TRACE(limit);
    const int status = run_in_child(run.args(), limit, err);
    const std::string said = file_text(err);
    EXPECT_TRUE(status == 3 || status == 4) << "status " << status << ": " << said;
    if (status == 4) {
      EXPECT_NE(said.find("fore-mentor: out of memory"), std::string::npos) << said;
    }
    if (said.find("memory") != std::string::npos) ++short_of_memory;
    EXPECT_EQ(file_text(run.home / "printer.dat"), settings);
  }
  EXPECT_GT(short_of_memory, 0) << "no limit was low enough to run short of memory";
}

// Every entry below `dir` (links as links) with what it holds or where it points.
std::map<std::string, std::string> folder_state(const fs::path& dir) {
  std::map<std::string, std::string> state;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = e.path().lexically_relative(dir).string();
    state[name] = e.is_symlink()        ? "-> " + fs::read_symlink(e.path()).string()
                  : e.is_regular_file() ? file_text(e.path())
                                        : "folder";
  }
  return state;
}

// The home's prints/ a link leading outside: the print is refused and says why, and nothing
// outside the home is written or made.
TEST(Program, PrintsThatWouldLeaveTheHomeAreRefusedWithAMessage) {
  if (!fs::exists(program)) GTEST_SKIP() << "fore-mentor is not built";
  test_support::TempDir dir;
  PrintingRun run(dir.path());
  // Outside: a sibling of the home whose name begins with the home's.
  const fs::path sibling = dir.path() / "homeward";
  fs::create_directories(sibling);
  std::ofstream(sibling / "CANARY.TXT") << "canary";
  fs::create_symlink(sibling, run.home / "prints");
  const auto outside = folder_state(sibling);
  const fs::path err = dir.path() / "err.txt";
  EXPECT_EQ(run_in_child(run.args(), 0, err), 3);
  const std::string said = file_text(err);
  EXPECT_NE(said.find("fore-mentor: printing failed: "), std::string::npos) << said;
  EXPECT_NE(said.find("leads outside the home folder"), std::string::npos) << said;
  EXPECT_EQ(folder_state(sibling), outside);
}

// A print onto a full disk (a small tmpfs of its own, where one can be mounted): the run says
// the print failed and why, and leaves no file that is not whole.
TEST(Program, APrintOntoAFullDiskSaysItFailedAndLeavesNoPartialFile) {
  if (!fs::exists(program)) GTEST_SKIP() << "fore-mentor is not built";
  test_support::TempDir dir;
  PrintingRun run(dir.path());
  const fs::path disk = dir.path() / "disk", err = dir.path() / "err.txt";
  const fs::path report = dir.path() / "report.txt";
  fs::create_directories(disk);
  const auto args = run.args({"--print-to", (disk / "prints").string()});
  const auto end = test_support::in_child([&] {
    // A mount of its own that only this process sees, and that goes with it.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=96k") != 0) {
      return 77;
    }
    std::ofstream out(report);
    const int status = run_in_child(args, 0, err);
    bool ok = status == 3;
    out << "status " << status << "\n";
    // What is left are whole PNG files, each ending in its IEND chunk; no PDF.
    const std::string iend("IEND\xAE\x42\x60\x82", 8);
    for (const auto& e : fs::directory_iterator(disk / "prints")) {
      const std::string bytes = file_text(e.path());
      const bool whole = e.path().extension() == ".png" && bytes.size() > iend.size() &&
                         bytes.compare(bytes.size() - iend.size(), iend.size(), iend) == 0;
      out << e.path().filename().string() << (whole ? " whole" : " NOT WHOLE") << "\n";
      ok = ok && whole;
    }
    return ok ? 0 : 1;
  });
  if (end.exited && end.status == 77) {
    GTEST_SKIP() << "no tmpfs can be mounted here (that needs root and a mount namespace)";
  }
  ASSERT_TRUE(end.exited) << "ended by signal " << end.status;
  EXPECT_EQ(end.status, 0) << file_text(report);
  const std::string said = file_text(err);
  EXPECT_NE(said.find("fore-mentor: printing failed: cannot write "), std::string::npos) << said;
  EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
}

// A file-size limit met while printing fails the print as a full disk does: the run goes on to
// its end, says the print failed and why, and leaves no file that is not whole.
TEST(Program, AFileSizeLimitFailsThePrintAndTheRunGoesOn) {
  if (!fs::exists(program)) GTEST_SKIP() << "fore-mentor is not built";
  test_support::TempDir dir;
  PrintingRun run(dir.path());
  const fs::path prints = dir.path() / "prints", err = dir.path() / "err.txt";
  const auto args = run.args({"--print-to", prints.string()});
  const auto end = test_support::in_child([&] {
    std::signal(SIGXFSZ, SIG_DFL);  // as a shell leaves it
    const rlimit small{64 * 1024, 64 * 1024};
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 77;
    return run_in_child(args, 0, err);
  });
  if (end.exited && end.status == 77) GTEST_SKIP() << "no file-size limit can be set here";
  ASSERT_TRUE(end.exited) << "ended by signal " << end.status;
  const std::string said = file_text(err);
  EXPECT_EQ(end.status, 3) << said;
  EXPECT_NE(said.find("fore-mentor: printing failed: cannot write "), std::string::npos) << said;
  EXPECT_NE(said.find("File too large"), std::string::npos) << said;
  EXPECT_TRUE(fs::exists(run.out / "end.txt"));  // the run went on to the script's end
  const std::string iend("IEND\xAE\x42\x60\x82", 8);
  for (const auto& e : fs::directory_iterator(prints)) {
    const std::string bytes = file_text(e.path());
    EXPECT_TRUE(e.path().extension() == ".png" && bytes.size() > iend.size() &&
                bytes.compare(bytes.size() - iend.size(), iend.size(), iend) == 0)
        << e.path() << " is not whole";
  }
}

// Names given on the command line may hold escape sequences: what the program says about them on
// standard error holds no control character but its line ends.
TEST(Program, MessagesNeverSendTheTerminalAControlCharacter) {
  if (!fs::exists(program)) GTEST_SKIP() << "fore-mentor is not built";
  test_support::TempDir dir;
  const std::string hostile = (dir.path() /
                               "x\x1b]0;retitled\x07\x9b"
                               "2J")
                                  .string();
  const fs::path err = dir.path() / "err.txt";
  PrintingRun run(dir.path());
  const std::vector<std::vector<std::string>> runs = {
      {program.string(), "--data", hostile},
      {program.string(), "--ui", "headless", "--data", run.home.string(), "--script", hostile,
       "--out", run.out.string()},
      run.args({"--print-to", hostile + "/\x1b[2J"}),  // a print that fails, naming the folder
  };
  std::ofstream(hostile) << "not a folder";
  for (const auto& args : runs) {
    SCOPED_TRACE(args[2]);
    run_in_child(args, 0, err);
    const std::string said = file_text(err);
    EXPECT_NE(said.find("retitled"), std::string::npos) << said;  // the name is said
    for (char c : said) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE((byte >= 0x20 && byte != 0x7F && byte < 0x80) || c == '\n')
          << "byte " << int(byte) << " in: " << said;
    }
  }
}

}  // namespace
