#include "screen/menu_control.h"

#include "common/keys.h"
#include "pc/console.h"
#include "screen/key_input.h"

namespace {

constexpr char separator_character = static_cast<char>(0xC4);  // ─

struct MenuGeometry {
  const MenuList& list;
  int width;
  int rows;
  int x0;
  int y0;
};

bool is_item(const MenuList& list, int row) { return list[static_cast<std::size_t>(row)].kind > 0; }

void draw_row(const MenuGeometry& g, int row, uint8_t attribute) {
  const menu_item& item = g.list[static_cast<std::size_t>(row)];
  if (item.kind == 0) return;  // a blank row leaves the window background
  pc::con_goto(g.x0 + (row / g.rows) * (g.width + 2), g.y0 + row % g.rows);
  pc::con_text_attr(attribute);
  if (item.kind > 0) {
    pc::con_printf(" %-*s ", g.width, item.text != nullptr ? item.text : "");
  } else {
    for (int i = 0; i < g.width + 2; ++i) pc::con_put_char(separator_character);
  }
}

// The next item stepping by `step` (+1 or -1) from `from` itself, wrapping around the list.
int step_to_item(const MenuList& list, int from, int step) {
  const int count = static_cast<int>(list.size());
  int row = from;
  for (int tries = 0; tries < count; ++tries) {
    row = (row + step + count) % count;
    if (is_item(list, row)) return row;
  }
  return from;
}

// The first item at or after `row` (step +1) or at or before it (step -1), not wrapping.
int seek_item(const MenuList& list, int row, int step, int fallback) {
  const int count = static_cast<int>(list.size());
  for (; row >= 0 && row < count; row += step) {
    if (is_item(list, row)) return row;
  }
  return fallback;
}

// Left moves a column block back, Right one on; each falls back to the other direction when
// there is no block that way, and stays put when there is none either way.
int column_move(const MenuList& list, int s, int rows, bool leftwards) {
  const int count = static_cast<int>(list.size());
  const bool can_go_back = s - rows >= 0;
  const bool can_go_on = s + rows < count;
  const bool go_back = leftwards ? can_go_back : !can_go_on && can_go_back;
  const bool go_on = leftwards ? !can_go_back && can_go_on : can_go_on;
  if (go_back) return seek_item(list, s - rows, +1, s);
  if (go_on) return seek_item(list, s + rows, -1, s);
  return s;
}

}  // namespace

int menu_run(const MenuList& list, int16_t width, int16_t rows, int16_t& selection,
             uint16_t normal_attribute, uint16_t highlight_attribute,
             uint16_t separator_attribute) {
  const uint8_t normal = static_cast<uint8_t>(normal_attribute);
  const uint8_t highlight = static_cast<uint8_t>(highlight_attribute);
  const uint8_t separator = static_cast<uint8_t>(separator_attribute);
  const MenuGeometry g{list, width, rows > 0 ? rows : 1, pc::con_where_x(), pc::con_where_y()};
  const int count = static_cast<int>(list.size());
  if (count == 0) return 0;

  int s = selection;
  if (s < 0) s = 0;
  if (s >= count) s = count - 1;

  for (int row = 0; row < count; ++row) {
    if (list[static_cast<std::size_t>(row)].kind < 0) {
      draw_row(g, row, separator);
    } else {
      draw_row(g, row, row == s ? highlight : normal);
    }
  }

  int result = 0;
  for (bool done = false; !done;) {
    const KeyPress key = key_read();
    draw_row(g, s, normal);
    if (key.extended && key.code == key::up) {
      s = step_to_item(list, s, -1);
    } else if (key.extended && key.code == key::down) {
      s = step_to_item(list, s, +1);
    } else if (key.extended && key.code == key::left) {
      s = column_move(list, s, g.rows, true);
    } else if (key.extended && key.code == key::right) {
      s = column_move(list, s, g.rows, false);
    } else {
      result = key.code;  // a plain key, or an extended one that moves nothing, ends the menu
      done = true;
    }
    draw_row(g, s, highlight);
  }

  keys_discard();
  selection = static_cast<int16_t>(s);
  return result;
}
