// The run's top (app::run_program): memory that runs out anywhere in the program ends the run
// with its message and status 4, before the program writes printer.dat back.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>

#include "app/run.h"
#include "support/test_support.h"

namespace {

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Types the given keys at the program's key reads; when they run out, memory runs out.
class KeysThenNoMemory : public pc::Host {
 public:
  explicit KeysThenNoMemory(std::deque<uint8_t> keys) : keys_(std::move(keys)) {}
  void present(const pc::Machine&) override {}
  void pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds) override {
    if (why != pc::WaitKind::key_read) return;
    if (keys_.empty()) throw std::bad_alloc();
    m.type_key(keys_.front(), keys_.front() == 27 ? 0x01 : 0);
    keys_.pop_front();
  }

 private:
  std::deque<uint8_t> keys_;
};

TEST(RunProgram, MemoryThatRunsOutEndsTheRunAndLeavesPrinterDatAsItWas) {
  struct Case {
    const char* what;
    std::deque<uint8_t> keys;
    int status;
    bool settings_kept;
  };
  const Case cases[] = {
      {"memory runs out in the main menu", {}, 4, true},
      {"memory runs out in the exit prompt", {27}, 4, true},
      {"the program ends by itself and writes its settings", {27, 'y'}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir home;
    const std::string settings = "16\r\n6\r\n";  // written back as "16\n6\n"
    std::ofstream(home.path() / "printer.dat", std::ios::binary) << settings;
    app::Options options;
    options.ui = "headless";
    options.data = home.path();
    options.printer = home.path() / "printer.out";
    KeysThenNoMemory host(c.keys);
    std::stringstream said;
    std::streambuf* saved = std::cerr.rdbuf(said.rdbuf());
    const int status = app::run_program(options, host);
    std::cerr.rdbuf(saved);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(file_text(home.path() / "printer.dat") == settings, c.settings_kept);
    EXPECT_EQ(said.str().find("fore-mentor: out of memory") != std::string::npos, c.status == 4)
        << said.str();
  }
}

}  // namespace
