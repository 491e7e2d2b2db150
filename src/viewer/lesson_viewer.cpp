#include "viewer/lesson_viewer.h"

#include <string>

#include "common/keys.h"
#include "display/page_draw.h"
#include "display_state/display_state.h"
#include "document/fmr.h"
#include "document/info_block.h"
#include "library/file_location.h"
#include "pc/console.h"
#include "raster/raster.h"
#include "screen/key_input.h"
#include "screen/text_window.h"
#include "screen/video_bios.h"
#include "viewer/illustration_viewer.h"
#include "viewer/print_document.h"

namespace {

// The first page shown is a search hit waiting to be shown, or page 1.
constexpr int16_t last_page = 32767;  // clamped to the last page of whatever is loaded

const Rect& page_area() { return display_state().page_rect; }

}  // namespace

bool viewer_load_entry(app_state& state, CatalogueEntry& entry, LoadedLesson& loaded) {
  if (!locate_file(state, entry.file_name.c_str(), wanted_either)) return false;
  const bool ok = doc_load(entry.file_name, &loaded.lesson);
  // Bound even when empty, so that drawing its page clears the page area.
  doc_bind_display(loaded.lesson);
  if (ok) {
    loaded.animations = lesson_animations_load(state, entry);
    const std::string overlay = info_overlay_name(entry.info);
    if (!overlay.empty() && locate_file(state, overlay.c_str(), wanted_lesson) &&
        doc_load(overlay, &loaded.overlay)) {
      doc_bind_display(loaded.overlay);
      loaded.has_overlay = true;
    }
  }
  screen_clear();
  if (ok) {
    loaded.keys = key_list_build(entry.info);
    key_legend_draw(&loaded.lesson, loaded.keys.get());
  }
  return true;
}

void viewer_draw_page(Document& lesson, app_state& state, Document* overlay,
                      const AnimationList* animations, PageSnapshot* snapshot, int16_t page) {
  const bool overlaid_first = page == 1 && overlay != nullptr;
  const bool have_snapshot = snapshot != nullptr && snapshot->has_value();
  if (overlaid_first && have_snapshot) {
    page_draw(lesson, 1, true);
    image_restore(page_area(), (*snapshot)->data(), (*snapshot)->size(), false);
  } else if (overlaid_first) {
    page_draw(*overlay, 1, true);
    page_draw(lesson, 1, false);
  } else {
    page_draw(lesson, static_cast<uint16_t>(page), true);
  }

  if (overlaid_first && !have_snapshot && animations != nullptr && !animations->empty()) {
    animations_play(animations);
    if (snapshot != nullptr) {
      std::vector<uint8_t> image(image_size(page_area()));
      const uint32_t stored = image_save(page_area(), image.data(), image.size(), false);
      image.resize(stored);
      *snapshot = std::move(image);
    }
  }

  if (state.highlight_active == 1 && state.start_at_first_page == 0) {
    cells_invert(state.highlight_rect);
    state.start_at_first_page = 1;
  }
}

int viewer_wait_key(Document& lesson, app_state& state, Document* overlay,
                    const AnimationList* animations, PageSnapshot* snapshot, int16_t& page,
                    bool redraw) {
  // Page numbers compare as the document counts them, unsigned.
  if (page > 0 && static_cast<uint16_t>(page) > lesson.page_count) {
    page = static_cast<int16_t>(lesson.page_count);
  }
  if (page < 1) page = 1;
  if (redraw) viewer_draw_page(lesson, state, overlay, animations, snapshot, page);

  for (;;) {
    const KeyPress k = key_read();
    if (!k.extended) {
      if (k.code == key::enter || k.code == key::escape) return k.code;
      continue;
    }
    switch (k.code) {
      case key::left:
        if (page < 2) return k.code;
        keys_discard();  // a held key turns one page per drawing
        --page;
        state.highlight_active = 0;
        viewer_draw_page(lesson, state, overlay, animations, snapshot, page);
        break;
      case key::right:
        if (static_cast<uint16_t>(page) >= lesson.page_count) return k.code;
        keys_discard();
        ++page;
        state.highlight_active = 0;
        viewer_draw_page(lesson, state, overlay, animations, snapshot, page);
        break;
      case key::f1:
      case key::f2:
      case key::f3:
      case key::f4:
      case key::f5:
      case key::f6:
      case key::f7:
      case key::f8:
      case key::f9:
      case key::f10:
      case key::home:
        return k.code;
      default:
        break;
    }
  }
}

