#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/screen_model.h"

namespace configqx {

// One cell as a cell-based console (the Windows console) holds it: the
// Unicode glyph and the attribute bits, whose low four are the DOS colour
// number and whose background bits stay black.
struct WideCell {
    char16_t glyph = u' ';
    std::uint16_t attributes = 7;
    bool operator==(const WideCell&) const = default;
};

WideCell wide_cell(const Cell& cell);

// 0-based rows and columns of the screen model, both ends included.
struct CellRect {
    int top;
    int left;
    int bottom;
    int right;
    bool operator==(const CellRect&) const = default;
};

// What a cell-based console shows of the screen model, so that a paint
// sends only the rectangle around the cells that changed.
class ConsolePicture {
  public:
    // The console's content is unknown: the next update covers it all.
    void invalidate() { known_ = false; }

    // The smallest rectangle holding every cell of `target` that the
    // console does not show yet, with the picture taken as painted; nothing
    // when the console already shows `target`.
    std::optional<CellRect> update(const ScreenModel& target);

    // 1-based, like the screen model.
    const WideCell& at(int row, int col) const { return cells_[row - 1][col - 1]; }

  private:
    std::array<std::array<WideCell, ScreenModel::kColumns>, ScreenModel::kRows> cells_{};
    bool known_ = false;
};

}  // namespace configqx
