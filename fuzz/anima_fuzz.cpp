// Any bytes as the animation script and the stroke data it names: the input is the text of
// "anima.dat", then stroke data files S0.DAT, S1.DAT ... on the lesson side, each after a line
// "%%". Reading the script, loading a lesson that names every animation of it, playing them and
// drawing each data file straight must run clean and draw only into the page.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "display_state/display_state.h"
#include "document/info_block.h"
#include "fuzz_folder.h"
#include "library/catalogue.h"
#include "library/file_location.h"
#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "raster/raster.h"
#include "viewer/animation.h"

namespace {

constexpr std::string_view separator = "\n%%\n";
constexpr std::size_t max_data_files = 8;
constexpr std::size_t max_names = 8;

pc::MachineConfig config_for(const std::filesystem::path& disk) {
  pc::MachineConfig c;
  c.fixed_disk = disk;
  c.virtual_clock = true;
  return c;
}

struct Lessons {
  Lessons() : machine(config_for(disk.path())), scope(machine) {
    std::filesystem::create_directory(lesson_side());
  }
  std::filesystem::path lesson_side() const { return disk.path() / "LESSON"; }
  fuzz_support::TempFolder disk{"fm-anima-fuzz-"};
  pc::Machine machine;
  pc::MachineScope scope;
};

// The CGA screen outside the page (an 8-pixel margin all round) is still paper.
bool margin_is_paper() {
  const uint8_t* cga = pc::display_memory() + 0x8000;
  for (int sy = 0; sy < 200; ++sy) {
    const uint8_t* row = cga + (sy & 1) * 0x2000 + (sy >> 1) * 80;
    const bool outside = sy < 8 || sy >= 192;
    for (int b = 0; b < 80; ++b) {
      if ((outside || b == 0 || b == 79) && row[b] != 0xFF) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Lessons lessons;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // The files of this input only: the data files of the one before are gone.
  std::error_code ec;
  for (std::size_t i = 0; i < max_data_files; ++i) {
    std::filesystem::remove(lessons.lesson_side() / ("S" + std::to_string(i) + ".DAT"), ec);
  }
  std::size_t cut = input.find(separator);
  fuzz_support::write_file(lessons.disk.path() / "anima.dat", input.substr(0, cut));
  std::vector<std::string_view> chunks;
  while (cut != std::string_view::npos && chunks.size() < max_data_files) {
    std::size_t start = cut + separator.size();
    cut = input.find(separator, start);
    chunks.push_back(input.substr(start, cut == std::string_view::npos ? cut : cut - start));
    fuzz_support::write_file(
        lessons.lesson_side() / ("S" + std::to_string(chunks.size() - 1) + ".DAT"), chunks.back());
  }

  display_state_reset();
  display_select(9);
  graphics_mode_on();
  pc::dos_set_drive(2);
  pc::dos_change_dir("C:\\");

  app_state state;
  state.drive_config = drive_fixed_disk;
  state.home_directory = "C:\\";
  const int read = animation_script_read(state);
  if ((read == 1) != (state.animation_script != nullptr)) __builtin_trap();

  if (state.animation_script) {
    if (state.animation_script->empty()) __builtin_trap();
    InfoFields fields;
    for (const auto& entry : *state.animation_script) {
      if (fields.animation_names.size() == max_names) break;
      fields.animation_names.push_back(entry->name);
    }
    if (auto info = info_build(fields)) {
      CatalogueEntry lesson;
      lesson.info = *info;
      auto list = lesson_animations_load(state, lesson);
      if (list) {
        if (list->empty()) __builtin_trap();
        for (const AnimationEntry* entry : *list) {
          if (entry == nullptr || !entry->data) __builtin_trap();
        }
        if (animations_play(list.get()) != static_cast<int>(list->size())) __builtin_trap();
      }
      lesson_animations_free(list);
      for (const auto& entry : *state.animation_script) {
        if (entry->data) __builtin_trap();  // freeing the list releases what it loaded
      }
    }
  }

  // Each data file drawn straight, at the origin of the script's entry of the same place.
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    int16_t x = 0, y = 0;
    if (state.animation_script && i < state.animation_script->size()) {
      x = (*state.animation_script)[i]->x;
      y = (*state.animation_script)[i]->y;
    }
    strokes_draw(std::vector<uint8_t>(chunks[i].begin(), chunks[i].end()), x, y);
  }
  if (!margin_is_paper()) __builtin_trap();
  animation_script_free(state);
  if (state.animation_script) __builtin_trap();
  return 0;
}
