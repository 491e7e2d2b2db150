// A text screen read as its windows and the text around them.
#include <algorithm>
#include <map>

#include "host/cells/reading_layout.h"
#include "host/cells/reading_parts.h"
#include "host/cells/text_windows.h"

namespace cells::detail {
namespace {

using layout::Segment;
using windows::Window;

bool inside(const CellRect& r, int column, int row) {
  return column >= r.column && column < r.column + r.columns && row >= r.row &&
         row < r.row + r.rows;
}

// Whether the block `right` describes the one-line block `left` beside it (a term and its
// definition: "MENUS  Scroll through menu options ..."): it starts on left's row, to its right,
// and runs on below.
bool describes(const layout::Block& right, const layout::Block& left) {
  return left.size() == 1 && right.size() > 1 && right.front().row == left.front().row &&
         right.front().first > left.front().last;
}

ReadingItem block_item(const layout::Block& b, ReadingItem::Kind kind) {
  ReadingItem item;
  item.kind = kind;
  item.text = layout::joined(b);
  item.where = layout::bounds(b);
  return item;
}

// A window's contents as lines; a menu's as its rows, the one on a bar of another background
// than the window's own (the highlight) chosen. A term's definition beside it is read with it.
ReadingPart window_part(const CellScreen& s, const Window& w, int index,
                        const std::vector<int>& owner) {
  ReadingPart part;
  part.title = w.title;
  part.where = w.frame;
  part.behind = w.behind;
  if (w.behind) return part;
  const CellRect& f = w.frame;
  auto mine = [&](int column, int row) {
    return column > f.column && column < f.column + f.columns - 1 &&
           owner[static_cast<std::size_t>(row * s.columns + column)] == index;
  };
  std::map<int, int> backgrounds;  // the window's own background: its commonest
  std::vector<Segment> segments;
  for (int row = w.first_row; row < f.row + f.rows - 1; ++row) {
    for (int column = f.column + 1; column < f.column + f.columns - 1; ++column)
      if (mine(column, row)) ++backgrounds[s.at(column, row).attribute >> 4];
    for (Segment& seg : layout::row_segments(s, row, [&](int column) { return mine(column, row); }))
      segments.push_back(std::move(seg));
  }
  int own = 0, most = -1;
  for (const auto& [bg, count] : backgrounds)
    if (count > most) std::tie(own, most) = std::tie(bg, count);

  segments = layout::split_at_columns(s, segments, mine);
  std::vector<layout::Block> blocks = layout::blocks_of(std::move(segments), false);
  std::vector<ReadingItem> items;
  std::vector<bool> used(blocks.size(), false);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (used[i]) continue;
    ReadingItem item = block_item(blocks[i], ReadingItem::Kind::line);
    for (std::size_t j = 0; j < blocks.size(); ++j)
      if (!used[j] && j != i && describes(blocks[j], blocks[i])) {
        item.text += ": " + layout::joined(blocks[j]);
        item.where = layout::united(item.where, layout::bounds(blocks[j]));
        used[j] = true;
        break;
      }
    const Segment& first = blocks[i].front();
    item.chosen = (s.at(first.first, first.row).attribute >> 4) != own;
    used[i] = true;
    items.push_back(std::move(item));
  }
  std::vector<CellRect> rects;
  for (const ReadingItem& i : items) rects.push_back(i.where);
  const auto order = layout::reading_order(rects);
  const auto bars =
      std::count_if(items.begin(), items.end(), [](const ReadingItem& i) { return i.chosen; });
  const bool menu = bars >= 1 && bars <= 2 && items.size() >= 2;
  bool marked = false;
  for (std::size_t id : order) {
    ReadingItem& item = items[id];
    if (menu) {
      item.kind = ReadingItem::Kind::menu_row;
      item.chosen = item.chosen && !marked;
      marked |= item.chosen;
    } else {
      item.chosen = false;
    }
    part.items.push_back(std::move(item));
  }
  return part;
}

// Open text as paragraphs, leaving out those a window in front of others hides in part.
void add_open_text(std::vector<ReadingPart>& parts, const std::vector<Segment>& segments) {
  if (segments.empty()) return;
  ReadingPart part;
  std::vector<layout::Block> blocks = layout::blocks_of(segments, true);
  std::vector<CellRect> rects;
  for (const auto& b : blocks) rects.push_back(layout::bounds(b));
  for (std::size_t id : layout::reading_order(rects)) {
    part.items.push_back(block_item(blocks[id], ReadingItem::Kind::paragraph));
    part.where = part.items.size() == 1 ? rects[id] : layout::united(part.where, rects[id]);
  }
  parts.push_back(std::move(part));
}

// The text outside the windows, but for blocks of it that a window in front of others hides in
// part (what is left of them would be fragments).
std::vector<Segment> open_text(const CellScreen& s, const std::vector<Window>& ws,
                               const std::vector<int>& owner) {
  std::vector<Segment> segments;
  for (int row = 0; row < s.rows; ++row)
    for (Segment& seg : layout::row_segments(s, row, [&](int column) {
           return owner[static_cast<std::size_t>(row * s.columns + column)] < 0;
         }))
      segments.push_back(std::move(seg));
  // Blocks of text touching one another, row to row.
  std::vector<int> group(segments.size());
  for (std::size_t i = 0; i < segments.size(); ++i) group[i] = static_cast<int>(i);
  auto find = [&](int i) {
    while (group[static_cast<std::size_t>(i)] != i) i = group[static_cast<std::size_t>(i)];
    return i;
  };
  for (std::size_t i = 0; i < segments.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (segments[i].row == segments[j].row + 1 && segments[i].first <= segments[j].last + 1 &&
          segments[j].first <= segments[i].last + 1)
        group[static_cast<std::size_t>(find(static_cast<int>(i)))] = find(static_cast<int>(j));
  std::vector<bool> hidden(segments.size(), false);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const CellRect r = segments[i].rect();
    const CellRect grown{r.column - 1, r.row, r.columns + 2, 1};
    if (std::any_of(ws.begin(), ws.end(), [&](const Window& w) {
          return w.depth > 0 && layout::overlaps(grown, w.frame);
        }))
      hidden[static_cast<std::size_t>(find(static_cast<int>(i)))] = true;
  }
  std::vector<Segment> out;
  for (std::size_t i = 0; i < segments.size(); ++i)
    if (!hidden[static_cast<std::size_t>(find(static_cast<int>(i)))]) out.push_back(segments[i]);
  return out;
}

}  // namespace

