#include "posix/renderer.h"

#include <algorithm>
#include <optional>

#include "posix/ansi.h"

namespace configqx {
namespace {

// DOS numbers blue 1 and red 4; ANSI the other way round.
constexpr int kAnsiForeground[16] = {30, 34, 32, 36, 31, 35, 33, 37,
                                     90, 94, 92, 96, 91, 95, 93, 97};

using ansi::csi;

}  // namespace

Renderer::Renderer(const Cp437Glyphs& glyphs, int terminal_rows, bool erases_in_colour)
    : glyphs_(&glyphs), terminal_rows_(terminal_rows), erases_in_colour_(erases_in_colour) {
    invalidate();
}

void Renderer::invalidate() {
    // The next paint starts with a clear, which also forgets the cursor
    // and the colour. Whether the cursor shows is the terminal's mode,
    // which a lost picture leaves as it was: a resize keeps a shown
    // cursor shown, so a hidden paint must still hide it.
    cleared_ = false;
}

void Renderer::set_terminal_rows(int rows) {
    terminal_rows_ = rows;
}

// A blank reads the same in every colour: the background is always black,
// unless an erase left it in the terminal's own.
bool Renderer::same(const Cell& want, const Cell& have) const {
    if (want.ch != have.ch) return false;
    if (want.ch == ' ') return have.colour != kDefaultBackground;
    return want.colour == have.colour;
}

bool Renderer::erase_gives_meant_background() const {
    return erases_in_colour_ || colour_ == kTerminalColours;
}

std::string Renderer::paint(const ScreenModel& target, bool cursor_visible) {
    const int want_row =
        std::min(target.cursor_row(), std::min(terminal_rows_, ScreenModel::kRows));
    // Whether cells change anywhere but on the row that the cursor stands
    // on and stays on.
    bool beyond_the_cursor_row = cursor_.row == 0 || cursor_.row != want_row;
    std::string changes = paint_cells(target, want_row, beyond_the_cursor_row);

    std::string out;
    if (!cursor_visible) {
        if (cursor_visible_) out += ansi::kHideCursor;
        cursor_visible_ = false;
        // A hidden cursor stays where the last cell left it: it is moved
        // when it is shown again, and at the end.
        return out + changes;
    }
    // The cursor is hidden while cells change away from its row, so that
    // it never flickers across the screen; along its own row it moves as
    // it does under typing.
    const bool hide = cursor_visible_ && !changes.empty() && beyond_the_cursor_row;
    if (hide) out += ansi::kHideCursor;
    out += changes;
    move_to(want_row, target.cursor_column(), target, out);
    if (hide || !cursor_visible_) out += ansi::kShowCursor;
    cursor_visible_ = true;
    return out;
}

std::string Renderer::paint_cells(const ScreenModel& target, int want_row, bool& beyond) {
    std::string changes;
    // A screen that changed nearly all over is cheaper cleared and written
    // afresh: tried on a copy when the changes are longer than the cells
    // that a clear leaves to write.
    const std::size_t written = static_cast<std::size_t>(non_blank_cells(target));
    std::optional<Renderer> afresh;
    if (cleared_ && written < kCellsWorthAClear) afresh = *this;
    if (!cleared_) {
        // Black background for the whole screen, then a clear in it.
        changes += ansi::kBlackBackground;
        changes += ansi::kClearScreen;
        forget_the_screen(erases_in_colour_);
        cleared_ = true;
        beyond = true;
    }
    const int rows = std::min(terminal_rows_, ScreenModel::kRows);
    for (int row = 1; row <= rows; ++row) {
        const std::size_t before = changes.size();
        paint_row(target, row, changes);
        if (changes.size() != before && row != want_row) beyond = true;
    }
    if (afresh && changes.size() > written) {
        afresh->cleared_ = false;
        bool unused = true;
        std::string repainted = afresh->paint_cells(target, want_row, unused);
        if (repainted.size() < changes.size()) {
            *this = *afresh;
            beyond = true;
            return repainted;
        }
    }
    return changes;
}

std::string Renderer::paint_last(const ScreenModel& target) {
    std::string out;
    if (only_last_words(target)) {
        // Cleared in the terminal's own colours, not in the program's
        // black, and the words written in them.
        out += ansi::kResetColours;
        out += ansi::kClearScreen;
        forget_the_screen(true);
        cleared_ = true;
        colour_ = kTerminalColours;
        normal_is_terminal_colour_ = true;
        const int rows = std::min(terminal_rows_, ScreenModel::kRows);
        for (int row = 1; row <= rows; ++row) paint_row(target, row, out);
    } else {
        out = paint(target, cursor_visible_);
    }
    const int rows = std::min(terminal_rows_, ScreenModel::kRows);
    move_to(std::min(target.cursor_row(), rows), target.cursor_column(), target, out);
    if (colour_ != kTerminalColours) out += ansi::kResetColours;
    colour_ = kTerminalColours;
    return out;
}

int Renderer::non_blank_cells(const ScreenModel& target) {
    int count = 0;
    for (int row = 1; row <= ScreenModel::kRows; ++row) {
        for (int col = 1; col <= ScreenModel::kColumns; ++col) {
            if (target.at(row, col).ch != ' ') ++count;
        }
    }
    return count;
}

bool Renderer::only_last_words(const ScreenModel& target) {
    for (int row = 1; row <= ScreenModel::kRows; ++row) {
        for (int col = 1; col <= ScreenModel::kColumns; ++col) {
            const Cell& cell = target.at(row, col);
            if (cell.ch != ' ' && cell.colour != colour::kNormal) return false;
        }
    }
    return true;
}

void Renderer::forget_the_screen(bool in_black) {
    const Cell blank = in_black ? Cell{} : Cell{' ', kDefaultBackground};
    for (auto& row : shown_) row.fill(blank);
    colour_ = -1;
    cursor_ = Cursor{};
}

void Renderer::paint_row(const ScreenModel& target, int row, std::string& out) {
    auto& shown_row = shown_[row - 1];
    const int last = ScreenModel::kColumns;
    int col = 1;
    while (col <= last) {
        const Cell& want = target.at(row, col);
        if (same(want, shown_row[col - 1])) {
            ++col;
            continue;
        }
        if (want.ch == ' ' && erase_gives_meant_background()) {
            // A run of blanks up to its last changed cell: erased to the
            // end of the line when the rest of the row is blank, or in
            // place, when that is cheaper than writing the blanks.
            int end = col;
            int last_changed = col;
            for (; end <= last && target.at(row, end).ch == ' '; ++end) {
                if (!same(target.at(row, end), shown_row[end - 1])) last_changed = end;
            }
            const int run = last_changed - col + 1;
            if (end > last && run > 3) {
                move_to(row, col, target, out);
                out += ansi::kEraseToLineEnd;
                for (int c = col; c <= last; ++c) shown_row[c - 1] = Cell{' ', 7};
                return;
            }
            const std::string erase = csi(run, ansi::kEraseCharacters);
            if (static_cast<int>(erase.size()) + 4 < run) {
                move_to(row, col, target, out);
                out += erase;
                for (int c = col; c <= last_changed; ++c) shown_row[c - 1] = Cell{' ', 7};
                col = last_changed + 1;
                continue;
            }
        }
        move_to(row, col, target, out);
        put_cell(row, col, want, out);
        ++col;
    }
}

void Renderer::put_cell(int row, int col, const Cell& cell, std::string& out) {
    if (cell.ch != ' ') set_colour(cell.colour, out);
    out += (*glyphs_)[cell.ch];
    shown_[row - 1][col - 1] = cell;
    // After the last column the terminal's cursor stays there or moves
    // beyond, depending on its width: take it as unknown.
    cursor_.col = col < ScreenModel::kColumns ? col + 1 : 0;
}

void Renderer::set_colour(int colour, std::string& out) {
    if (normal_is_terminal_colour_ && colour == colour::kNormal) colour = kTerminalColours;
    if (colour == colour_) return;
    if (colour == kTerminalColours) {
        out += ansi::kResetColours;
    } else {
        out += ansi::sgr(kAnsiForeground[colour & 15]);
    }
    colour_ = colour;
}

std::string Renderer::move_sequence(int row, int col) const {
    std::string best = ansi::cup(row, col);
    if (cursor_.row == 0) return best;

    std::string vertical;
    const int dr = row - cursor_.row;
    if (dr > 0) {
        std::string down = csi(dr, ansi::kCursorDown);
        vertical = dr <= static_cast<int>(down.size()) ? std::string(dr, '\n') : down;
    } else if (dr < 0) {
        vertical = csi(-dr, ansi::kCursorUp);
    }
    auto consider = [&best](std::string candidate) {
        if (candidate.size() < best.size()) best = std::move(candidate);
    };
    if (cursor_.col != 0) {
        const int dc = col - cursor_.col;
        if (dc == 0) consider(vertical);
        if (dc > 0) consider(vertical + csi(dc, ansi::kCursorForward));
        if (dc < 0) {
            consider(vertical + csi(-dc, ansi::kCursorBack));
            consider(vertical + std::string(-dc, '\b'));
        }
    }
    consider(vertical + "\r" + (col == 1 ? std::string() : csi(col - 1, ansi::kCursorForward)));
    consider(vertical + csi(col, ansi::kCursorToColumn));
    return best;
}

void Renderer::move_to(int row, int col, const ScreenModel& target, std::string& out) {
    if (cursor_.row == row && cursor_.col == col) return;
    std::string move = move_sequence(row, col);
    // Moving right along the row may be cheaper by writing again the cells
    // in between, when they already show what they should in one colour.
    if (cursor_.row == row && cursor_.col != 0 && cursor_.col < col) {
        std::string bridge;
        int colour = colour_;
        bool possible = true;
        for (int c = cursor_.col; c < col && possible; ++c) {
            const Cell& cell = target.at(row, c);
            if (!same(cell, shown_[row - 1][c - 1])) possible = false;
            if (cell.ch != ' ' && cell.colour != colour) possible = false;
            bridge += (*glyphs_)[cell.ch];
            if (bridge.size() >= move.size()) possible = false;
        }
        if (possible) move = bridge;
    }
    out += move;
    cursor_.row = row;
    cursor_.col = col;
}

}  // namespace configqx
