#pragma once
#include <cstdint>
#include <vector>

#include "common/app_state.h"
#include "common/rect.h"
#include "library/catalogue.h"

// The related-pattern list: one entry per lesson, its title at the left and its summary wrapped
// to the right of it, in a large text window. Up and Down move the selection, which always
// stands on the top row of the list area; RETURN opens the selected lesson; ESC goes back.

// The list area in window-relative cells (right and bottom exclusive): 54 columns, 16 rows.
constexpr int16_t related_area_left = 15;
constexpr int16_t related_area_top = 2;
constexpr int16_t related_area_right = 69;
constexpr int16_t related_area_bottom = 18;
constexpr int16_t related_summary_rows = 19;  // a longer summary shows its first 19 lines

// Opens the window titled " General Shot Patterns That Involve <item text> " and browses the
// entries; nothing happens for a null or empty list. The entries belong to the caller.
void related_list_show(app_state& state, const LessonCatalogue* entries, const char* item_text);

// The key loop over the entries in the open window.
void related_list_browse(app_state& state, const LessonCatalogue& entries);

// Draws one entry starting on row area.top: the title at column 1, the summary's lines in the
// area's columns on the rows that lie inside the area. `lines` receives the summary's line count.
// 1 when some line fell below the area.
int related_entry_draw(const char* title, const char* summary, const Rect& area, int16_t& lines);

// Draws the entries from index `first` on, the first on row area.top + the heights before it -
// `offset`, recording each entry's height (lines + 1), until one does not fit or the area is
// full. `first` receives the index of the last entry drawn. 1 when the area is full.
int related_entries_draw(const LessonCatalogue& entries, std::vector<int16_t>& heights,
                         const Rect& area, std::size_t& first, int16_t offset);
