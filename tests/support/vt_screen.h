#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace configqx::testing {

// A small terminal that understands the sequences the renderer may send
// (cursor moves, erases, colours, modes) and nothing else: any other
// sequence is a test failure, reported through unknown().
class VtScreen {
  public:
    // `erases_in_colour`: an erase blanks cells in the current background,
    // as most terminals do; without it, in the terminal's default one.
    VtScreen(int rows, int columns, bool erases_in_colour = true);
    void feed(std::string_view bytes);

    // The row as UTF-8 text and the ANSI foreground of each non-blank cell.
    std::string text(int row) const;
    std::string colours(int row) const;
    int cursor_row() const { return row_; }
    int cursor_column() const { return col_; }
    bool cursor_visible() const { return cursor_visible_; }
    bool auto_wrap() const { return auto_wrap_; }
    int bells() const { return bells_; }
    const std::vector<std::string>& unknown() const { return unknown_; }

    struct Cell {
        std::string glyph = " ";
        int fg = 39;
        int bg = 49;
    };
    const Cell& at(int row, int col) const { return cells_[row - 1][col - 1]; }

  private:
    void put_glyph(std::string glyph);
    void csi(const std::string& params, char final_byte);
    Cell erased() const;

    int rows_, columns_;
    bool erases_in_colour_;
    std::vector<std::vector<Cell>> cells_;
    int row_ = 1, col_ = 1;
    int fg_ = 39, bg_ = 49;
    bool cursor_visible_ = true;
    bool auto_wrap_ = true;
    int bells_ = 0;
    std::vector<std::string> unknown_;
};

}  // namespace configqx::testing
