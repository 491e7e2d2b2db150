#include "menus/menu_items.h"

void add_menu_item(MenuList& list, int16_t kind, const char* text) {
  menu_item item;
  item.kind = kind;
  if (kind > 0) item.text = text;
  list.push_back(item);
}
