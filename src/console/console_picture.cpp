/*
 * Keeps a copy of the cells a console shows and compares each new screen with it to find the one
 * rectangle to repaint. Cells are compared after conversion, so a difference only in colour bits
 * above the low four causes no repaint.
 */
#include "console/console_picture.h"

#include <algorithm>

#include "console/cp437.h"

namespace configqx {

WideCell wide_cell(const Cell& cell) {
    return {static_cast<char16_t>(cp437_to_unicode(cell.ch)),
            static_cast<std::uint16_t>(cell.colour & 15)};
}

std::optional<CellRect> ConsolePicture::update(const ScreenModel& target) {
    std::optional<CellRect> changed;
    for (int row = 0; row < ScreenModel::kRows; ++row) {
        for (int col = 0; col < ScreenModel::kColumns; ++col) {
            const WideCell want = wide_cell(target.at(row + 1, col + 1));
            // While the picture is unknown no cell is skipped, so the rectangle grows to the full
            // screen.
            if (known_ && cells_[row][col] == want) continue;
            cells_[row][col] = want;
            if (!changed) {
                changed = CellRect{row, col, row, col};
                continue;
            }
            // Changes at (2,10) and (5,3) give rows 2 to 5 and columns 3 to 10.
            changed->top = std::min(changed->top, row);
            changed->left = std::min(changed->left, col);
            changed->bottom = std::max(changed->bottom, row);
            changed->right = std::max(changed->right, col);
        }
    }
    known_ = true;
    return changed;
}

}  // namespace configqx
