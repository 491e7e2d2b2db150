// A graphics page (a lesson's or an illustration's) read as its heading, its text in reading
// order, its pictures and its key legend.
#include <algorithm>
#include <cctype>
#include <optional>

#include "host/cells/reading_layout.h"
#include "host/cells/reading_parts.h"
#include "host/render/cp437.h"

namespace cells::detail {
namespace {

using layout::Segment;

// Cells of one picture lie at most this far apart (a drawing's parts, a label's gap).
constexpr int picture_reach = 2;
// Parts of a drawing whose bounds come this close are one picture (panels side by side).
constexpr int merge_columns = 4, merge_rows = 2;
// Fewer picture cells than this are a speck (the edge of a bar), not a picture.
constexpr int least_picture = 4;
// A caption stands within this many rows below or above its picture, and within its columns
// give or take this many.
constexpr int caption_rows = 2;
constexpr int caption_columns = 4;

bool row_has_text(const CellScreen& s, int row) {
  for (int column = 0; column < s.columns; ++column) {
    const Cell& c = s.at(column, row);
    if (!c.picture && (c.inverse || layout::reading_char(s, c) != U' ')) return true;
  }
  return false;
}

int inverse_cells(const CellScreen& s, int row) {
  int n = 0;
  for (int column = 0; column < s.columns; ++column)
    n += !s.at(column, row).picture && s.at(column, row).inverse ? 1 : 0;
  return n;
}

// The legend: key names paper on ink, each followed by its label ink on paper.
std::vector<KeyLabel> legend_of(const CellScreen& s, int row) {
  std::vector<KeyLabel> keys;
  std::string word;
  bool in_key = false;
  auto close_word = [&] {
    while (!word.empty() && word.back() == ' ') word.pop_back();
    if (word.empty()) return;
    if (in_key) {
      keys.push_back({word, {}});
    } else if (!keys.empty()) {
      keys.back().label += (keys.back().label.empty() ? "" : " ") + word;
    }
    word.clear();
  };
  for (int column = 0; column < s.columns; ++column) {
    const Cell& c = s.at(column, row);
    const bool inverse = !c.picture && c.inverse;
    if (inverse != in_key) {
      close_word();
      in_key = inverse;
    }
    const char32_t ch = layout::reading_char(s, c);
    if (ch != U' ') {
      render::append_utf8(word, ch);
    } else if (!word.empty() && word.back() != ' ') {
      word += ' ';
    }
  }
  close_word();
  return keys;
}

// Picture cells gathered into pictures: cells within picture_reach of each other belong to one.
std::vector<CellRect> pictures_of(const CellScreen& s, int top, int bottom,
                                  const std::vector<CellRect>& left_out) {
  std::vector<int> group(static_cast<std::size_t>(s.columns * s.rows), -1);
  for (const CellRect& b : left_out)  // marked as taken by no picture
    for (int row = b.row; row < b.row + b.rows; ++row)
      for (int column = b.column; column < b.column + b.columns; ++column)
        group[static_cast<std::size_t>(row * s.columns + column)] = -2;
  std::vector<CellRect> out;
  for (int row = top; row < bottom; ++row)
    for (int column = 0; column < s.columns; ++column) {
      const auto at = static_cast<std::size_t>(row * s.columns + column);
      if (!s.at(column, row).picture || group[at] != -1) continue;
      const int id = static_cast<int>(out.size());
      CellRect r{column, row, 1, 1};
      int count = 0;
      std::vector<std::pair<int, int>> todo{{column, row}};
      group[at] = id;
      while (!todo.empty()) {
        const auto [c, w] = todo.back();
        todo.pop_back();
        ++count;
        const int right = std::max(r.column + r.columns, c + 1),
                  low = std::max(r.row + r.rows, w + 1);
        r.column = std::min(r.column, c);
        r.row = std::min(r.row, w);
        r.columns = right - r.column;
        r.rows = low - r.row;
        for (int dw = -picture_reach; dw <= picture_reach; ++dw)
          for (int dc = -picture_reach; dc <= picture_reach; ++dc) {
            const int nc = c + dc, nw = w + dw;
            if (nc < 0 || nc >= s.columns || nw < top || nw >= bottom) continue;
            const auto n = static_cast<std::size_t>(nw * s.columns + nc);
            if (group[n] != -1 || !s.at(nc, nw).picture) continue;
            group[n] = id;
            todo.push_back({nc, nw});
          }
      }
      out.push_back(count >= least_picture ? r : CellRect{});
    }
  std::erase_if(out, [](const CellRect& r) { return r.columns == 0; });
  // Parts of one drawing whose bounds meet or come close are one picture.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < out.size() && !merged; ++i)
      for (std::size_t j = i + 1; j < out.size() && !merged; ++j) {
        const CellRect near{out[i].column - merge_columns, out[i].row - merge_rows,
                            out[i].columns + 2 * merge_columns, out[i].rows + 2 * merge_rows};
        if (!layout::overlaps(near, out[j])) continue;
        out[i] = layout::united(out[i], out[j]);
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
      }
  }
  return out;
}

// Whether text holds a letter or a digit: lines and dots of a drawing that match the font's
// rules and underscores are not words.
bool words(const std::string& text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool within(const CellRect& inner, const CellRect& outer) {
  return inner.column >= outer.column && inner.row >= outer.row &&
         inner.column + inner.columns <= outer.column + outer.columns &&
         inner.row + inner.rows <= outer.row + outer.rows;
}

// Whether a paragraph is a picture's caption: close below or above it, within its columns.
bool caption_of(const CellRect& text, const CellRect& picture) {
  const bool across =
      text.column >= picture.column - caption_columns &&
      text.column + text.columns <= picture.column + picture.columns + caption_columns;
  const int below = text.row - (picture.row + picture.rows);
  const int above = picture.row - (text.row + text.rows);
  return across && ((below >= 0 && below < caption_rows) || (above >= 0 && above < caption_rows));
}

// Message boxes drawn over a page: frames of picture cells (a rectangle of lines) with text
// inside and nothing else, found by their top-left corner: the left edge going down, the row
// below the top one clear from it to the right edge.
std::vector<CellRect> frames_of(const CellScreen& s, int top, int bottom) {
  auto picture = [&](int column, int row) {
    return column >= 0 && row >= top && column < s.columns && row < bottom &&
           s.at(column, row).picture;
  };
  std::vector<CellRect> out;
  for (int r0 = top; r0 + 2 < bottom; ++r0)
    for (int c0 = 0; c0 + 6 < s.columns; ++c0) {
      if (!picture(c0, r0) || !picture(c0, r0 + 1) || picture(c0 + 1, r0 + 1)) continue;
      int c1 = c0 + 1;
      while (c1 < s.columns && !picture(c1, r0 + 1)) ++c1;
      if (c1 >= s.columns || c1 - c0 < 6) continue;
      bool top_edge = true;
      for (int c = c0; c <= c1 && top_edge; ++c) top_edge = picture(c, r0);
      if (!top_edge) continue;
      int r1 = r0 + 1;
      auto whole_row = [&](int row) {
        for (int c = c0; c <= c1; ++c)
          if (!picture(c, row)) return false;
        return true;
      };
      while (r1 < bottom && picture(c0, r1) && picture(c1, r1) && !whole_row(r1)) ++r1;
      if (r1 >= bottom || !whole_row(r1)) continue;
      const CellRect box{c0, r0, c1 - c0 + 1, r1 - r0 + 1};
      // Inside: text, and picture cells only against the edges (a double line).
      bool text = false, clear = true;
      for (int row = r0 + 1; row < r1 && clear; ++row)
        for (int column = c0 + 1; column < c1; ++column) {
          const bool edge = row == r0 + 1 || row == r1 - 1 || column <= c0 + 1 || column >= c1 - 1;
          if (picture(column, row) && !edge) clear = false;
          text |= !s.at(column, row).picture && layout::reading_char(s, s.at(column, row)) != U' ';
        }
      if (!clear || !text) continue;
      if (std::none_of(out.begin(), out.end(),
                       [&](const CellRect& o) { return layout::overlaps(o, box); }))
        out.push_back(box);
    }
  return out;
}

std::string description(const std::vector<std::string>& labels) {
  if (labels.empty()) return "a drawing";
  std::string out = "a drawing labelled ";
  for (std::size_t i = 0; i < labels.size(); ++i) out += (i ? ", " : "") + labels[i];
  return out;
}

}  // namespace

ScreenReading read_page(const CellScreen& s) {
  ScreenReading r;
  r.role = ScreenRole::page;
  ReadingPart part;
  part.where = {0, 0, s.columns, s.rows};

  int top = 0, bottom = s.rows;  // the body's rows
  while (top < s.rows && !row_has_text(s, top)) ++top;
  std::vector<ReadingItem> head, tail;
  if (top < s.rows && 3 * inverse_cells(s, top) >= s.columns) {
    const auto segments = layout::row_segments(s, top, [](int) { return true; });
    for (std::size_t i = 0; i < segments.size(); ++i)
      head.push_back({i == 0 ? ReadingItem::Kind::heading : ReadingItem::Kind::line,
                      segments[i].text,
                      false,
                      {},
                      {},
                      segments[i].rect()});
    if (!head.empty()) r.title = head.front().text;
    ++top;
  } else {
    top = 0;
  }
  int last = s.rows - 1;
  while (last > top && !row_has_text(s, last)) --last;
  if (last > top && inverse_cells(s, last) > 0) {
    std::vector<KeyLabel> keys = legend_of(s, last);
    if (!keys.empty()) {
      ReadingItem legend;
      legend.kind = ReadingItem::Kind::keys;
      legend.keys = std::move(keys);
      legend.where = {0, last, s.columns, 1};
      tail.push_back(std::move(legend));
      bottom = last;
    }
  }

  // The pictures, and the text of the body outside them; text inside one is its labels.
  // A frame of lines around text is a message box over the page (a diskette to put in, a file
  // not found): it is read as a message, not as a drawing.
  const std::vector<CellRect> boxes = frames_of(s, top, bottom);
  const std::vector<CellRect> pictures = pictures_of(s, top, bottom, boxes);
  std::vector<std::vector<std::string>> labels(pictures.size());
  std::vector<CellRect> rects = pictures;
  std::vector<Segment> text;
  // Rows of text, parted where a frame of text beside starts (two blanks from its neighbour).
  std::vector<Segment> all;
  for (int row = top; row < bottom; ++row)
    for (Segment& seg :
         layout::row_segments(s, row, [&](int column) { return !s.at(column, row).picture; }))
      all.push_back(std::move(seg));
  std::vector<std::vector<Segment>> row_text(static_cast<std::size_t>(s.rows));
  for (Segment& seg : layout::split_at_columns(
           s, all, [&](int column, int row) { return !s.at(column, row).picture; }))
    row_text[static_cast<std::size_t>(seg.row)].push_back(std::move(seg));
  std::vector<std::vector<Segment>> box_text(boxes.size());
  for (int row = top; row < bottom; ++row)
    for (const Segment& seg : row_text[static_cast<std::size_t>(row)]) {
      const auto box = std::find_if(boxes.begin(), boxes.end(), [&](const CellRect& b) {
        return layout::overlaps(seg.rect(), b);
      });
      if (box != boxes.end()) {
        box_text[static_cast<std::size_t>(box - boxes.begin())].push_back(seg);
        continue;
      }
      const auto in = std::find_if(pictures.begin(), pictures.end(),
                                   [&](const CellRect& p) { return within(seg.rect(), p); });
      if (in != pictures.end()) {
        if (words(seg.text))
          labels[static_cast<std::size_t>(in - pictures.begin())].push_back(seg.text);
        continue;
      }
      if (words(seg.text)) text.push_back(seg);
    }

  // In reading order: runs of text as paragraphs, each picture where it comes.
  struct Entry {
    ReadingItem item;
    int picture = -1;
  };
  std::vector<Entry> entries;
  const std::vector<layout::Block> blocks = layout::blocks_of(text, true);
  for (const layout::Block& b : blocks) rects.push_back(layout::bounds(b));
  for (std::size_t id : layout::reading_order(rects)) {
    if (id >= pictures.size()) {
      const layout::Block& b = blocks[id - pictures.size()];
      entries.push_back(
          {{ReadingItem::Kind::paragraph, layout::joined(b), false, {}, {}, layout::bounds(b)},
           -1});
      continue;
    }
    ReadingItem pic;
    pic.kind = ReadingItem::Kind::picture;
    pic.where = pictures[id];
    pic.labels = labels[id];
    entries.push_back({std::move(pic), static_cast<int>(id)});
  }
  // Captions go with their pictures.
  for (Entry& e : entries) {
    if (e.picture < 0) continue;
    for (Entry& t : entries) {
      if (t.picture >= 0 || t.item.text.empty() || !caption_of(t.item.where, e.item.where))
        continue;
      e.item.text += (e.item.text.empty() ? "" : "; ") + t.item.text;
      t.item.text.clear();
    }
    if (e.item.text.empty()) e.item.text = description(e.item.labels);
  }
  part.items = std::move(head);
  for (Entry& e : entries)
    if (!e.item.text.empty()) part.items.push_back(std::move(e.item));
  for (ReadingItem& i : tail) part.items.push_back(std::move(i));
  part.active = boxes.empty();
  r.parts.push_back(std::move(part));
  // The message box last, as the program's question now.
  for (std::size_t b = 0; b < boxes.size(); ++b) {
    ReadingPart message;
    message.where = boxes[b];
    message.active = b + 1 == boxes.size();
    for (const layout::Block& lines : layout::blocks_of(box_text[b], true))
      message.items.push_back({ReadingItem::Kind::paragraph,
                               layout::joined(lines),
                               false,
                               {},
                               {},
                               layout::bounds(lines)});
    r.parts.push_back(std::move(message));
    r.role = ScreenRole::message;
  }
  return r;
}

}  // namespace cells::detail
