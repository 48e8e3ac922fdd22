#pragma once

#include <array>

#include "console/text_console.h"

namespace configqx {

// A body row that is 78 blanks written from column 2.
inline constexpr const char* kBlankRow = nullptr;

struct HelpPage {
    const char* title;                 // row 4, column 4, 61 characters
    std::array<const char*, 18> body;  // rows 5 to 22: 70-character lines or kBlankRow
    const char* prompt;                // row 23, column 4, 47 characters
};

extern const std::array<HelpPage, 3> kHelpPages;

// Shows help page 1 and turns the pages on H or h until Esc.
void show_help(TextConsole& console);
// Draws one of the pages 1 to 3 over rows 4 to 23.
void draw_help_page(TextConsole& console, int page);

}  // namespace configqx
