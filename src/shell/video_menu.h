#pragma once
#include "common/app_state.h"

// The video selection menu, two columns right and two rows below the window it is opened from.
// An adapter row switches the display at once (text mode, colours, title screen); "Auto Detect"
// restores automatic detection for the next start and leaves the display as it is.
void video_menu(app_state& state);
