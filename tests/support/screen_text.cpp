/*
 * Translates between the UTF-8 box characters of a test and the one-byte codes of the screen
 * model, through one table used in both directions, and reads off the colours of a screen.
 */
#include "support/screen_text.h"

#include <map>

namespace configqx::testing {
namespace {

const std::map<std::string, unsigned char>& glyphs() {
    static const std::map<std::string, unsigned char> table = {
        {"╔", 201}, {"═", 205}, {"╗", 187}, {"║", 186}, {"╟", 199},
        {"─", 196}, {"╢", 182}, {"╚", 200}, {"╝", 188}, {"█", 219},
    };
    return table;
}

}  // namespace

std::string cp437(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        bool matched = false;
        // Each table glyph is compared at the current byte, and a match skips its whole UTF-8
        // length: "═" takes three bytes in and gives the one byte 205.
        for (const auto& [glyph, code] : glyphs()) {
            if (utf8.substr(i, glyph.size()) == glyph) {
                out += static_cast<char>(code);
                i += glyph.size();
                matched = true;
                break;
            }
        }
        if (!matched) out += utf8[i++];
    }
    return out;
}

std::string row_utf8(const ScreenModel& screen, int row) {
    std::string out;
    for (unsigned char c : screen.row_text(row)) {
        bool matched = false;
        for (const auto& [glyph, code] : glyphs()) {
            if (code == c) {
                out += glyph;
                matched = true;
            }
        }
        if (!matched) out += static_cast<char>(c);
    }
    return out;
}

std::string row_colours(const ScreenModel& screen, int row) {
    std::string out;
    for (int col = 1; col <= ScreenModel::kColumns; ++col) {
        const Cell& cell = screen.at(row, col);
        // Only the low four bits count, so colour 14 gives 'E'; a blank gives '.' whatever its
        // colour.
        out += cell.ch == ' ' ? '.' : "0123456789ABCDEF"[cell.colour & 15];
    }
    return out;
}

int next_write_colour(const ScreenModel& screen) {
    ScreenModel copy = screen;
    // The position is taken before the write, which may move the cursor on.
    const int row = copy.cursor_row();
    const int col = copy.cursor_column();
    copy.put_text("x");
    return copy.at(row, col).colour;
}

}  // namespace configqx::testing
