#include "posix/utf8_locale.h"

#include <string_view>

#include "console/cp437.h"

namespace configqx {

bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
    const char* name = "";
    for (const char* candidate : {lc_all, lc_ctype, lang}) {
        if (candidate != nullptr && *candidate != '\0') {
            name = candidate;
            break;
        }
    }
    // language_TERRITORY.charset@modifier; the character set is compared
    // as the C library does, without case and punctuation: UTF-8 is utf8.
    std::string_view charset(name);
    const auto dot = charset.find('.');
    if (dot == std::string_view::npos) return false;
    charset = charset.substr(dot + 1);
    charset = charset.substr(0, charset.find('@'));
    std::string_view want = "utf8";
    for (char c : charset) {
        if (c == '-' || c == '_') continue;
        if (want.empty() || ascii_lower(c) != want.front()) return false;
        want.remove_prefix(1);
    }
    return want.empty();
}

}  // namespace configqx
