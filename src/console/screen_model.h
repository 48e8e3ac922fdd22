#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/colours.h"
#include "console/keys.h"

namespace configqx {

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t colour = colour::kNormal;
    bool operator==(const Cell&) const = default;
};

// An 80x25 text screen in memory with the write rules the program relies
// on: character 29 steps the cursor left, the last column of a row holds
// the cursor until a line end, and nothing ever scrolls.
class ScreenModel {
  public:
    static constexpr int kRows = 25;
    static constexpr int kColumns = 80;

    void move_cursor(int row, int col);
    void set_foreground(int colour);
    void put_text(std::string_view text);
    void put_line(std::string_view text);
    void clear_screen();

    int cursor_row() const { return row_; }
    int cursor_column() const { return col_; }

    const Cell& at(int row, int col) const { return cells_[row - 1][col - 1]; }
    // The characters of one row, as bytes.
    std::string row_text(int row) const;

  private:
    void put_char(std::uint8_t ch);
    void line_end();

    std::array<std::array<Cell, kColumns>, kRows> cells_{};
    int row_ = 1;
    int col_ = 1;
    // Set after a write into the last column: the cursor stays there and
    // the next character or line end moves on from column 81.
    bool past_end_ = false;
    std::uint8_t colour_ = colour::kNormal;
};

// Where the cursor goes at the end so that the shell prompt covers nothing
// the program left: the model's cursor when it is below every written row,
// else column 1 of the row below the lowest written one (1-based; the row
// may be one past the last).
struct CellPosition {
    int row;
    int col;
    bool operator==(const CellPosition&) const = default;
};
CellPosition prompt_position(const ScreenModel& model);

}  // namespace configqx
