/*
 * Turns a LaunchConfig into the one-line launcher file and back, both ways walking kOptions.
 * Writing joins the codes behind the command word. Reading is a search, not a parse: the scanner
 * takes chunks until a line end and marks in seen_ which switch letters turned up, wherever they
 * stand, and apply_to then turns those marks into codes.
 */
#include "launcher/launcher_format.h"

#include "console/cp437.h"
#include "options/option_table.h"

namespace configqx {

std::string switch_string(const LaunchConfig& config) {
    std::string switches;
    for (const Option& option : kOptions) switches += config.*option.member;
    return switches;
}

std::string launcher_line(const LaunchConfig& config) {
    return std::string(kCommandWord) + switch_string(config) + "\r\n";
}

std::size_t longest_launcher_line() {
    LaunchConfig every_switch;
    // One character per option is the most that apply_to sets.
    for (const Option& option : kOptions) every_switch.*option.member = option.codes.substr(0, 1);
    return launcher_line(every_switch).size();
}

namespace {
bool is_line_end(unsigned char b) {
    return b == '\r' || b == '\n';
}
unsigned char upper(char letter) {
    return static_cast<unsigned char>(ascii_upper(letter));
}
unsigned char lower(char letter) {
    return static_cast<unsigned char>(ascii_lower(letter));
}
}  // namespace

FirstLineScanner::FirstLineScanner() {
    // With the line ends wanted too, one search finds the next switch or the end, whichever comes
    // first.
    wanted_.add('\r');
    wanted_.add('\n');
    for (const Option& option : kOptions) {
        for (char code : option.codes) {
            wanted_.add(static_cast<unsigned char>(code));
            wanted_.add(upper(code));
        }
    }
}

void FirstLineScanner::feed(std::string_view chunk) {
    if (done_ || chunk.empty()) return;
    saw_any_byte_ = true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(chunk.data());
    const std::size_t size = chunk.size();

    // skipped_ carries over between chunks: after a first chunk of 5 bytes, the search in the next
    // starts at index 3.
    std::size_t i = 0;
    // The command word is skipped unread, but the line may end inside it.
    for (; i < size && skipped_ < kCommandWord.size(); ++i, ++skipped_) {
        if (is_line_end(bytes[i])) {
            done_ = true;
            return;
        }
    }
    while (i < size) {
        const std::size_t hit = i + wanted_.find_first(bytes + i, size - i);
        if (hit == size) break;
        const unsigned char b = bytes[hit];
        if (is_line_end(b)) {
            done_ = true;
            return;
        }
        // Each switch counts once, in either case: stop looking for it.
        seen_[b] = true;
        wanted_.remove(b);
        wanted_.remove(upper(static_cast<char>(b)));
        wanted_.remove(lower(static_cast<char>(b)));
        i = hit + 1;
    }
}

void FirstLineScanner::apply_to(LaunchConfig& config) const {
    for (const Option& option : kOptions) {
        std::string& code = config.*option.member;
        // An option with no switch in the line ends up empty, not with its earlier code.
        code = "";
        // Later codes overwrite earlier ones: "b" wins over "a", "a" over "2".
        for (char letter : option.codes) {
            // feed marks only the case it met first, so both are checked: "B" in the file gives
            // the code "b".
            if (seen_[static_cast<unsigned char>(letter)] || seen_[upper(letter)]) {
                code = std::string(1, letter);
            }
        }
    }
}

}  // namespace configqx
