#include "config/launcher_format.h"

#include <algorithm>
#include <cstring>

namespace configqx {

std::string switch_string(const LaunchConfig& c) {
    return c.file_store + c.cad_store + c.graphics_printer + c.screen_mode + c.printer_toggle +
           c.zenith_toggle + c.description_toggle;
}

std::string launcher_line(const LaunchConfig& config) {
    return std::string(kCommandWord) + switch_string(config) + "\r\n";
}

std::size_t FirstLineScanner::feed(std::string_view chunk) {
    if (done_ || chunk.empty()) return 0;
    saw_any_byte_ = true;

    // The line ends at the first CR or LF; memchr is far faster than a
    // byte loop on long lines.
    std::size_t end = chunk.size();
    if (const void* cr = std::memchr(chunk.data(), '\r', end)) {
        end = static_cast<const char*>(cr) - chunk.data();
    }
    if (const void* lf = std::memchr(chunk.data(), '\n', end)) {
        end = static_cast<const char*>(lf) - chunk.data();
    }
    if (end < chunk.size()) done_ = true;

    std::size_t skip = 0;
    if (line_length_ < kCommandWord.size()) {
        skip = std::min(end, kCommandWord.size() - line_length_);
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(chunk.data());
    for (std::size_t i = skip; i < end; ++i) seen_[bytes[i]] = true;
    line_length_ += end;
    return end;
}

void FirstLineScanner::apply_to(LaunchConfig& c) const {
    auto any = [this](char a, char b) {
        return seen_[static_cast<unsigned char>(a)] || seen_[static_cast<unsigned char>(b)];
    };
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

void apply_first_line(std::string_view file_content, LaunchConfig& config) {
    FirstLineScanner scanner;
    scanner.feed(file_content);
    scanner.apply_to(config);
}

}  // namespace configqx
