#pragma once

#include "console/text_console.h"

namespace configqx {

// Shows help page 1 and turns the pages on H or h until Esc.
void show_help(TextConsole& console);
// Draws one of the pages 1 to 3 over rows 4 to 23.
void draw_help_page(TextConsole& console, int page);

}  // namespace configqx
