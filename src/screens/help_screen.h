#pragma once

#include <array>
#include <string_view>

#include "console/text_console.h"

namespace configqx {

// A page fills the rows between the frame's title line and its bottom: the
// title on kHelpTitleRow, the body rows, the prompt on the row after them.
inline constexpr int kHelpTitleRow = 4;
inline constexpr int kHelpColumn = 4;

struct HelpPage {
    std::string_view title;                 // 61 characters
    std::array<std::string_view, 18> body;  // 70-character lines, or "" for a row blanked
                                            // across the whole inside of the frame
    std::string_view prompt;                // 47 characters
};

extern const std::array<HelpPage, 3> kHelpPages;

// Shows help page 1 and turns the pages on H or h until Esc.
void show_help(TextConsole& console);
// Draws one of the pages 1 to 3.
void draw_help_page(TextConsole& console, int page);

}  // namespace configqx
