#pragma once
#include <memory>
#include <string>
#include <vector>

#include "document/document.h"

// The function-key legend: a strip just below the page that reads "F1" and the first label,
// "F2" and the second, and so on, built from the key table of a document's information block.
// Function key Fn opens the target of item n.

struct KeyLegendItem {
  std::unique_ptr<KeyLegendItem> next;  // in key table order
  std::string label;                    // shown in the legend
  std::string target;                   // name of the document the key opens
};

// The list for an information block, in table order; null when the block is empty, has no keys,
// or any entry has an empty label or target.
std::unique_ptr<KeyLegendItem> key_list_build(const std::vector<uint8_t>& info);

// Releases one item (its label and target with it) and answers the item that followed it.
std::unique_ptr<KeyLegendItem> key_item_free(std::unique_ptr<KeyLegendItem> item);

// Releases a whole list item by item.
void key_list_free(std::unique_ptr<KeyLegendItem>& list);

// Item n (from 1) of a list, or null.
const KeyLegendItem* key_list_item(const KeyLegendItem* list, int n);

// Draws the legend for `list` on the strip below the page; an empty list draws nothing. The
// document is not used. Leaves page_rect as it was and the draw mode at 1. Text that would run
// past the right edge of the screen is cut there.
void key_legend_draw(const Document* doc, const KeyLegendItem* list);
