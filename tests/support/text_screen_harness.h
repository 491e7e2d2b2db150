#pragma once
// A fixed-disk machine in text mode with the menus' colour attributes, and a host that types a
// script of keys, taking the text screen at every key the program waits for.
#include <deque>
#include <string>
#include <vector>

#include "common/app_state.h"
#include "display_state/display_state.h"
#include "library/catalogue.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "shell/display_setup.h"
#include "support/test_support.h"

namespace text_harness {

using Screen = std::vector<uint8_t>;  // 80 x 25 cells of character and attribute

class ShotHost : public pc::Host {
 public:
  void present(const pc::Machine&) override {}
  void pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds) override {
    if (why != pc::WaitKind::key_read) return;
    const uint8_t* cells = m.display_memory() + m.text_base();
    shots.emplace_back(cells, cells + 4000);
    if (keys.empty()) throw pc::PowerOff{3};
    const int k = keys.front();
    keys.pop_front();
    if (k < 0) {
      m.type_extended(static_cast<uint8_t>(-k));
    } else {
      m.type_key(static_cast<uint8_t>(k), 0);
    }
  }
  std::deque<int> keys;  // negative: an extended key's scan code
  std::vector<Screen> shots;
};

// The text on screen row `row` (1-based) from column `column` for `length` characters.
inline std::string text(const Screen& s, int column, int row, int length) {
  std::string t;
  for (int i = 0; i < length; ++i) t += static_cast<char>(s[2 * ((row - 1) * 80 + column - 1 + i)]);
  return t;
}
inline uint8_t attr(const Screen& s, int column, int row) {
  return s[2 * ((row - 1) * 80 + column - 1) + 1];
}
inline bool row_contains(const Screen& s, int row, const std::string& what) {
  return text(s, 1, row, 80).find(what) != std::string::npos;
}

class TextScreen : public ::testing::Test {
 protected:
  TextScreen() : machine_(config()), scope_(machine_) {
    machine_.set_host(&host_);
    display_state_reset();
    display_select(9);
    set_colour_attributes(state_);
    state_.drive_config = 2;
    state_.lesson_catalogue = std::make_shared<LessonCatalogue>();
    pc::con_text_mode(3);
  }
  ~TextScreen() override { display_state_reset(); }
  pc::MachineConfig config() {
    pc::MachineConfig c;
    c.fixed_disk = home_.path();
    c.virtual_clock = true;
    return c;
  }
  Screen screen() const {
    const uint8_t* cells = machine_.display_memory() + machine_.text_base();
    return Screen(cells, cells + 4000);
  }
  // A catalogue entry held in memory only.
  std::shared_ptr<CatalogueEntry> entry(const std::string& name, const std::string& title,
                                        const std::string& summary,
                                        std::vector<std::string> keywords = {}) {
    InfoFields f;
    f.title = title;
    f.summary = summary;
    f.keywords = std::move(keywords);
    auto e = std::make_shared<CatalogueEntry>();
    e->info = *info_build(f);
    e->file_name = name;
    return e;
  }
  void keys(std::initializer_list<int> k) { host_.keys.insert(host_.keys.end(), k); }

  test_support::TempDir home_;
  pc::Machine machine_;
  pc::MachineScope scope_;
  ShotHost host_;
  app_state state_;
};

}  // namespace text_harness
