// Any bytes as a document file: the loader, the information-block reader and the drawing of
// every page that carries something must run clean, and whatever loads must save and load again
// to the same file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "display/page_draw.h"
#include "display_state/display_state.h"
#include "document/document.h"
#include "document/fmr.h"
#include "document/info_block.h"
#include "document/memory_file.h"
#include "pc/machine.h"
#include "raster/raster.h"

namespace {

struct Screen {
  Screen() : machine(pc::MachineConfig{}), scope(machine) {
    display_select(9);
    display_state().font = std::make_unique<uint8_t[]>(font_size);
    for (std::size_t i = 0; i < font_size; ++i) display_state().font[i] = static_cast<uint8_t>(i);
  }
  pc::Machine machine;
  pc::MachineScope scope;
};

std::size_t read_everything(const std::vector<uint8_t>& block) {
  std::size_t n = info_title(block).size() + info_summary(block).size() +
                  info_overlay_name(block).size() + info_kind(block) + info_lesson_number(block);
  for (const auto& k : info_keys(block)) n += k.label.size() + k.target.size();
  for (const auto& a : info_animation_names(block)) n += a.size();
  for (const auto& k : info_keywords(block)) n += k.size();
  return n + info_label_width(block) + info_target_width(block) + info_keyword_width(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Screen screen;
  const std::vector<uint8_t> bytes(data, data + size);

  std::vector<uint8_t> block;
  int16_t length = 0;
  MemoryFile info_file(bytes);
  if (doc_read_info_file(info_file, block, &length)) read_everything(block);

  Document doc;
  MemoryFile file(bytes);
  if (!doc_load_file(file, doc)) {
    if (!doc.stories.empty() || !doc.pictures.empty() || !doc.info.empty()) __builtin_trap();
    return 0;
  }
  read_everything(doc.info);
  // The information block fields rebuilt must read back the same.
  if (auto rebuilt = info_build(info_fields(doc.info))) {
    if (info_fields(*rebuilt).keywords != info_keywords(doc.info)) __builtin_trap();
  }

  doc_bind_display(doc);
  std::set<uint16_t> pages = {0, static_cast<uint16_t>(doc.page_count + 1)};
  for (const auto& s : doc.stories) {
    for (const auto& f : s->frames) pages.insert(f->page);
  }
  for (const auto& p : doc.pictures) pages.insert(p->page);
  int drawn = 0;
  for (uint16_t page : pages) {
    if (++drawn > 8) break;
    page_draw(doc, page, true);
  }

  MemoryFile saved;
  if (!doc_save_file(saved, doc)) return 0;  // a text too long for its word, say
  Document again;
  MemoryFile reread(saved.bytes());
  if (!doc_load_file(reread, again)) __builtin_trap();
  MemoryFile saved_again;
  if (!doc_save_file(saved_again, again) || saved_again.bytes() != saved.bytes()) __builtin_trap();
  return 0;
}
