#pragma once

#include <array>
#include <string>

namespace configqx {

// The one record the program edits: the key combination that names the
// launcher file and the seven option codes. Each code is "" or the very
// switch character that goes into the launcher file, in lower case.
struct LaunchConfig {
    std::string key_name = "QXS";
    std::string file_store;          // "", "2", "a", "b"
    std::string cad_store;           // "", "1"
    std::string graphics_printer;    // "", "9"
    std::string screen_mode;         // "", "e"
    std::string description_toggle;  // "", "d"
    std::string printer_toggle;      // "", "p"
    std::string zenith_toggle;       // "", "z"

    // Changes the one code that belongs to menu key '2' to '9'.
    void apply_option_key(char key);
    // The texts of menu lines 2 to 9, each 29 wide for an empty code and
    // 33 wide for a set one.
    std::array<std::string, 8> display_texts() const;

    bool operator==(const LaunchConfig&) const = default;
};

// True when every code holds one of its allowed values.
bool codes_are_valid(const LaunchConfig& config);
// 1 to 8 characters of A-Z, 0-9 and '-'.
bool is_valid_key_name(const std::string& name);

}  // namespace configqx
