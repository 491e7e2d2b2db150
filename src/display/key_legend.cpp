#include "display/key_legend.h"

#include <string>

#include "display_state/display_state.h"
#include "document/info_block.h"
#include "raster/raster.h"

std::unique_ptr<KeyLegendItem> key_list_build(const std::vector<uint8_t>& info) {
  if (info.empty()) return nullptr;
  const std::vector<InfoKey> keys = info_keys(info);
  const std::size_t label_width = info_label_width(info);
  const std::size_t target_width = info_target_width(info);
  // Built from the last entry to the first by prepending, so the list is in table order. One
  // unusable entry leaves no list at all.
  std::unique_ptr<KeyLegendItem> list;
  for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
    if (k->label.empty() || k->target.empty()) {
      key_list_free(list);
      return nullptr;
    }
    auto item = std::make_unique<KeyLegendItem>();
    item->label = k->label.substr(0, label_width);
    item->target = k->target.substr(0, target_width);
    item->next = std::move(list);
    list = std::move(item);
  }
  return list;
}

std::unique_ptr<KeyLegendItem> key_item_free(std::unique_ptr<KeyLegendItem> item) {
  if (!item) return nullptr;
  return std::move(item->next);
}

void key_list_free(std::unique_ptr<KeyLegendItem>& list) {
  while (list) list = key_item_free(std::move(list));
}

const KeyLegendItem* key_list_item(const KeyLegendItem* list, int n) {
  if (n < 1) return nullptr;
  for (int i = 1; list != nullptr && i < n; ++i) list = list->next.get();
  return list;
}

namespace {

// Draws as much of `text` at (x, y) as keeps every byte text_draw touches (the glyph bytes and
// the one after them) within the screen row.
void text_draw_within_screen(const std::string& text, int x, int y) {
  const Rect& screen = display_state().screen.screen_rect;
  const int screen_x = x - screen.left;
  const int row_bytes = (screen.right - screen.left) / 8;
  if (screen_x < 0) return;
  const int room = row_bytes - 1 - screen_x / 8;
  const int count = std::min<int>(static_cast<int>(text.size()), room);
  if (count <= 0) return;
  text_draw(reinterpret_cast<const uint8_t*>(text.data()), count, static_cast<int16_t>(x),
            static_cast<int16_t>(y));
}

void fill(int left, int top, int right, int bottom) {
  Rect r;
  rect_set(r, left, top, right, bottom);
  rect_fill(r);
}

}  // namespace

void key_legend_draw(const Document*, const KeyLegendItem* list) {
  if (list == nullptr) return;
  DisplayState& ds = display_state();
  const Rect saved_page = ds.page_rect;
  ds.page_rect = ds.screen.screen_rect;  // fills may cover the whole screen

  set_draw_mode(7);
  fill(saved_page.left - 8, 184, saved_page.right + 8, 192);

  int x = 0;
  int n = 1;
  set_draw_mode(1);
  for (const KeyLegendItem* item = list; item != nullptr; item = item->next.get()) {
    if (x >= ds.screen.screen_rect.right) break;  // nothing more would show
    x += 6;
    const std::string key_name = "F" + std::to_string(n++);
    const int w = static_cast<int>(key_name.size());
    set_draw_mode(1);
    fill(x, 184, x + 8 * w + 3, 192);
    set_draw_mode(7);
    text_draw_within_screen(key_name, x + 2, 184);
    x += 8 * w + 7;
    set_draw_mode(1);
    text_draw_within_screen(item->label, x, 184);
    x += 8 * static_cast<int>(item->label.size());
  }
  ds.page_rect = saved_page;
}
