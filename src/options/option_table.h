#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "options/launch_config.h"

namespace configqx {

// One line of the main menu that shows an option: the menu key that
// changes the option, the label after "<key>  ", and the value texts:
// texts[0] while the code is "", texts[1 + i] while it holds codes[i]. An
// empty text repeats the data-file line.
struct OptionLine {
    char menu_key = 0;  // 0: the option has no such line
    std::string_view label;
    std::array<std::string_view, 4> texts;
};

// One setting that the launcher file passes as a switch, with everything
// the program knows of it. A new option is a row here and a member of
// LaunchConfig; README's "Where things go" says what else it changes.
struct Option {
    // The member of LaunchConfig that holds the code: "" or one of `codes`.
    std::string LaunchConfig::*member;
    // The switch letters, in lower case, in the order a menu key steps
    // through them (after "" and back to ""). The reader tests them in this
    // order too, so a later one wins when a line holds several.
    std::string_view codes;
    // The menu lines that show the option; each of their keys changes it.
    std::array<OptionLine, 2> lines;
};

// The options in launcher file order. Only file_store has more than one
// code; the other rows each set their own member, so their order does not
// change what the reader finds.
inline constexpr auto kOptions = std::to_array<Option>({
    {&LaunchConfig::file_store,
     "2ab",
     {{{'2',
        "Store QXC, FLD files     :",
        {"Current Subdirectory", "C:\\QX-TERR\\FILES\\", "A:", "B:"}}}}},
    // One code moves CADD batch files and DXF files together; while it is ""
    // both lines name the data-file location.
    {&LaunchConfig::cad_store,
     "1",
     {{{'3', "Store CADD batch files   :", {"", "C:\\LEVEL3\\"}},
       {'4', "Store DXF files          :", {"", "C:\\ACAD\\"}}}}},
    {&LaunchConfig::graphics_printer,
     "9",
     {{{'5', "Graphics printer         :", {"24 pin Epson", "9 pin Epson"}}}}},
    {&LaunchConfig::screen_mode, "e", {{{'6', "Screen graphics mode     :", {"CGA", "EGA"}}}}},
    {&LaunchConfig::printer_toggle, "p", {{{'8', "Printer toggle           :", {"OFF", "ON"}}}}},
    {&LaunchConfig::zenith_toggle, "z", {{{'9', "Zenith toggle            :", {"OFF", "ON"}}}}},
    {&LaunchConfig::description_toggle,
     "d",
     {{{'7', "Description toggle       :", {"OFF", "ON"}}}}},
});

// The menu keys of the option lines run from kFirstOptionKey without a gap;
// the name line's key 1 stands before them.
inline constexpr char kFirstOptionKey = '2';
inline constexpr std::size_t kOptionLineCount = [] {
    std::size_t n = 0;
    for (const Option& option : kOptions) {
        for (const OptionLine& line : option.lines) n += line.menu_key != 0 ? 1 : 0;
    }
    return n;
}();
inline constexpr char kLastOptionKey = static_cast<char>(kFirstOptionKey + kOptionLineCount - 1);
static_assert(kLastOptionKey <= '9', "a menu key is one digit");

// A label fills the columns up to its colon, which stands where the name
// line's does: 26 characters, the colon last.
inline constexpr std::size_t kLabelWidth = 26;
static_assert([] {
    for (const Option& option : kOptions) {
        for (const OptionLine& line : option.lines) {
            if (line.menu_key == 0) continue;
            if (line.label.size() != kLabelWidth || !line.label.ends_with(':')) return false;
        }
    }
    return true;
}());

// Each menu key from kFirstOptionKey to kLastOptionKey belongs to exactly
// one line, the data-file line has a text for every code, and every code
// is a digit or a lower-case letter.
static_assert([] {
    std::array<int, kOptionLineCount> owners{};
    for (const Option& option : kOptions) {
        if (option.codes.empty() || option.codes.size() > 3) return false;
        for (char code : option.codes) {
            if (!((code >= '0' && code <= '9') || (code >= 'a' && code <= 'z'))) return false;
        }
        for (const OptionLine& line : option.lines) {
            if (line.menu_key == 0) continue;
            if (line.menu_key < kFirstOptionKey || line.menu_key > kLastOptionKey) return false;
            ++owners[static_cast<std::size_t>(line.menu_key - kFirstOptionKey)];
        }
    }
    for (int n : owners) {
        if (n != 1) return false;
    }
    for (std::size_t i = 0; i <= kOptions[0].codes.size(); ++i) {
        if (kOptions[0].lines[0].menu_key != kFirstOptionKey ||
            kOptions[0].lines[0].texts[i].empty())
            return false;
    }
    return true;
}());

}  // namespace configqx
