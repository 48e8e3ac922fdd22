/*
 * Converts between the option codes and the launcher's one line of text. Writing joins the command
 * word, the switches and a line end. Reading is done by a scanner that is fed chunks until it is
 * done and then applied to a config; its state lives between feeds, so a chunk may end anywhere,
 * even inside the command word.
 */
#include "config/launcher_format.h"

namespace configqx {

std::string switch_string(const LaunchConfig& c) {
    // Empty codes add nothing, and the description switch comes last: "a", "e" and "d" alone give
    // "aed".
    return c.file_store + c.cad_store + c.graphics_printer + c.screen_mode + c.printer_toggle +
           c.zenith_toggle + c.description_toggle;
}

std::string launcher_line(const LaunchConfig& config) {
    return std::string(kCommandWord) + switch_string(config) + "\r\n";
}

namespace {
// Letters are listed in both cases because the search compares exact bytes.
constexpr char kSwitchCharacters[] = "2aAbB19eEzZpPdD";
bool is_line_end(unsigned char b) {
    return b == '\r' || b == '\n';
}
}  // namespace

FirstLineScanner::FirstLineScanner() {
    wanted_.add('\r');
    wanted_.add('\n');
    for (const char* c = kSwitchCharacters; *c != '\0'; ++c) {
        wanted_.add(static_cast<unsigned char>(*c));
    }
}

void FirstLineScanner::feed(std::string_view chunk) {
    if (done_ || chunk.empty()) return;
    saw_any_byte_ = true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(chunk.data());
    const std::size_t size = chunk.size();

    std::size_t i = 0;
    // The command word is skipped unread, but the line may end inside it.
    for (; i < size && skipped_ < kCommandWord.size(); ++i, ++skipped_) {
        if (is_line_end(bytes[i])) {
            done_ = true;
            return;
        }
    }
    while (i < size) {
        // find_first counts from i, so adding i gives a position in the chunk; a sum equal to size
        // means nothing wanted is left in it.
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
        // ASCII cases lie 32 apart: after 'A' (65), 'a' (97) is dropped too.
        if (b >= 'a' && b <= 'z') wanted_.remove(static_cast<unsigned char>(b - 32));
        if (b >= 'A' && b <= 'Z') wanted_.remove(static_cast<unsigned char>(b + 32));
        i = hit + 1;
    }
}

void FirstLineScanner::apply_to(LaunchConfig& c) const {
    auto any = [this](char a, char b) {
        return seen_[static_cast<unsigned char>(a)] || seen_[static_cast<unsigned char>(b)];
    };
    // Clearing first makes a switch missing from the line reset its code. Switches "2Be" leave
    // file_store "b", screen_mode "e" and the rest empty.
    c.file_store = c.cad_store = c.graphics_printer = c.screen_mode = "";
    c.zenith_toggle = c.printer_toggle = c.description_toggle = "";
    // Later tests overwrite earlier ones: "b" wins over "a", "a" over "2".
    if (any('2', '2')) c.file_store = "2";
    if (any('A', 'a')) c.file_store = "a";
    if (any('B', 'b')) c.file_store = "b";
    if (any('1', '1')) c.cad_store = "1";
    if (any('9', '9')) c.graphics_printer = "9";
    if (any('E', 'e')) c.screen_mode = "e";
    if (any('Z', 'z')) c.zenith_toggle = "z";
    if (any('P', 'p')) c.printer_toggle = "p";
    if (any('D', 'd')) c.description_toggle = "d";
}

}  // namespace configqx
