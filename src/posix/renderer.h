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
    // Only the rows matter: the program draws 80 columns, and a wider
    // terminal shows them at its left. `erases_in_colour`: the terminal's
    // erases blank cells in the current background (terminfo's bce);
    // where they give its default background instead, the program's
    // blanks are written as spaces in black.
    Renderer(const Cp437Glyphs& glyphs, int terminal_rows, bool erases_in_colour = true);

    // The terminal's content is unknown (at start, after a resize or a
    // suspension): the next paint clears it and sends every cell. The
    // cursor counts as shown or hidden as the last paint left it.
    void invalidate();
    void set_terminal_rows(int rows);

    // The bytes that bring the terminal from what it shows to `target`:
    // with `cursor_visible`, the cursor shown on the model's cursor; else
    // hidden, wherever the last change left it. Empty when nothing changed.
    std::string paint(const ScreenModel& target, bool cursor_visible);

    // The last paint, as the program ends: the cursor on the model's
    // cursor and the terminal's own colours set after it. A screen that
    // holds only the program's last words (blank, or text in the normal
    // colour, as Quit and a save leave it) is cleared in those colours and
    // its text written in them, so that a light theme gets its background
    // back and the shell goes on in the user's colours. The cursor's
    // visibility is left as it was.
    std::string paint_last(const ScreenModel& target);

  private:
    struct Cursor {
        int row = 0;  // 0: unknown
        int col = 0;  // 0: unknown
    };

    // The bytes of the cells that differ from `target`; `beyond` is set
    // when any lies off `want_row`.
    std::string paint_cells(const ScreenModel& target, int want_row, bool& beyond);
    static int non_blank_cells(const ScreenModel& target);
    // Whether every cell written is in the normal colour.
    static bool only_last_words(const ScreenModel& target);
    // After a clear: blank cells (in black, or in the terminal's default
    // background when `in_black` is false), and colour and cursor unknown.
    void forget_the_screen(bool in_black);
    // Whether an erase now gives the background the program means.
    bool erase_gives_meant_background() const;
    bool same(const Cell& want, const Cell& have) const;
    void paint_row(const ScreenModel& target, int row, std::string& out);
    void move_to(int row, int col, const ScreenModel& target, std::string& out);
    std::string move_sequence(int row, int col) const;
    void set_colour(int colour, std::string& out);
    void put_cell(int row, int col, const Cell& cell, std::string& out);

    const Cp437Glyphs* glyphs_;  // not owned
    int terminal_rows_;
    bool erases_in_colour_;
    // The colour of a shown blank that an erase left in the terminal's
    // default background where black was meant: it is written again.
    static constexpr std::uint8_t kDefaultBackground = 0xFF;
    std::array<std::array<Cell, ScreenModel::kColumns>, ScreenModel::kRows> shown_{};
    Cursor cursor_;
    // Below this many written cells a screen may be cheaper cleared and
    // written afresh than changed cell by cell.
    static constexpr std::size_t kCellsWorthAClear = 400;
    static constexpr int kTerminalColours = -2;
    int colour_ = -1;  // -1: unknown; kTerminalColours: the terminal's own
    // The normal colour is drawn as the terminal's own, after the last clear.
    bool normal_is_terminal_colour_ = false;
    bool cursor_visible_ = false;
    bool cleared_ = false;
};

}  // namespace configqx
