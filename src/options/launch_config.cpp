/*
 * Steps launch options through their codes and renders the menu lines that show them. Both methods
 * walk kOptions and reach each setting through its member pointer, so the table decides which key
 * changes what. A key press changes one code; the texts are built afresh from the codes at each
 * call.
 */
#include "options/launch_config.h"

#include "options/option_table.h"

namespace configqx {
namespace {

constexpr std::size_t kDefaultWidth = 29;
constexpr std::size_t kSetWidth = 33;

std::string padded(std::string_view text, std::size_t width) {
    std::string out(text);
    // Also cuts a text longer than the width.
    out.resize(width, ' ');
    return out;
}

}  // namespace

bool LaunchConfig::apply_option_key(char key) {
    for (const Option& option : kOptions) {
        for (const OptionLine& line : option.lines) {
            if (line.menu_key == 0 || line.menu_key != key) continue;
            // The next code after the present one; after the last comes "".
            std::string& code = this->*option.member;
            // With codes "AB", "" gives 0 and so "A", "A" gives 1 and so "B", "B" gives 2, past
            // the end, and so "". An unlisted code wraps npos + 1 to 0, the first code.
            const std::size_t at = code.empty() ? 0 : option.codes.find(code) + 1;
            code = at < option.codes.size() ? std::string(1, option.codes[at]) : "";
            return true;
        }
    }
    return false;
}

std::vector<std::string> LaunchConfig::display_texts() const {
    std::vector<std::string> t(kOptionLineCount);
    for (const Option& option : kOptions) {
        const std::string& code = this->*option.member;
        // Entry 0 of the texts is for the unset option, entry n for the nth code.
        const std::size_t shown = code.empty() ? 0 : option.codes.find(code) + 1;
        for (const OptionLine& line : option.lines) {
            if (line.menu_key == 0 || line.texts[shown].empty()) continue;
            // The key is the index, so table keys must run from kFirstOptionKey and stay below
            // kOptionLineCount places after it.
            t[static_cast<std::size_t>(line.menu_key - kFirstOptionKey)] =
                padded(line.texts[shown], code.empty() ? kDefaultWidth : kSetWidth);
        }
    }
    // Lines left empty repeat the data-file line, with its width.
    for (std::string& line : t) {
        if (line.empty()) line = t[0];
    }
    return t;
}

bool is_valid_key_name(const std::string& name) {
    if (name.empty() || name.size() > kMaxKeyNameLength) return false;
    for (char c : name) {
        // Lower case is refused, not converted.
        bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace configqx
