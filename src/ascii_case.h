#pragma once

// Letter case of ASCII letters alone, whatever the locale: DOS names, the
// switch letters and the typed name know no other letters.
namespace configqx {

constexpr char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace configqx
