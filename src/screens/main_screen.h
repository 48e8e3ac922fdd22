#pragma once

#include "console/text_console.h"
#include "options/launch_config.h"

namespace configqx {

// The menu keys of the commands, as the menu shows them; a letter is the
// command in either case. The option keys are those of kOptions.
namespace menu_key {
inline constexpr char kName = '1';
inline constexpr char kSave = 'S';
inline constexpr char kQuit = 'Q';
inline constexpr char kHelp = 'H';  // also turns a help page
}  // namespace menu_key

// Whether keyboard key `key` is menu key `menu` (a letter in either case).
constexpr bool is_menu_key(char key, char menu) {
    return key == menu || (menu >= 'A' && menu <= 'Z' && key == menu - 'A' + 'a');
}

// The columns inside the frame, 2 to 79.
inline constexpr int kFrameInside = 78;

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
