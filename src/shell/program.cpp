#include "shell/program.h"

#include "common/app_state.h"
#include "menus/main_menu.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/title_screen.h"

void fore_mentor_main() {
  app_state state;
  app_init(state);
  if (state.lesson_catalogue) {
    numlock_notice(state);
    main_menu(state);
    save_settings(state);
  }
  app_shutdown(state);
}
