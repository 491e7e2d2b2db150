// Files of a drive opened for writing while another process swaps them for links: whatever the
// moment of the swap, a write reaches a file inside the drive or nothing, never what a link
// leads to outside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "pc/dos.h"
#include "pc/machine.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Puts a link to the canary and a file in turn under `name`, each by one rename, until stopped.
class Swapper {
 public:
  Swapper(const fs::path& folder, const std::string& name, const std::string& link_target)
      : thread_([=, this] {
          const std::string link = (folder / ".link").string(), file = (folder / ".file").string();
          const std::string to = (folder / name).string();
          while (!stop_) {
            ::unlink(link.c_str());
            if (::symlink(link_target.c_str(), link.c_str()) == 0 &&
                ::rename(link.c_str(), to.c_str()) == 0)
              ++swaps_;
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (fd >= 0) ::close(fd);
            if (::rename(file.c_str(), to.c_str()) == 0) ++swaps_;
          }
        }) {}
  ~Swapper() {
    stop_ = true;
    thread_.join();
  }
  int swaps() const { return swaps_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> swaps_{0};
  std::thread thread_;
};

TEST(PcDosRace, WritesNeverFollowALinkSwappedInAfterTheNameWasFound) {
  struct Case {
    const char* what;
    pc::OpenMode mode;
  };
  const Case cases[] = {
      {"write (truncates, or creates the file)", pc::OpenMode::write},
      {"read and write", pc::OpenMode::read_write},
      {"created new", pc::OpenMode::create_new},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir dir;
    const fs::path home = dir.path() / "home";
    fs::create_directories(home);
    std::ofstream(dir.path() / "CANARY.TXT") << "canary";
    pc::MachineConfig config;
    config.fixed_disk = home;
    pc::Machine m(config);
    pc::MachineScope scope(m);

    int opened = 0;
    {
      Swapper swapper(home, "SWAP.DAT", "../CANARY.TXT");
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
      for (int i = 0; i < 20000 && std::chrono::steady_clock::now() < end; ++i) {
        if (auto f = pc::dos_open("SWAP.DAT", c.mode)) {
          ++opened;
          f->write("written", 7);
        }
      }
      EXPECT_GT(swapper.swaps(), 100);
    }
    EXPECT_GT(opened, 0);
    EXPECT_EQ(test_support::file_text(dir.path() / "CANARY.TXT"), "canary");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  }
}

}  // namespace
