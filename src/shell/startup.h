#pragma once
#include "common/app_state.h"

// Brings the system up in its fixed order: drive configuration, settings, display, the title
// page, the animation script, the lesson catalogue, the title screen.
void app_init(app_state& state);

// Takes the system down: back to the home directory, the catalogue and script released, the
// cursor shown, the graphics library closed, the start-up video mode and attribute restored.
void app_shutdown(app_state& state);
