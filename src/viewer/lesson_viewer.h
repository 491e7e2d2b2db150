#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/app_state.h"
#include "display/key_legend.h"
#include "document/document.h"
#include "library/catalogue.h"
#include "viewer/animation.h"

// The lesson viewer: one lesson at a time in the graphics mode, page by page, with Left and Right
// going on into the neighbouring lessons of the catalogue, the function keys opening
// illustrations and cross-referenced lessons, and Home going back to where the first jump left.

// The page area as it stood after page 1 and its animations were first drawn (raw image).
using PageSnapshot = std::optional<std::vector<uint8_t>>;

// Everything the viewer holds for the entry shown.
struct LoadedLesson {
  Document lesson;
  Document overlay;
  bool has_overlay = false;
  std::unique_ptr<AnimationList> animations;
  std::unique_ptr<KeyLegendItem> keys;
  PageSnapshot snapshot;

  LoadedLesson() {
    doc_init(lesson);
    doc_init(overlay);
  }
  ~LoadedLesson() { release(); }
  LoadedLesson(const LoadedLesson&) = delete;
  LoadedLesson& operator=(const LoadedLesson&) = delete;

  void release() {
    key_list_free(keys);
    lesson_animations_free(animations);
    doc_free(overlay);
    has_overlay = false;
    snapshot.reset();
    doc_free(lesson);
  }
};

// Loads the entry, its overlay and animations, clears the screen and draws its key legend; false
// when its file cannot be located. A document that fails to load is shown as a blank page
// without a legend.
bool viewer_load_entry(app_state& state, CatalogueEntry& entry, LoadedLesson& loaded);

// RETURN asks the text search for its next occurrence (search_next_reporting) through this hook,
// which the search sets when a search starts: the search builds on the viewer, not the other way
// round. Without it RETURN finds nothing.
using ViewerSearchNext = CatalogueEntry* (*)(app_state&);
void viewer_search_hook(ViewerSearchNext next);

// Shows the entry in the graphics mode and comes back to the text screen, console window and
// attribute as they were.
void view_lesson(app_state& state, CatalogueEntry* entry);

// Views the catalogue entry of that file name; one that is not catalogued is reported missing
// (on diskettes). A null name does nothing.
void view_document_by_name(app_state& state, const char* name);

// The viewer loop, in the graphics mode; ends on ESC, when the entry's file cannot be located or
// when there is no neighbour to go on to.
void viewer_run(app_state& state, CatalogueEntry* entry);

// Clamps the page to 1 .. page_count, draws it when `redraw` is set, and reads keys: Left and
// Right turn pages inside the document (typed-ahead keys discarded first), other keys that stay
// within it are ignored. Answers the key that ends the wait: 13 RETURN, 27 ESC, or the scan code
// of F1-F10, Home, Left on page 1 or Right on the last page.
int viewer_wait_key(Document& lesson, app_state& state, Document* overlay,
                    const AnimationList* animations, PageSnapshot* snapshot, int16_t& page,
                    bool redraw);

// Draws the page: page 1 over the overlay (or the snapshot of it), the animations on the first
// visit, and the found text highlighted when a search hit waits to be shown.
void viewer_draw_page(Document& lesson, app_state& state, Document* overlay,
                      const AnimationList* animations, PageSnapshot* snapshot, int16_t page);

// Function key `key` (59 F1 .. 68 F10) opens item key - 58 of the key list: an illustration is
// shown and closed (1, no jump), a lesson answers 1 with its catalogue entry in `jump` (null when
// it is not catalogued). 0 when the key has no usable target.
int viewer_function_key(app_state& state, const KeyLegendItem* keys, int key,
                        CatalogueEntry** jump);
