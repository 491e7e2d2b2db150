#include "viewer/print_document.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/keys.h"
#include "display/page_draw.h"
#include "display_state/display_state.h"
#include "document/fmr.h"
#include "document/info_block.h"
#include "library/file_location.h"
#include "pc/console.h"
#include "print/printer.h"
#include "raster/raster.h"
#include "screen/message_box.h"

const char* const printing_notice =
    "              Printing ...\n  Press ESC at any time to return\n  to the Fore Mentor tutorial.";

namespace {

// Draws page 1 of an illustration as its viewer shows it: a cleared screen with its own key
// legend. False when the document is not an illustration or does not load.
bool illustration_draw(app_state& state, const std::string& name) {
  if (name.empty() || !locate_file(state, name.c_str(), wanted_either)) return false;
  std::vector<uint8_t> block;
  if (!doc_read_info(name, block) || info_kind(block) != kind_illustration) return false;
  Document illustration;
  doc_init(illustration);
  if (!doc_load(name, &illustration)) return false;
  doc_bind_display(illustration);
  screen_clear();
  std::unique_ptr<KeyLegendItem> list = key_list_build(illustration.info);
  key_legend_draw(&illustration, list.get());
  key_list_free(list);
  page_draw(illustration, 1, true);
  doc_free(illustration);
  return true;
}

// The first page from `k` on that shows something: a frame or a picture of its own, or on page 1
// what the overlay and the animations draw there. Past the last page when none is left, so that
// a damaged page number (0xFFFF) costs one sheet, not every blank page before it.
int next_printed_page(const Document& doc, const Document* overlay, const AnimationList* animations,
                      int k) {
  if (k == 1 && overlay != nullptr &&
      (doc_next_filled_page(*overlay, 1) == 1 || (animations != nullptr && !animations->empty()))) {
    return 1;
  }
  const uint16_t next = doc_next_filled_page(doc, static_cast<uint16_t>(k));
  return next == 0 ? doc.page_count + 1 : next;
}

// A waiting key, read whole: true for ESC.
bool escape_waiting() {
  if (!pc::con_key_waiting()) return false;
  int k = pc::con_get_key();
  if (k == 0) {
    pc::con_get_key();
    return false;
  }
  return k == key::escape;
}

}  // namespace

PrintPageResult print_page_draw(Document& doc, app_state& state, Document* overlay,
                                const AnimationList* animations, const KeyLegendItem* keys,
                                int& k) {
  PrintPageResult result;
  const int pages = doc.page_count;
  if (k >= 1 && k <= pages) k = next_printed_page(doc, overlay, animations, k);
  if (k <= pages) {
    if (k == 1 && overlay != nullptr) {
      page_draw(*overlay, 1, true);
      page_draw(doc, 1, false);
      if (animations != nullptr && !animations->empty()) animations_play(animations);
    } else {
      page_draw(doc, static_cast<uint16_t>(k), true);
    }
    result.drawn = true;
  } else if (keys != nullptr) {
    for (const KeyLegendItem* item = key_list_item(keys, k - pages); item != nullptr;
         item = key_list_item(keys, k - pages)) {
      if (illustration_draw(state, item->target)) {
        result.drawn = true;
        break;
      }
      ++k;
    }
  }
  ++k;
  result.more = k <= pages || (keys != nullptr && key_list_item(keys, k - pages) != nullptr);
  return result;
}

void print_document(Document& doc, app_state& state, Document* overlay,
                    const AnimationList* animations, const KeyLegendItem* keys) {
  Rect box;
  rect_set(box, 22, 11, 57, 14);
  // The page and its 8-pixel margin: on the 640 x 200 screens, all of it, the legend included.
  const Rect& page = display_state().page_rect;
  Rect capture;
  rect_set(capture, page.left - 8, page.top - 8, page.right + 8, page.bottom + 8);
  const std::size_t size = image_size(capture);
  // Never less than the dump reads, whatever the page rectangle.
  const std::size_t room = size > page_bitmap_size ? size : page_bitmap_size;
  std::unique_ptr<uint8_t[]> bitmap(new (std::nothrow) uint8_t[room]);
  if (!bitmap) return;
  std::fill(bitmap.get(), bitmap.get() + room, 0xFF);

  print_job_start(state.printer_choice);
  int k = 1;
  bool stopped = false;
  bool more = true;
  while (more && !stopped) {
    PrintPageResult step = print_page_draw(doc, state, overlay, animations, keys, k);
    more = step.more;
    if (escape_waiting()) stopped = true;
    if (!stopped && step.drawn) {
      // Captured before the notice goes up, so the notice is never printed.
      image_save(capture, bitmap.get(), size, false);
      ImageBlock under = graphics_box_show(box, printing_notice);
      if (page_print(state.printer_choice, bitmap.get()) != 0) stopped = true;
      graphics_box_hide(box, std::move(under));
    }
  }
  print_job_end(state.printer_choice);
}
