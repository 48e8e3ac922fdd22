#pragma once

#include "console/text_console.h"
#include "options/launch_config.h"

namespace configqx {

// The frame and the title, drawn once at start-up.
void draw_frame(TextConsole& console);
void draw_title(TextConsole& console);
// The labels and blank rows of rows 4 to 23.
void draw_menu(TextConsole& console);
// Where the values stand: the key combination name on kNameRow, the option
// texts on the rows below it, all from kValueColumn.
inline constexpr int kNameRow = 5;
inline constexpr int kValueColumn = 47;

// The value column of the name line and the option lines, and the prompt.
void draw_values(TextConsole& console, const LaunchConfig& config);

}  // namespace configqx
