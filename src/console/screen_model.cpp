#include "console/screen_model.h"

#include <algorithm>

namespace configqx {

void ScreenModel::move_cursor(int row, int col) {
    row_ = std::clamp(row, 1, kRows);
    col_ = std::clamp(col, 1, kColumns);
    past_end_ = false;
}

void ScreenModel::set_foreground(int colour) {
    colour_ = static_cast<std::uint8_t>(colour & 15);
}

void ScreenModel::put_text(std::string_view text) {
    for (char c : text) put_char(static_cast<std::uint8_t>(c));
}

void ScreenModel::put_line(std::string_view text) {
    put_text(text);
    line_end();
}

void ScreenModel::clear_screen() {
    for (auto& row : cells_) row.fill(Cell{' ', colour_});
    row_ = 1;
    col_ = 1;
    past_end_ = false;
}

std::string ScreenModel::row_text(int row) const {
    std::string text(kColumns, ' ');
    for (int c = 0; c < kColumns; ++c) text[c] = static_cast<char>(cells_[row - 1][c].ch);
    return text;
}

void ScreenModel::put_char(std::uint8_t ch) {
    if (ch == glyph::kCursorLeft) {
        // From beyond the last column the step left lands on the last column.
        if (past_end_) {
            past_end_ = false;
        } else if (col_ > 1) {
            --col_;
        }
        return;
    }
    if (past_end_) {
        // A character written beyond the last column starts the next row;
        // on the bottom row it is dropped, since the screen never scrolls.
        if (row_ == kRows) return;
        ++row_;
        col_ = 1;
        past_end_ = false;
    }
    cells_[row_ - 1][col_ - 1] = Cell{ch, colour_};
    if (col_ == kColumns) {
        past_end_ = true;
    } else {
        ++col_;
    }
}

void ScreenModel::line_end() {
    // A line end on the bottom row stays on it instead of scrolling.
    if (row_ < kRows) ++row_;
    col_ = 1;
    past_end_ = false;
}

CellPosition prompt_position(const ScreenModel& model) {
    int last_written = 0;
    for (int row = ScreenModel::kRows; row >= 1 && last_written == 0; --row) {
        if (model.row_text(row).find_first_not_of(' ') != std::string::npos) last_written = row;
    }
    if (last_written < model.cursor_row()) return {model.cursor_row(), model.cursor_column()};
    return {last_written + 1, 1};
}

}  // namespace configqx
