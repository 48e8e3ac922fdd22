/*
 * Plays terminal output onto a grid of cells that tests can read back. The feed splits the bytes
 * into control characters, escape sequences and UTF-8 glyphs; glyphs are stored at the cursor in
 * the current colours, and sequences change the cursor, colours, modes or cells. These all persist
 * from one feed to the next. Whatever is not understood is recorded as unknown instead of being
 * ignored, so a test should check that list too.
 */
#include "support/vt_screen.h"

#include <algorithm>
#include <sstream>

namespace configqx::testing {
namespace {

// An empty part counts as 0, so ";5" gives {0, 5}, while an empty text gives an empty list.
std::vector<int> numbers(const std::string& params) {
    std::vector<int> out;
    std::stringstream in(params);
    std::string part;
    while (std::getline(in, part, ';')) out.push_back(part.empty() ? 0 : std::stoi(part));
    return out;
}

// A missing parameter and a 0 both mean the default, as terminals treat cursor moves: "H" and
// "0;0H" both go to row 1, column 1.
int arg(const std::vector<int>& n, std::size_t i, int fallback) {
    return i < n.size() && n[i] != 0 ? n[i] : fallback;
}

}  // namespace

VtScreen::VtScreen(int rows, int columns, bool erases_in_colour)
    : rows_(rows),
      columns_(columns),
      erases_in_colour_(erases_in_colour),
      cells_(rows, std::vector<Cell>(columns)) {}

VtScreen::Cell VtScreen::erased() const {
    return erases_in_colour_ ? Cell{" ", fg_, bg_} : Cell{};
}

// No partial input is kept between calls, so a sequence or glyph must arrive whole within one
// call.
void VtScreen::feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        unsigned char b = bytes[i];
        if (b == 0x1b) {
            if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
                // Parameters run up to the first byte from 0x40 to 0x7e, which names the command:
                // in "5;10H" that is 'H'.
                std::size_t j = i + 2;
                while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7e)) ++j;
                if (j >= bytes.size()) {
                    unknown_.push_back("unfinished CSI");
                    return;
                }
                csi(std::string(bytes.substr(i + 2, j - i - 2)), bytes[j]);
                i = j + 1;
            } else {
                unknown_.push_back("ESC " + std::string(bytes.substr(i + 1, 1)));
                i += 2;
            }
        } else if (b == '\r') {
            col_ = 1;
            ++i;
        } else if (b == '\n') {
            if (row_ < rows_)
                ++row_;  // a line feed at the bottom would scroll
            else
                unknown_.push_back("scroll");
            ++i;
        } else if (b == '\b') {
            if (col_ > 1) --col_;
            ++i;
        } else if (b == '\a') {
            ++bells_;
            ++i;
        } else if (b < 0x20) {
            unknown_.push_back("control " + std::to_string(b));
            ++i;
        } else {
            // The first byte tells the length of a UTF-8 character: "═" starts with 0xE2 and takes
            // three bytes, which fill one cell.
            std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            put_glyph(std::string(bytes.substr(i, len)));
            i += len;
        }
    }
}

void VtScreen::put_glyph(std::string glyph) {
    // With auto-wrap on, a real terminal could wrap at the last column, which is not modelled
    // here; the glyph is still stored.
    if (auto_wrap_) unknown_.push_back("write with auto-wrap on");
    cells_[row_ - 1][col_ - 1] = Cell{std::move(glyph), fg_, bg_};
    if (col_ < columns_) ++col_;  // auto-wrap off: the last column holds
}

void VtScreen::csi(const std::string& params, char f) {
    // The private modes are handled before the numbers are parsed, because std::stoi would throw
    // on the '?'.
    if (params == "?7") {
        auto_wrap_ = f == 'h';
        return;
    }
    if (params == "?25") {
        cursor_visible_ = f == 'h';
        return;
    }
    const auto n = numbers(params);
    // A handled command returns; a break leads to the unknown record at the end.
    switch (f) {
        case 'H':
            row_ = std::clamp(arg(n, 0, 1), 1, rows_);
            col_ = std::clamp(arg(n, 1, 1), 1, columns_);
            return;
        case 'A': row_ = std::max(1, row_ - arg(n, 0, 1)); return;
        case 'B': row_ = std::min(rows_, row_ + arg(n, 0, 1)); return;
        case 'C': col_ = std::min(columns_, col_ + arg(n, 0, 1)); return;
        case 'D': col_ = std::max(1, col_ - arg(n, 0, 1)); return;
        case 'G': col_ = std::clamp(arg(n, 0, 1), 1, columns_); return;
        case 'K':
            if (!n.empty() && n[0] != 0) break;
            for (int c = col_; c <= columns_; ++c) cells_[row_ - 1][c - 1] = erased();
            return;
        case 'X':
            // The cursor stays where it is and the erase stops at the edge: with 80 columns, 5
            // cells from column 78 blank only 78 to 80.
            for (int c = col_; c < col_ + arg(n, 0, 1) && c <= columns_; ++c) {
                cells_[row_ - 1][c - 1] = erased();
            }
            return;
        case 'J':
            if (n.size() != 1 || n[0] != 2) break;
            for (auto& row : cells_) std::fill(row.begin(), row.end(), erased());
            return;
        case 'm':
            // No parameters mean a reset, like a single 0. Values apply in order, so "0;91" resets
            // both colours and then sets the foreground.
            for (int v : n.empty() ? std::vector<int>{0} : n) {
                if (v == 0)
                    fg_ = 39, bg_ = 49;
                else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97))
                    fg_ = v;
                else if (v >= 40 && v <= 47)
                    bg_ = v;
                else
                    unknown_.push_back("SGR " + std::to_string(v));
            }
            return;
        default: break;
    }
    unknown_.push_back("CSI " + params + f);
}

std::string VtScreen::text(int row) const {
    std::string out;
    for (const Cell& c : cells_[row - 1]) out += c.glyph;
    return out;
}

std::string VtScreen::colours(int row) const {
    std::string out;
    for (const Cell& c : cells_[row - 1]) {
        // One cell on a background other than black or the default replaces the whole result, so a
        // comparison with expected foregrounds fails and names the background.
        if (c.bg != 40 && c.bg != 49) return "background " + std::to_string(c.bg);
        out += c.glyph == " " ? std::string(".") : std::to_string(c.fg) + ",";
    }
    return out;
}

}  // namespace configqx::testing
