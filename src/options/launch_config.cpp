#include "options/launch_config.h"

#include "options/option_table.h"

namespace configqx {
namespace {

constexpr std::size_t kDefaultWidth = 29;
constexpr std::size_t kSetWidth = 33;
// The menu line that names the data-file location, at index 0.
constexpr char kFirstOptionKey = '2';

std::string padded(std::string_view text, std::size_t width) {
    std::string out(text);
    out.resize(width, ' ');
    return out;
}

}  // namespace

bool LaunchConfig::apply_option_key(char key) {
    for (const Option& option : kOptions) {
        if (option.keys.find(key) == std::string_view::npos) continue;
        // The next code after the present one; after the last comes "".
        std::string& code = this->*option.member;
        const std::size_t at = code.empty() ? 0 : option.codes.find(code) + 1;
        code = at < option.codes.size() ? std::string(1, option.codes[at]) : "";
        return true;
    }
    return false;
}

std::array<std::string, 8> LaunchConfig::display_texts() const {
    std::array<std::string, 8> t;
    for (const Option& option : kOptions) {
        const std::string& code = this->*option.member;
        const std::size_t shown = code.empty() ? 0 : option.codes.find(code) + 1;
        for (std::size_t k = 0; k < option.keys.size(); ++k) {
            const std::string_view text = option.texts[k][shown];
            if (!text.empty()) {
                t[static_cast<std::size_t>(option.keys[k] - kFirstOptionKey)] =
                    padded(text, code.empty() ? kDefaultWidth : kSetWidth);
            }
        }
    }
    // Lines left empty repeat the data-file line, with its width.
    for (std::string& line : t) {
        if (line.empty()) line = t[0];
    }
    return t;
}

bool codes_are_valid(const LaunchConfig& c) {
    for (const Option& option : kOptions) {
        const std::string& code = c.*option.member;
        if (code.size() > 1 || (code.size() == 1 && option.codes.find(code) == std::string::npos)) {
            return false;
        }
    }
    return true;
}

bool is_valid_key_name(const std::string& name) {
    if (name.empty() || name.size() > kMaxKeyNameLength) return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace configqx