ScreenReading read_text_screen(const CellScreen& s) {
  const std::vector<Window> ws = windows::find_windows(s);
  const std::vector<int> owner = windows::cell_owners(s, ws);
  // The windows and each row's open text, as blocks to read in order.
  std::vector<CellRect> rects;
  std::vector<int> window_of;  // per block: its window, or -1 for open text
  std::vector<Segment> open;
  for (std::size_t i = 0; i < ws.size(); ++i) {
    rects.push_back(ws[i].frame);
    window_of.push_back(static_cast<int>(i));
  }
  for (const Segment& seg : open_text(s, ws, owner)) {
    rects.push_back(seg.rect());
    window_of.push_back(-1);
    open.push_back(seg);
  }

  ScreenReading r;
  std::vector<Segment> run;
  for (std::size_t id : layout::reading_order(rects)) {
    if (window_of[id] < 0) {
      run.push_back(open[id - ws.size()]);
      continue;
    }
    add_open_text(r.parts, run);
    run.clear();
    const Window& w = ws[static_cast<std::size_t>(window_of[id])];
    if (w.behind && w.title.empty()) continue;
    r.parts.push_back(window_part(s, w, window_of[id], owner));
  }
  add_open_text(r.parts, run);

  // The active window: one in front of others, else the one with a choice, else the one with
  // the cursor.
  ReadingPart* active = nullptr;
  int deepest = 0;
  for (ReadingPart& p : r.parts) {
    const auto w =
        std::find_if(ws.begin(), ws.end(), [&](const Window& w) { return w.frame == p.where; });
    if (w != ws.end() && !p.behind && w->depth > deepest) {
      deepest = w->depth;
      active = &p;
    }
  }
  auto with_choice = [](const ReadingPart& p) {
    return std::any_of(p.items.begin(), p.items.end(),
                       [](const ReadingItem& i) { return i.chosen; });
  };
  for (ReadingPart& p : r.parts)
    if (!active && !p.behind && with_choice(p)) active = &p;
  for (ReadingPart& p : r.parts)
    if (!active && !p.behind && s.cursor_visible && !p.title.empty() &&
        inside(p.where, s.cursor_column, s.cursor_row))
      active = &p;
  if (active) {
    active->active = true;
    r.title = active->title;
    if (with_choice(*active)) {
      r.role = ScreenRole::menu;
      const ReadingItem& chosen = *r.chosen();
      r.focus = std::pair(chosen.where.column, chosen.where.row);
    } else {
      r.role = ScreenRole::message;
    }
  }
  if (s.cursor_visible && r.role != ScreenRole::menu)
    r.focus = std::pair(s.cursor_column, s.cursor_row);
  if (r.title.empty())
    for (const ReadingPart& p : r.parts)
      if (!p.title.empty()) {
        r.title = p.title;
        break;
      }
  return r;
}

}  // namespace cells::detail
