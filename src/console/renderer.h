#pragma once

#include <array>
#include <string>

#include "console/cp437.h"
#include "console/screen_model.h"

namespace configqx {

// Paints a screen model onto a terminal by difference. It keeps its own
// picture of what the terminal shows and sends only the cells that differ,
// with the cheapest cursor moves and as few colour changes as it can.
class Renderer {
  public:
    Renderer(const Cp437Glyphs& glyphs, int terminal_rows, int terminal_columns);

    // The terminal's content is unknown (at start, after a resize or a
    // suspension): the next paint clears it and sends every cell.
    void invalidate();
    void set_terminal_size(int rows, int columns);

    // The bytes that bring the terminal from what it shows to `target`,
    // leaving the terminal's cursor on the model's cursor, shown when
    // `cursor_visible` and hidden otherwise. Empty when nothing changed.
    std::string paint(const ScreenModel& target, bool cursor_visible);

  private:
    struct Cursor {
        int row = 0;  // 0: unknown
        int col = 0;  // 0: unknown
    };

    bool same(const Cell& want, const Cell& have) const;
    void paint_row(const ScreenModel& target, int row, std::string& out);
    void move_to(int row, int col, const ScreenModel& target, std::string& out);
    std::string move_sequence(int row, int col) const;
    void set_colour(int colour, std::string& out);
    void put_cell(int row, int col, const Cell& cell, std::string& out);

    const Cp437Glyphs& glyphs_;
    int terminal_rows_;
    int terminal_columns_;
    std::array<std::array<Cell, ScreenModel::kColumns>, ScreenModel::kRows> shown_{};
    Cursor cursor_;
    int colour_ = -1;  // -1: unknown
    bool cursor_visible_ = false;
    bool cleared_ = false;
};

}  // namespace configqx
