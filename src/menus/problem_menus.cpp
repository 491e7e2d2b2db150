#include "menus/problem_menus.h"

#include <array>
#include <memory>
#include <span>

#include "common/keys.h"
#include "library/catalogue.h"
#include "menus/help_box.h"
#include "menus/menu_items.h"
#include "pc/console.h"
#include "screen/hotkey_screens.h"
#include "screen/menu_control.h"
#include "screen/message_box.h"
#include "screen/text_window.h"
#include "viewer/lesson_viewer.h"
#include "viewer/related_list.h"

namespace {

// One row of a problem menu. `kind` as in the item list: 1 item, 0 blank, -1 separator. The
// keyword (problem menus) or document (impact factors) is null on the row that leaves the menu.
struct ProblemRow {
  int16_t kind;
  const char* text;
  const char* target;
  const char* help;  // continues the item's own text as one sentence
  int16_t help_lines;
};

constexpr ProblemRow blank_row{0, nullptr, nullptr, nullptr, 0};
constexpr ProblemRow separator_row{-1, nullptr, nullptr, nullptr, 0};
constexpr ProblemRow return_row{1, "Return to Main Menu", nullptr,
                                " This menu\n option lets you return to the Main Menu.", 2};

constexpr std::array<ProblemRow, 20> full_shot_rows = {{
    {1, "Slicing", "Slice", " deals with shots\n that curve to the right.", 2},
    {1, "Hooking", "Hook", " deals with shots\n that curve to the left.", 2},
    {1, "Pulling", "Pull", " deals with shots\n that start left but don't curve.", 2},
    {1, "Pushing", "Push", " deals with shots\n that start right but don't curve.", 2},
    {1, "Pull Slicing", "Pull Slice",
     " deals with shots\n that start left and then curve to the\n right.", 3},
    {1, "Push Slicing", "Push Slice",
     " deals with shots\n that start right and then curve farther\n to the right.", 3},
    {1, "Lack of Distance", "No Distance",
     " deals with the\n general inability to create sufficient\n length.", 3},
    {1, "Undercutting Tee Shots", "Undercutting",
     " deals with popping\n the ball weakly upward when driving with\n wood clubs.", 3},
    separator_row,
    blank_row,
    {1, "Flight Too High", "Too High",
     " deals with shots\n that fly too high and generally lack normal\n distance.", 3},
    {1, "Shots Too Low", "Too Low", " deals with shots\n that fly lower than normal.", 2},
    {1, "Can't Use Driver", "No Driver",
     " deals with\n problems relating to using the driver\n effectively.", 3},
    {1, "Topping or Thin Shots", "Thin",
     " deals with shots\n where the contact occurs too high on the\n ball's surface.", 3},
    {1, "Fat Shots", "Fat",
     " deals with shots\n where the clubhead digs into the ground\n behind the ball.", 3},
    {1, "Toeing", "Toeing",
     " deals with shots\n where contact occurs on the outer edge of\n the clubface.", 3},
    {1, "Shanking", "Shanking",
     " deals with shots\n where contact occurs on the nect (hosel) of\n iron clubs.  Shot veers "
     "right very sharply.",
     3},
    blank_row,
    separator_row,
    return_row,
}};

constexpr std::array<ProblemRow, 10> short_game_rows = {{
    {1, "Poor Overall Short Game", "Poor Overall",
     " deals with a wide\n variety of problems on short shots to and\n on the green.", 3},
    {1, "Poor Putting", "Poor Putting",
     " deals with\n problems in making your putts consistently\n roll the right distance.", 3},
    {1, "Poor Chipping", "Poor Chipping",
     " deals with weak\n contact and poor distance or directional\n control your run-up shots.", 3},
    separator_row,
    blank_row,
    {1, "Poor Pitching", "Poor Pitching",
     " deals with poor\n distance or directional control or incorrect\n trajectory on short "
     "approach shots.",
     3},
    {1, "Poor Sand Shots", "Poor Sandshots",
     " deals with\n problems with shots from greenside bunkers.", 2},
    blank_row,
    separator_row,
    return_row,
}};

constexpr std::array<ProblemRow, 8> impact_rows = {{
    {1, "Introduction", "impintro.fmr",
     " provides a general\n introduction to the four impact factors\n which control a shot's "
     "flight path.",
     3},
    {1, "Clubhead Path", "clbhdpth.fmr",
     " details the role\n Clubhead Path plays in determining a\n shot's flight path.", 3},
    {1, "Angle of Approach", "anglofap.fmr",
     " details the role\n the clubhead's Angle of Approach plays\n in determining a shot's "
     "flight path.",
     3},
    {1, "Clubface Alignment", "clbfacal.fmr",
     " details the role\n Clubface Alignment plays in determining\n a shot's flight path.", 3},
    {1, "Clubhead Speed", "clbhdspd.fmr",
     " details the role\n Clubhead Speed plays in determining a\n shot's flight path.", 3},
    {1, "Address Positions", "addrpos.fmr",
     " Describes how\n Address Positions influence the four\n impact factors.", 3},
    separator_row,
    return_row,
}};

// How a menu looks and where its help boxes go.
struct MenuLayout {
  const char* title;
  int16_t left, top, right, bottom;  // window rectangle
  int16_t item_width;
  int16_t rows_per_column;
  int16_t help_left, help_top, help_right, help_bottom;  // reference rectangle of the help box
  int16_t help_column;
  // Rows from this one on stand in the second column: their box moves right by one item cell.
  int16_t second_column_row;
  int16_t second_column_shift;
};

constexpr MenuLayout full_shot_layout{
    " Full-Shot Problem Menu ", 5, 5, 55, 16, 22, 10, 5, 5, 50, 5, 26, 10, 24};
constexpr MenuLayout short_game_layout{
    " Short-Game Problem Menu ", 5, 5, 57, 11, 23, 5, 5, 5, 51, 5, 27, 5, 25};
constexpr MenuLayout impact_layout{
    " Impact Factors Menu ", 5, 5, 28, 14, 19, 8, 5, 5, 48, 3, 23, 8, 0};

void row_help(app_state& state, const MenuLayout& layout, std::span<const ProblemRow> rows,
              int16_t selection) {
  if (selection < 0 || static_cast<std::size_t>(selection) >= rows.size()) return;
  const ProblemRow& row = rows[static_cast<std::size_t>(selection)];
  if (row.kind != 1) return;
  Rect reference;
  const int16_t shift = selection >= layout.second_column_row ? layout.second_column_shift : 0;
  rect_set(reference, layout.help_left + shift, layout.help_top, layout.help_right + shift,
           layout.help_bottom);
  const int16_t box_row = static_cast<int16_t>(layout.top + selection % layout.rows_per_column + 1);
  help_box(state, row.help, reference, box_row, row.help_lines, layout.help_column);
}

// The keyword index of a row: its row index less the blank and separator rows above it.
int16_t keyword_index(std::span<const ProblemRow> rows, int16_t selection) {
  int16_t index = selection;
  for (int16_t i = 0; i < selection; ++i) {
    if (rows[static_cast<std::size_t>(i)].kind != 1) --index;
  }
  return index;
}

enum class MenuKind { problems, documents };

void run_menu(app_state& state, const MenuLayout& layout, std::span<const ProblemRow> rows,
              MenuKind kind) {
  MenuList items;
  for (const ProblemRow& row : rows) add_menu_item(items, row.kind, row.text);
  KeywordList keywords;
  if (kind == MenuKind::problems) {
    for (const ProblemRow& row : rows) {
      if (row.kind == 1 && row.target != nullptr) add_keyword(keywords, row.target);
    }
  }

  Rect rect;
  rect_set(rect, layout.left, layout.top, layout.right, layout.bottom);
  std::unique_ptr<TextWindow> window = dialog_open(state, rect, layout.title, state.attr_frame);
  if (!window) return;

  int16_t selection = 0;
  for (bool done = false; !done;) {
    const int key = menu_turn(state, items, layout.item_width, layout.rows_per_column, selection);
    const ProblemRow& row = rows[static_cast<std::size_t>(selection)];
    switch (key) {
      case key::enter:
        if (row.target == nullptr) {
          done = true;
        } else if (kind == MenuKind::problems) {
          show_problem_lessons(state, &keywords, row.text, keyword_index(rows, selection));
        } else {
          view_document_by_name(state, row.target);
        }
        break;
      case key::escape:
        done = true;
        break;
      case key::f1:
        row_help(state, layout, rows, selection);
        break;
      default:
        hotkey_open(state, key, hotkey_credits | hotkey_printer);
        break;
    }
  }
  menu_leave(state, items, std::move(window));
}

}  // namespace

