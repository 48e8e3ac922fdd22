#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/screen_model.h"
#include "options/launch_config.h"
#include "options/option_table.h"
#include "screens/main_screen.h"

namespace configqx::testing {

// One of the 256 configurations the codes allow, picked by eight bits:
// two for the storage, one for each other code.
inline LaunchConfig config_from_bits(std::uint8_t bits) {
    static const char* const kStores[] = {"", "2", "a", "b"};
    LaunchConfig c;
    c.file_store = kStores[bits & 3];
    c.cad_store = bits & 4 ? "1" : "";
    c.graphics_printer = bits & 8 ? "9" : "";
    c.screen_mode = bits & 16 ? "e" : "";
    c.printer_toggle = bits & 32 ? "p" : "";
    c.zenith_toggle = bits & 64 ? "z" : "";
    c.description_toggle = bits & 128 ? "d" : "";
    return c;
}

// True when every code holds one of its allowed values.
inline bool codes_are_valid(const LaunchConfig& c) {
    for (const Option& option : kOptions) {
        const std::string& code = c.*option.member;
        if (code.size() > 1 || (code.size() == 1 && option.codes.find(code) == std::string::npos)) {
            return false;
        }
    }
    return true;
}

// The configuration the main screen shows in its value column: the name
// and the one set of codes whose display texts stand there. Nothing when
// the value column shows no configuration the codes allow.
inline std::optional<LaunchConfig> shown_config(const ScreenModel& s) {
    const std::string name_cells = s.row_text(kNameRow).substr(kValueColumn - 1, kMaxKeyNameLength);
    LaunchConfig shown;
    shown.key_name = name_cells.substr(0, name_cells.find(' '));
    if (!is_valid_key_name(shown.key_name)) return std::nullopt;
    for (int bits = 0; bits < 256; ++bits) {
        LaunchConfig c = config_from_bits(static_cast<std::uint8_t>(bits));
        const auto texts = c.display_texts();
        bool all = true;
        for (std::size_t i = 0; i < texts.size() && all; ++i) {
            const int row = kNameRow + 1 + static_cast<int>(i);
            all = s.row_text(row).substr(kValueColumn - 1, texts[i].size()) == texts[i];
        }
        if (!all) continue;
        c.key_name = shown.key_name;
        return c;
    }
    return std::nullopt;
}

}  // namespace configqx::testing
