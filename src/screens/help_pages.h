#pragma once

#include <array>

namespace configqx {

// A body row that is 78 blanks written from column 2.
inline constexpr const char* kBlankRow = nullptr;

struct HelpPage {
    const char* title;                 // row 4, column 4, 61 characters
    std::array<const char*, 18> body;  // rows 5 to 22: 70-character lines or kBlankRow
    const char* prompt;                // row 23, column 4, 47 characters
};

extern const std::array<HelpPage, 3> kHelpPages;

}  // namespace configqx
