#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace configqx {

// How each code page 437 byte is shown on the terminal: UTF-8 where the
// locale is UTF-8, plain ASCII stand-ins otherwise.
class Cp437Glyphs {
  public:
    explicit Cp437Glyphs(bool utf8_terminal);
    const std::string& operator[](std::uint8_t ch) const { return glyphs_[ch]; }

  private:
    std::array<std::string, 256> glyphs_;
};

// The Unicode character that shows a code page 437 byte: a blank for the
// control characters, which are never drawn as such.
char32_t cp437_to_unicode(std::uint8_t ch);

// The code page 437 byte for a Unicode character, or -1 if it has none.
int cp437_from_unicode(char32_t cp);

// Letter case of ASCII letters alone, whatever the locale: DOS names, the
// switch letters and the typed name know no other letters.
constexpr char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace configqx
