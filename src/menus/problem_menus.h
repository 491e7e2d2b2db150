#pragma once
#include <cstdint>
#include <vector>

#include "common/app_state.h"

// The three sub-menus of the main menu that lead from a golf problem to its lessons: the
// Full-Shot and Short-Game problem menus look up the lessons that carry the chosen problem's
// keyword and list them; the Impact Factors menu opens its introductory documents directly.

// The keywords of a problem menu, one per selectable problem row, in row order. The strings are
// constants of the program.
using KeywordList = std::vector<const char*>;

void full_shot_menu(app_state& state);
void short_game_menu(app_state& state);
void impact_factors_menu(app_state& state);

// Adds one keyword to the list.
void add_keyword(KeywordList& list, const char* keyword);

// Shows the lessons that carry keyword `index` of the list in the related-pattern list (titled
// with the item text), ending an active text search first; when there are none, says so in a
// message box. A missing list or an index beyond it does nothing.
void show_problem_lessons(app_state& state, const KeywordList* keywords, const char* item_text,
                          int16_t index);
