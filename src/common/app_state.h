#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/rect.h"
#include "pc/console_state.h"

struct CatalogueEntry;
struct AnimationEntry;
struct TextWindow;

using LessonCatalogue = std::vector<std::shared_ptr<CatalogueEntry>>;
using AnimationScript = std::vector<std::shared_ptr<AnimationEntry>>;

// The record of one run of the tutorial. It lives in the entry point for the whole run and is
// passed to nearly every operation of the menus, the viewer, the search and the message boxes.
// It is kept here, below every subsystem, because all of them read it.
struct app_state {
  // Text search (search/).
  uint8_t search_restart = 0;
  int16_t search_occurrence = 0;
  int16_t search_lesson_index = 0;
  std::optional<std::string> search_text;  // empty while no text search is active

  // Lesson viewer and the found text.
  uint8_t highlight_active = 0;
  uint8_t start_at_first_page = 1;
  int16_t found_page = 0;
  Rect highlight_rect;  // in page cells

  // The lesson catalogue; null only when its list cannot be made or sorting leaves nothing.
  // Shared pointers, because they may be released where the entry types are not known.
  std::shared_ptr<LessonCatalogue> lesson_catalogue;
  // The animation script read from "anima.dat"; null when there are none.
  std::shared_ptr<AnimationScript> animation_script;

  // Settings.
  int16_t printer_choice = 0;
  int16_t video_choice = 0;

  // Drives.
  int16_t drive_config = 0;  // 0 one diskette drive, 1 two, 2 fixed disk
  std::optional<std::string> home_directory;

  // Home in the lesson viewer goes back to this lesson and page.
  CatalogueEntry* return_lesson = nullptr;
  int16_t return_page = 0;

  uint8_t in_graphics = 0;  // message boxes draw in graphics when set

  // The window stack.
  int16_t window_left = 0;
  int16_t window_top = 0;
  TextWindow* top_window = nullptr;

  // Text attributes (attribute in the low byte).
  uint16_t attr_window = 0;
  uint16_t attr_dim = 0;
  uint16_t attr_frame = 0;
  uint16_t attr_item = 0;
  uint16_t attr_highlight = 0;
  uint16_t attr_accent = 0;

  ConsoleState saved_text_info;
};
