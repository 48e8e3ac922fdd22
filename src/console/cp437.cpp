/*
 * Translates between code page 437 bytes and Unicode and builds the text that shows each byte on a
 * terminal. The constructor fills the whole glyph table once, so that drawing is a plain lookup
 * afterwards. A byte passes through cp437_to_unicode and then utf8 or, from 128 up on a terminal
 * without UTF-8, through ascii_stand_in. Both directions of translation read the same constant
 * table.
 */
#include "console/cp437.h"

#include <array>

namespace configqx {
namespace {

// Unicode code points of the characters 128 to 255.
constexpr std::array<char32_t, 128> kUpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Three bytes are enough because no code point in the table reaches 0x10000. 0x2551, for example,
// becomes E2 95 91.
std::string utf8(char32_t cp) {
    char bytes[3];
    std::size_t length = 0;
    if (cp < 0x80) {
        bytes[length++] = static_cast<char>(cp);
    } else if (cp < 0x800) {
        bytes[length++] = static_cast<char>(0xC0 | (cp >> 6));
        bytes[length++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        bytes[length++] = static_cast<char>(0xE0 | (cp >> 12));
        bytes[length++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return std::string(bytes, length);
}

// Plain ASCII for the characters the program draws with, where the
// terminal cannot show them.
char ascii_stand_in(std::uint8_t ch) {
    // Corners, tees and crossings all become a plus; a byte not listed, such as 130 for an
    // accented e, becomes a question mark.
    switch (ch) {
        case 201:
        case 187:
        case 200:
        case 188:
        case 199:
        case 182:
        case 218:
        case 191:
        case 192:
        case 217:
        case 195:
        case 180:
        case 194:
        case 193:
        case 197:
        case 203:
        case 202:
        case 206:
        case 204:
        case 185: return '+';
        case 205: return '=';
        case 186:
        case 179: return '|';
        case 196: return '-';
        case 219:
        case 178:
        case 177:
        case 176: return '#';
        default: return '?';
    }
}

}  // namespace

Cp437Glyphs::Cp437Glyphs(bool utf8_terminal) {
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
    for (int ch = 0; ch < 256; ++ch) {
        std::string& g = glyphs_[static_cast<std::size_t>(ch)];
        if (ch < 128 || utf8_terminal) {
            g = utf8(cp437_to_unicode(static_cast<std::uint8_t>(ch)));
        } else {
            g.assign(1, ascii_stand_in(static_cast<std::uint8_t>(ch)));
        }
    }
}

char32_t cp437_to_unicode(std::uint8_t ch) {
    // The blank keeps control bytes such as 27 out of the terminal's output.
    if (ch < 32 || ch == 127) return U' ';
    if (ch < 128) return ch;
    return kUpperHalf[static_cast<std::size_t>(ch - 128)];
}

// No exact inverse of cp437_to_unicode: values below 128 come back unchanged, control characters
// included. From 128 up the table is searched, so 0x2551 at index 58 gives 186.
int cp437_from_unicode(char32_t cp) {
    if (cp < 128) return static_cast<int>(cp);
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
        if (kUpperHalf[i] == cp) return static_cast<int>(128 + i);
    }
    return -1;
}

}  // namespace configqx
