#include "shell/program.h"

#include "common/app_state.h"
#include "shell/settings.h"
#include "shell/startup.h"

void fore_mentor_main() {
  app_state state;
  app_init(state);
  if (state.lesson_catalogue) {
    // [start-up: the NUM-LOCK notice here]
    // [start-up: the main menu here]
    save_settings(state);
  }
  app_shutdown(state);
}
