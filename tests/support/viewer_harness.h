#pragma once
// A fixed-disk machine in the CGA graphics layout with a small lesson library, a host that types
// scripted keys and notes, at every key the program waits for, which document page the screen
// shows (compared byte for byte with that page drawn alone with its legend).
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/app_state.h"
#include "common/keys.h"
#include "display/key_legend.h"
#include "display/page_draw.h"
#include "display_state/display_state.h"
#include "document/fmr.h"
#include "library/catalogue.h"
#include "library/file_location.h"
#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "raster/raster.h"
#include "support/fixture_documents.h"
#include "support/test_support.h"

namespace viewer_harness {

// The CGA graphics screen: both banks.
constexpr uint32_t screen_base = 0x8000;
constexpr std::size_t screen_bytes = 0x4000;

struct Key {
  bool extended;
  int code;
};
inline Key plain(int c) { return {false, c}; }
inline Key ext(int c) { return {true, c}; }

class ScriptHost : public pc::Host {
 public:
  void present(const pc::Machine&) override {}
  void pump(pc::Machine& m, pc::WaitKind why, std::chrono::milliseconds) override {
    if (why != pc::WaitKind::key_read) return;
    seen.push_back(identify ? identify() : std::string());
    if (keys.empty()) throw pc::PowerOff{3};  // the script ran out while the program waited
    const Key k = keys.front();
    keys.pop_front();
    m.type_key(k.extended ? 0 : static_cast<uint8_t>(k.code),
               k.extended ? static_cast<uint8_t>(k.code) : 0);
  }
  std::deque<Key> keys;
  std::vector<std::string> seen;
  std::function<std::string()> identify;
};

class Library : public ::testing::Test {
 protected:
  Library() : machine_(config()), scope_(machine_) {
    std::filesystem::create_directories(home_.path() / "LESSON");
    std::filesystem::create_directories(home_.path() / "ILLUS");
    display_state_reset();
    display_select(9);
    auto font = std::make_unique<uint8_t[]>(font_size);
    for (std::size_t i = 0; i < font_size; ++i) font[i] = static_cast<uint8_t>(i * 37 + (i >> 7));
    display_state().font = std::move(font);
    machine_.set_host(&host_);
    host_.identify = [this] { return identify(); };
  }
  ~Library() override { display_state_reset(); }
  pc::MachineConfig config() {
    pc::MachineConfig c;
    c.fixed_disk = home_.path();
    c.virtual_clock = true;
    return c;
  }
  // Writes a document; `dir` is LESSON or ILLUS.
  void add(const std::string& dir, const std::string& name, const InfoFields& f,
           const std::vector<std::string>& pages) {
    ASSERT_TRUE(fixture::write_document("C:\\" + dir + "\\" + name, f, pages));
    docs_.push_back({dir, name, static_cast<int>(pages.size())});
  }
  // Drive configuration and catalogue as start-up leaves them; the reference screens of every
  // page of every document.
  void start() {
    drive_config_detect(state_);
    pc::dos_change_dir("LESSON");
    catalogue_scan(state_);
    ASSERT_NE(state_.lesson_catalogue, nullptr);
    graphics_mode_on();
    for (const auto& d : docs_) {
      for (int p = 1; p <= std::max(d.pages, 1); ++p) {
        references_[d.name + ":" + std::to_string(p)] = render(d.dir, d.name, p);
      }
    }
    references_["blank"] = blank();
    pc::video_set_mode(3);
  }
  // What page `page` of the document looks like when it is alone on the screen with its legend.
  std::vector<uint8_t> render(const std::string& dir, const std::string& name, int page,
                              const Rect* inverted = nullptr) {
    Document doc;
    doc_init(doc);
    EXPECT_TRUE(doc_load("C:\\" + dir + "\\" + name, &doc));
    doc_bind_display(doc);
    screen_clear();
    auto keys = key_list_build(doc.info);
    key_legend_draw(&doc, keys.get());
    page_draw(doc, static_cast<uint16_t>(page), true);
    if (inverted != nullptr) {
      Rect px;
      rect_set(px, (inverted->left - 1) * 8, (inverted->top - 1) * 8, (inverted->right - 1) * 8,
               (inverted->bottom - 1) * 8);
      set_draw_mode(2);
      rect_fill(px);
    }
    doc_free(doc);
    return screen();
  }
  std::vector<uint8_t> blank() {
    screen_clear();
    return screen();
  }
  std::vector<uint8_t> screen() const {
    const uint8_t* m = machine_.display_memory() + screen_base;
    return std::vector<uint8_t>(m, m + screen_bytes);
  }
  std::string identify() const {
    if (machine_.video().mode != 6) return "text";
    const auto now = screen();
    for (const auto& [name, image] : references_) {
      if (image == now) return name;
    }
    return "?";
  }
  CatalogueEntry* entry(const char* name) {
    return catalogue_find(state_.lesson_catalogue.get(), name);
  }
  void keys(std::initializer_list<Key> k) { host_.keys.insert(host_.keys.end(), k); }

  struct Doc {
    std::string dir, name;
    int pages;
  };
  test_support::TempDir home_;
  pc::Machine machine_;
  pc::MachineScope scope_;
  ScriptHost host_;
  app_state state_;
  std::vector<Doc> docs_;
  std::map<std::string, std::vector<uint8_t>> references_;
};

inline InfoFields lesson(int16_t number, std::vector<InfoKey> keys = {}, std::string overlay = {}) {
  InfoFields f = fixture::info(1, number, "Lesson " + std::to_string(number));
  f.keys = std::move(keys);
  f.overlay_name = std::move(overlay);
  return f;
}

inline InfoFields illustration(std::vector<InfoKey> keys = {}) {
  InfoFields f = fixture::info(2, 0, "Picture");
  f.keys = std::move(keys);
  return f;
}

}  // namespace viewer_harness
