#include "display/page_draw.h"

#include <algorithm>
#include <vector>

#include "display_state/display_state.h"
#include "raster/raster.h"

namespace {

constexpr uint8_t code_end = 0;
constexpr uint8_t code_line_feed = 10;
constexpr uint8_t code_space = 32;
constexpr uint8_t code_hyphen = 45;
constexpr uint8_t emphasis_bit = 0x80;

// One entry of the page drawer's work list.
struct DrawItem {
  enum Kind : int16_t { picture = 1, frame = 2 };
  Kind kind;
  const void* item;
  int16_t key;  // 3 x left + top of the cell rectangle, in the 16-bit arithmetic of the layout
};

int16_t draw_key(const Rect& rect) { return static_cast<int16_t>(3 * rect.left + rect.top); }

std::size_t text_length(const uint8_t* text) {
  std::size_t n = 0;
  while (text[n] != code_end) ++n;
  return n;
}

Rect make_rect(int top, int left, int bottom, int right) {
  Rect r;
  r.top = static_cast<int16_t>(top);
  r.left = static_cast<int16_t>(left);
  r.bottom = static_cast<int16_t>(bottom);
  r.right = static_cast<int16_t>(right);
  return r;
}

}  // namespace

void doc_bind_display(Document& doc) {
  const DisplayState& state = display_state();
  doc.line_height = 8;
  doc.display_adapter = state.display_adapter;
  doc.display_layout = state.display_layout;
  doc.video_memory = state.screen.video_memory;
  doc.bytes_per_row = state.screen.bytes_per_row;
  doc.screen_rect = state.screen.screen_rect;
  doc.page_rect = state.page_rect;
  doc.draw_mode = state.draw_mode;
  doc.inverse_byte = state.inverse_byte;
}

uint16_t frame_layout(const uint8_t* text, uint16_t count, TextFrame& frame) {
  // Counts and positions are 16-bit unsigned, as the line breaker has always computed them.
  const auto width = static_cast<uint16_t>(frame.rect.right - frame.rect.left);
  const std::size_t rows = frame.lines.size();
  uint16_t consumed = 0;
  std::size_t i = 0;
  if (text != nullptr && rows > 0) {
    for (;;) {
      const uint16_t limit = static_cast<uint16_t>(consumed + width) < count
                                 ? width
                                 : static_cast<uint16_t>(count - consumed);
      uint16_t j = 0, advance = 0, shown = 0;
      bool in_word = true;
      for (;;) {
        const uint8_t c = text[j] & 0x7F;
        if (c == code_end) {
          advance = shown = j;
          break;
        }
        if (c == code_line_feed) {
          shown = j;
          advance = static_cast<uint16_t>(j + 1);
          break;
        }
        if (c == code_hyphen) {
          if (j < width) advance = shown = static_cast<uint16_t>(j + 1);
          ++j;
          if (j >= width) break;
          continue;
        }
        if (c == code_space) {
          if (in_word) {
            shown = j;
            in_word = false;
          }
          ++j;
          advance = j;
          if (j >= width) break;
          continue;
        }
        if (j >= limit) {
          if (static_cast<uint16_t>(j + consumed) >= count) advance = shown = j;
          break;
        }
        ++j;
        in_word = true;
      }
      if (advance == 0) break;
      frame.lines[i] = LineSlot{text, advance, shown};
      consumed = static_cast<uint16_t>(consumed + advance);
      text += advance;
      ++i;
      if (i >= rows || consumed >= count) break;
    }
  }
  for (; i < rows; ++i) frame.lines[i] = LineSlot{};
  return consumed;
}

void story_layout(Story& story) {
  const uint8_t* p = story.text.empty() ? nullptr : story.text.data();
  auto count = static_cast<uint16_t>(p == nullptr ? 0 : text_length(p));
  for (auto& frame : story.frames) {
    const uint16_t k = frame_layout(p, count, *frame);
    if (p != nullptr) p += k;
    count = static_cast<uint16_t>(count - k);
  }
}

int frame_draw(const Document& doc, const TextFrame& frame) {
  int y = (frame.rect.top - 1) * doc.line_height;
  const int x0 = (frame.rect.left - 1) * 8;
  int rows = 0;
  for (const LineSlot& slot : frame.lines) {
    if (slot.shown > 0 && slot.start != nullptr) {
      const uint8_t* s = slot.start;
      for (int f = 0; f < slot.shown;) {
        const uint8_t emphasis = s[f] & emphasis_bit;
        int e = f + 1;
        while (e < slot.shown && (s[e] & emphasis_bit) == emphasis) ++e;
        set_draw_mode(1);
        if (emphasis != 0) {
          // The bar starts one pixel left of the run; a run that ends the line reaches the
          // frame's right edge.
          const int right = e < slot.shown ? x0 + 8 * e : (frame.rect.right - 1) * 8;
          rect_fill(make_rect(y, x0 + 8 * f - 1, y + 8, right));
          set_draw_mode(7);
        }
        text_draw(s + f, e - f, static_cast<int16_t>(x0 + 8 * f), static_cast<int16_t>(y));
        f = e;
      }
    }
    y += doc.line_height;
    ++rows;
  }
  return rows;
}

void page_draw(Document& doc, uint16_t page, bool clear) {
  std::vector<DrawItem> items;
  for (const auto& picture : doc.pictures) {
    if (picture->page == page) {
      items.push_back({DrawItem::picture, picture.get(), draw_key(picture->rect)});
    }
  }
  // Every frame is laid out on every draw: where a frame's text starts depends on all before it.
  for (auto& story : doc.stories) {
    story_layout(*story);
    for (const auto& frame : story->frames) {
      if (frame->page == page)
        items.push_back({DrawItem::frame, frame.get(), draw_key(frame->rect)});
    }
  }

  if (clear) {
    set_draw_mode(7);
    rect_fill(make_rect(0, 0, doc.page_rect.bottom - doc.page_rect.top,
                        doc.page_rect.right - doc.page_rect.left));
  }

  // Smallest key first, equal keys in list order; the search starts from 32767, so an item whose
  // key is 32767 is never drawn.
  std::erase_if(items, [](const DrawItem& item) { return item.key >= 32767; });
  std::stable_sort(items.begin(), items.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.key < b.key; });
  for (const DrawItem& item : items) {
    if (item.kind == DrawItem::picture) {
      picture_draw(*static_cast<const Picture*>(item.item));
    } else {
      frame_draw(doc, *static_cast<const TextFrame*>(item.item));
    }
  }
}
