#include "viewer/related_list.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/keys.h"
#include "display/page_draw.h"
#include "document/document.h"
#include "document/info_block.h"
#include "pc/bios.h"
#include "pc/console.h"
#include "screen/hotkey_screens.h"
#include "screen/key_input.h"
#include "screen/text_window.h"
#include "screen/video_bios.h"
#include "viewer/lesson_viewer.h"

namespace {

Rect list_area() {
  Rect area;
  rect_set(area, related_area_left, related_area_top, related_area_right, related_area_bottom);
  return area;
}

// Writes `count` bytes at window-relative (x, y) without wrapping past the window's last column.
void put_at(int x, int y, const char* text, std::size_t count) {
  const ConsoleState c = pc::con_get_info();
  const int width = c.win_right - c.win_left + 1;
  if (y < 1 || y > c.win_bottom - c.win_top + 1 || x < 1 || x >= width) return;
  pc::con_goto(x, y);
  // The last column is left alone: writing there could wrap onto the next row.
  const std::size_t room = static_cast<std::size_t>(width - x);
  for (std::size_t i = 0; i < count && i < room; ++i) pc::con_put_char(text[i]);
}

void selection_field(const CatalogueEntry& entry, uint16_t attribute) {
  char field[96];
  std::snprintf(field, sizeof field, " %-9s ", info_title(entry.info).c_str());
  pc::con_text_attr(static_cast<uint8_t>(attribute));
  put_at(2, related_area_top, field, std::strlen(field));
}

// The region of the saved window the list scrolls in, 0-based: one row and one column inside the
// window's first row and column, to its last row and column.
struct ScrollRegion {
  uint8_t top, left, bottom, right;
};

ScrollRegion scroll_region(const ConsoleState& window) {
  return {window.win_top, window.win_left, static_cast<uint8_t>(window.win_bottom - 1),
          static_cast<uint8_t>(window.win_right - 1)};
}

void after_scroll(const app_state& state) {
  bright_backgrounds();
  pc::con_text_attr(static_cast<uint8_t>(state.attr_item));
}

// The list's window after a new adapter drew the title screen over it (its frame is back): its
// inside cleared, and the entries drawn again as they stood, the selected one on the top row.
void entries_redraw(const app_state& state, const LessonCatalogue& entries,
                    std::vector<int16_t>& heights, const Rect& area, std::size_t selected,
                    int16_t offset) {
  pc::con_text_attr(static_cast<uint8_t>(state.attr_window));
  text_screen_clear();
  pc::con_text_attr(static_cast<uint8_t>(state.attr_item));
  related_entries_draw(entries, heights, area, selected, offset);
}

int16_t rows_before(const std::vector<int16_t>& heights, std::size_t index) {
  int sum = 0;
  for (std::size_t i = 0; i < index; ++i) sum += heights[i];
  return static_cast<int16_t>(sum);
}

}  // namespace

int related_entry_draw(const char* title, const char* summary, const Rect& area, int16_t& lines) {
  const int row = area.top;
  const std::string heading = std::string("  ") + (title ? title : "") + " ";
  if (row >= area.top && row < area.bottom) put_at(1, row, heading.data(), heading.size());

  Rect frame_rect;
  rect_set(frame_rect, 1, 1, 1 + (area.right - area.left), 1 + related_summary_rows);
  std::unique_ptr<TextFrame> frame = frame_new(frame_rect, 0);
  if (!frame) {
    lines = 1;
    return 0;
  }
  const auto* text = reinterpret_cast<const uint8_t*>(summary ? summary : "");
  frame_layout(text, static_cast<uint16_t>(std::strlen(reinterpret_cast<const char*>(text))),
               *frame);
  int did_not_fit = 0;
  int16_t count = 0;
  for (const LineSlot& slot : frame->lines) {
    if (slot.advance == 0) break;
    const int line_row = row + count;
    if (line_row >= area.top && line_row < area.bottom) {
      if (slot.start != nullptr) {
        put_at(area.left, line_row, reinterpret_cast<const char*>(slot.start), slot.shown);
      }
    } else if (line_row >= area.bottom) {
      did_not_fit = 1;
    }
    ++count;
  }
  lines = count;
  return did_not_fit;
}

