// The settings of this run: the logical screen size worked out once from the display, and
// the font sizes and palette that follow.
#pragma once

#include "content/game_contract.h"

// Computed on the first call (which may start SDL video to ask for the display size) and
// kept for the whole run.
const ChoiceSettings& loaded_settings();
