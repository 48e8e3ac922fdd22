#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "options/launch_config.h"

namespace configqx {

// One setting that the launcher file passes as a switch. A new option is one
// more row in kOptions: the menu keys, the reader and the writer follow it.
struct Option {
    // The member of LaunchConfig that holds the code: "" or one of `codes`.
    std::string LaunchConfig::*member;
    // The switch letters, in lower case, in the order a menu key steps
    // through them (after "" and back to ""). The reader tests them in this
    // order too, so a later one wins when a line holds several.
    std::string_view codes;
    // The menu keys that change the code; key n shows it on menu line n.
    std::string_view keys;
    // For each key: texts[k][0] is shown while the code is "", texts[k][1 + i]
    // while it holds codes[i]. An empty text repeats the data-file line.
    std::array<std::array<std::string_view, 4>, 2> texts;
};

// The options in launcher file order. Only file_store has more than one code;
// the other rows each set their own member, so their order does not change
// what the reader finds.
inline constexpr std::array<Option, 7> kOptions = {{
    {&LaunchConfig::file_store,
     "2ab",
     "2",
     {{{"Current Subdirectory", "C:\\QX-TERR\\FILES\\", "A:", "B:"}}}},
    // One code moves CADD batch files and DXF files together; while it is ""
    // both lines name the data-file location.
    {&LaunchConfig::cad_store, "1", "34", {{{"", "C:\\LEVEL3\\"}, {"", "C:\\ACAD\\"}}}},
    {&LaunchConfig::graphics_printer, "9", "5", {{{"24 pin Epson", "9 pin Epson"}}}},
    {&LaunchConfig::screen_mode, "e", "6", {{{"CGA", "EGA"}}}},
    {&LaunchConfig::printer_toggle, "p", "8", {{{"OFF", "ON"}}}},
    {&LaunchConfig::zenith_toggle, "z", "9", {{{"OFF", "ON"}}}},
    {&LaunchConfig::description_toggle, "d", "7", {{{"OFF", "ON"}}}},
}};

// The menu keys 2 to 9 each belong to exactly one option, and every code is
// a digit or a lower-case letter.
static_assert([] {
    std::array<int, 8> owners{};
    for (const Option& option : kOptions) {
        if (option.codes.size() > 3 || option.keys.size() > 2) return false;
        for (char code : option.codes) {
            if (!((code >= '0' && code <= '9') || (code >= 'a' && code <= 'z'))) return false;
        }
        for (char key : option.keys) {
            if (key < '2' || key > '9') return false;
            ++owners[static_cast<std::size_t>(key - '2')];
        }
    }
    for (int n : owners) {
        if (n != 1) return false;
    }
    return true;
}());

}  // namespace configqx