void add_keyword(KeywordList& list, const char* keyword) { list.push_back(keyword); }

void show_problem_lessons(app_state& state, const KeywordList* keywords, const char* item_text,
                          int16_t index) {
  if (keywords == nullptr || index < 0 || static_cast<std::size_t>(index) >= keywords->size()) {
    return;
  }
  const KeywordList one = {(*keywords)[static_cast<std::size_t>(index)]};
  std::unique_ptr<LessonCatalogue> matches = catalogue_filter(state.lesson_catalogue.get(), one);
  if (matches && !matches->empty()) {
    // Lessons opened from the list must not show an old search hit.
    if (state.search_text) {
      state.search_text.reset();
      state.highlight_active = 0;
    }
    related_list_show(state, matches.get(), item_text);
    return;
  }
  Rect box;
  rect_set(box, 23, 12, 57, 15);
  message_box(state, box,
              "  No lessons relating to this\n  problem are available at this\n  time.");
}

void full_shot_menu(app_state& state) {
  run_menu(state, full_shot_layout, full_shot_rows, MenuKind::problems);
}

void short_game_menu(app_state& state) {
  run_menu(state, short_game_layout, short_game_rows, MenuKind::problems);
}

void impact_factors_menu(app_state& state) {
  run_menu(state, impact_layout, impact_rows, MenuKind::documents);
}