int viewer_function_key(app_state& state, const KeyLegendItem* keys, int key,
                        CatalogueEntry** jump) {
  if (jump != nullptr) *jump = nullptr;
  if (key < key::f1 || key > key::f10) return 0;
  const KeyLegendItem* item = key_list_item(keys, key - (key::f1 - 1));
  if (item == nullptr || item->target.empty()) return 0;
  if (!locate_file(state, item->target.c_str(), wanted_either)) return 0;
  std::vector<uint8_t> block;
  if (!doc_read_info(item->target, block) || block.empty()) return 0;
  const int16_t kind = info_kind(block);
  if (kind == kind_illustration) {
    std::string name = item->target;  // kept whole, whatever its length
    show_illustration(state, name);
    return 1;
  }
  if (kind == 0 || kind == kind_lesson) {
    if (jump != nullptr) *jump = catalogue_find(state.lesson_catalogue.get(), item->target.c_str());
    return 1;
  }
  return 0;
}

namespace {
ViewerSearchNext search_next_hook = nullptr;
}  // namespace

void viewer_search_hook(ViewerSearchNext next) { search_next_hook = next; }

void viewer_run(app_state& state, CatalogueEntry* entry) {
  state.return_lesson = nullptr;
  state.return_page = 1;
  bool reload = true;
  bool redraw = true;
  bool quit = false;
  int16_t page = state.start_at_first_page == 1 ? 1 : state.found_page;
  LoadedLesson loaded;

  while (!quit && entry != nullptr) {
    if (reload) {
      if (!viewer_load_entry(state, *entry, loaded)) break;
      redraw = true;
    }
    reload = true;
    const int key =
        viewer_wait_key(loaded.lesson, state, loaded.has_overlay ? &loaded.overlay : nullptr,
                        loaded.animations.get(), &loaded.snapshot, page, redraw);
    switch (key) {
      case key::escape:
        quit = true;
        state.highlight_active = 0;
        break;
      case key::home:
        state.highlight_active = 0;
        if (state.return_lesson != nullptr) {
          entry = state.return_lesson;
          page = state.return_page;
          state.return_lesson = nullptr;
        } else {
          reload = false;
          redraw = false;
        }
        break;
      case key::left:
        state.highlight_active = 0;
        entry = catalogue_previous(state.lesson_catalogue.get(), entry);
        page = last_page;
        break;
      case key::right:
        state.highlight_active = 0;
        entry = catalogue_next(state.lesson_catalogue.get(), entry);
        page = 1;
        break;
      case key::f1:
      case key::f2:
      case key::f3:
      case key::f4:
      case key::f5:
      case key::f6:
      case key::f7:
      case key::f8:
      case key::f9: {
        state.highlight_active = 0;
        CatalogueEntry* target = nullptr;
        reload = false;
        redraw = false;
        if (viewer_function_key(state, loaded.keys.get(), key, &target) == 0) break;
        if (target != nullptr) {
          if (state.return_lesson == nullptr) {
            state.return_lesson = entry;
            state.return_page = page;
          }
          entry = target;
          page = 1;
          reload = true;
        } else {
          // Back from an illustration, or the lesson is not catalogued.
          screen_clear();
          key_legend_draw(&loaded.lesson, loaded.keys.get());
          redraw = true;
        }
        break;
      }
      case key::f10:
        print_document(loaded.lesson, state, loaded.has_overlay ? &loaded.overlay : nullptr,
                       loaded.animations.get(), loaded.keys.get());
        screen_clear();
        key_legend_draw(&loaded.lesson, loaded.keys.get());
        state.highlight_active = 0;
        reload = false;
        redraw = true;
        break;
      case key::enter: {
        // The next occurrence of the searched text: the highlight moves on the same page, or
        // another page or lesson is shown with it.
        reload = false;
        redraw = false;
        if (state.highlight_active) cells_invert(state.highlight_rect);
        CatalogueEntry* found = search_next_hook != nullptr ? search_next_hook(state) : nullptr;
        if (found == nullptr) break;
        if (found != entry) {
          entry = found;
          page = state.found_page;
          reload = true;
        } else if (state.found_page == page) {
          cells_invert(state.highlight_rect);
          state.start_at_first_page = 1;
        } else {
          page = state.found_page;
          redraw = true;
        }
        break;
      }
      default:
        reload = false;
        redraw = false;
        break;
    }
    if (reload) loaded.release();
  }
}

void view_lesson(app_state& state, CatalogueEntry* entry) {
  Rect screen;
  rect_set(screen, 2, 3, 80, 25);  // with its frame and title rows, the whole 80 x 25 screen
  CellBlock saved = cells_save(screen);
  const ConsoleState console = pc::con_get_info();

  graphics_mode_on();
  set_cga_colour();
  state.in_graphics = 1;
  viewer_run(state, entry);

  state.in_graphics = 0;
  text_mode_on();
  bright_backgrounds();
  cursor_hide();
  cells_restore(screen, std::move(saved));
  console_restore(console);
}

void view_document_by_name(app_state& state, const char* name) {
  if (name == nullptr) return;
  if (CatalogueEntry* entry = catalogue_find(state.lesson_catalogue.get(), name)) {
    view_lesson(state, entry);
  } else {
    report_missing_file(state, name);
  }
}