int related_entries_draw(const LessonCatalogue& entries, std::vector<int16_t>& heights,
                         const Rect& area, std::size_t& first, int16_t offset) {
  int row = area.top + rows_before(heights, first) - offset;
  for (std::size_t i = first; i < entries.size(); ++i) {
    const CatalogueEntry& e = *entries[i];
    Rect at = area;
    at.top = static_cast<int16_t>(row);
    int16_t lines = 0;
    const std::string title = info_title(e.info);
    const std::string summary = info_summary(e.info);
    const int cut = related_entry_draw(title.c_str(), summary.c_str(), at, lines);
    heights[i] = static_cast<int16_t>(lines + 1);
    row += heights[i];
    first = i;
    if (cut || row >= area.bottom) return 1;
  }
  return 0;
}

void related_list_browse(app_state& state, const LessonCatalogue& entries) {
  if (entries.empty()) return;
  std::vector<int16_t> heights(entries.size(), 0);
  const ConsoleState window = pc::con_get_info();
  const ScrollRegion region = scroll_region(window);
  const Rect area = list_area();
  pc::con_text_attr(static_cast<uint8_t>(state.attr_item));

  std::size_t last = 0;
  related_entries_draw(entries, heights, area, last, 0);
  std::size_t selected = 0;
  int16_t offset = 0;

  for (;;) {
    selection_field(*entries[selected], state.attr_highlight);
    const KeyPress k = key_read();
    selection_field(*entries[selected], state.attr_item);
    if (!k.extended) {
      if (k.code == key::escape) break;
      if (k.code == key::enter) view_lesson(state, entries[selected].get());
      continue;
    }
    switch (k.code) {
      case key::up: {
        if (selected == 0) break;
        --selected;
        const int16_t h = heights[selected];
        pc::video_scroll_down(static_cast<uint8_t>(h), static_cast<uint8_t>(state.attr_item),
                              region.top, region.left, region.bottom, region.right);
        after_scroll(state);
        offset = static_cast<int16_t>(offset - h);
        int16_t lines = 0;
        const CatalogueEntry& e = *entries[selected];
        related_entry_draw(info_title(e.info).c_str(), info_summary(e.info).c_str(), area, lines);
        break;
      }
      case key::down: {
        if (selected + 1 >= entries.size()) break;
        const int16_t h = heights[selected];
        pc::video_scroll_up(static_cast<uint8_t>(h), static_cast<uint8_t>(state.attr_item),
                            region.top, region.left, region.bottom, region.right);
        after_scroll(state);
        offset = static_cast<int16_t>(offset + h);
        ++selected;
        // Every entry from the new top on is drawn again where it now stands: the rows that
        // scrolled into view are filled, the rest is written over with what it already shows.
        last = selected;
        related_entries_draw(entries, heights, area, last, offset);
        break;
      }
      case key::f3:
        // A new adapter draws the whole screen again: the entries and the highlight with it.
        if (hotkey_video_menu(state) == 1) {
          entries_redraw(state, entries, heights, area, selected, offset);
        }
        break;
      default:
        hotkey_open(state, k.code, hotkey_credits | hotkey_printer);
        break;
    }
  }
}

void related_list_show(app_state& state, const LessonCatalogue* entries, const char* item_text) {
  if (entries == nullptr || entries->empty()) return;
  char title[80];
  std::snprintf(title, sizeof title, " General Shot Patterns That Involve %s ",
                item_text ? item_text : "");
  Rect rect;
  rect_set(rect, 7, 7, 77, 24);
  std::unique_ptr<TextWindow> window = dialog_open(state, rect, title, state.attr_frame);
  if (!window) return;
  related_list_browse(state, *entries);
  window_close(state, std::move(window));
}
