#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "console/screen_model.h"
#include "options/launch_config.h"
#include "options/option_table.h"
#include "screens/main_screen.h"

namespace configqx::testing {

// How many configurations the codes allow: each option is "" or one of its
// codes.
inline constexpr std::size_t kConfigCount = [] {
    std::size_t n = 1;
    for (const Option& option : kOptions) n *= option.codes.size() + 1;
    return n;
}();

// Configuration `number` of the kConfigCount (taken modulo kConfigCount),
// counting each option as a digit: 0 is "", i is its code i - 1.
inline LaunchConfig config_from_number(std::size_t number) {
    LaunchConfig c;
    number %= kConfigCount;
    for (const Option& option : kOptions) {
        const std::size_t digit = number % (option.codes.size() + 1);
        number /= option.codes.size() + 1;
        c.*option.member = digit == 0 ? "" : std::string(1, option.codes[digit - 1]);
    }
    return c;
}

// Every option at its last code: the longest launcher line.
inline LaunchConfig all_set() {
    return config_from_number(kConfigCount - 1);
}

// The codes in file order, with '_' for an empty one, so that every case is
// visible in a message.
inline std::string codes(const LaunchConfig& c) {
    std::string out;
    for (const Option& option : kOptions) {
        const std::string& code = c.*option.member;
        out += code.empty() ? "_" : code;
    }
    return out;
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
    for (std::size_t number = 0; number < kConfigCount; ++number) {
        LaunchConfig c = config_from_number(number);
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
