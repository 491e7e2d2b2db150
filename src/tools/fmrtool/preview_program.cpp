#include "tools/fmrtool/preview_program.h"

#include <memory>
#include <vector>

#include "common/app_state.h"
#include "common/keys.h"
#include "document/info_block.h"
#include "library/catalogue.h"
#include "library/file_location.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "raster/raster.h"
#include "screen/video_bios.h"
#include "shell/display_setup.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "viewer/illustration_viewer.h"
#include "viewer/lesson_viewer.h"

namespace fmrtool {
namespace {

// Shows the document until ESC (true), or until a key opened another document (false: then it
// is shown again from its file). `page` follows the page shown.
bool show_document(app_state& state, const std::string& name, int16_t& page) {
  catalogue_scan(state);  // anew each time: the document's keys, title and kind may have changed
  std::vector<uint8_t> info;
  if (!locate_file(state, name.c_str(), wanted_either) || !doc_read_info(name, info)) return true;
  if (info_kind(info) == kind_illustration) {
    std::string shown = name;
    show_illustration(state, shown);
    return true;
  }
  // A document of another kind (an overlay, a title page) is shown as a lesson would be.
  CatalogueEntry* entry = catalogue_find(state.lesson_catalogue.get(), name.c_str());
  CatalogueEntry uncatalogued;
  if (entry == nullptr) {
    uncatalogued.info = info;
    uncatalogued.file_name = name;
    entry = &uncatalogued;
  }
  LoadedLesson loaded;
  if (!viewer_load_entry(state, *entry, loaded)) return true;
  for (bool redraw = true;; redraw = false) {
    const int key =
        viewer_wait_key(loaded.lesson, state, loaded.has_overlay ? &loaded.overlay : nullptr,
                        loaded.animations.get(), &loaded.snapshot, page, redraw);
    if (key == key::escape) return true;
    if (key < key::f1 || key > key::f9) continue;  // the ends of the document, Home, print
    CatalogueEntry* target = nullptr;
    if (viewer_function_key(state, loaded.keys.get(), key, &target) == 0) continue;
    // A lesson the key opens is viewed as in the tutorial, until ESC brings the preview back.
    if (target != nullptr) viewer_run(state, target);
    return false;
  }
}

}  // namespace

void preview_main(const std::string& name) {
  app_state state;
  state.saved_text_info = pc::con_get_info();
  drive_config_detect(state);
  load_settings(state);
  display_setup(state);
  pc::dos_change_dir("LESSON");
  animation_script_read(state);
  graphics_mode_on();
  set_cga_colour();
  state.in_graphics = 1;
  int16_t page = 1;
  for (bool done = false; !done;) {
    try {
      done = show_document(state, name, page);
    } catch (const DocumentChanged&) {
      state.top_window = nullptr;  // the windows open then were released on the way here
    }
  }
  state.in_graphics = 0;
  app_shutdown(state);
}

}  // namespace fmrtool
