#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace configqx {

// The one record the program edits: the key combination that names the
// launcher file and the option codes. Each code is "" or the very
// switch character that goes into the launcher file, in lower case; the
// letters each code may hold are in kOptions (options/option_table.h).
struct LaunchConfig {
    std::string key_name = "QXS";
    std::string file_store;
    std::string cad_store;
    std::string graphics_printer;
    std::string screen_mode;
    std::string description_toggle;
    std::string printer_toggle;
    std::string zenith_toggle;

    // Changes the one code that belongs to menu key `key` ('2' to '9');
    // false, with nothing changed, for a key that belongs to no option.
    bool apply_option_key(char key);
    // The value texts of the option lines, in menu order (the line of menu
    // key kFirstOptionKey first), each 29 wide for an empty code and 33
    // wide for a set one.
    std::vector<std::string> display_texts() const;

    bool operator==(const LaunchConfig&) const = default;
};

// The longest key combination name: a DOS file name's stem.
inline constexpr std::size_t kMaxKeyNameLength = 8;

// 1 to kMaxKeyNameLength characters of A-Z, 0-9 and '-'.
bool is_valid_key_name(const std::string& name);

}  // namespace configqx
