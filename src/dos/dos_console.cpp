#include "dos/dos_console.h"

#include "console/console_picture.h"
#include "dos/dos_speaker.h"

namespace configqx::dos {
namespace {

constexpr std::uint16_t kHiddenCursor = 0x2000;  // start line bit 5: no cursor
// 40h:96h bit 4: an enhanced (101/102-key) keyboard, read by AH=10h/11h.
constexpr std::uint16_t kKeyboardFlags = 0x96;
constexpr std::uint8_t kEnhancedKeyboard = 0x10;
constexpr std::uint16_t kVideoRows = 0x84;
constexpr std::uint8_t kGreyKeyPrefix = 0xE0;

}  // namespace

VideoChoice choose_video(std::uint8_t mode, std::uint8_t columns, std::uint8_t page,
                         std::uint8_t rows_minus_one) {
    const bool rows_ok = rows_minus_one == 0 || rows_minus_one == ScreenModel::kRows - 1;
    const bool usable = columns == ScreenModel::kColumns && page == 0 && rows_ok;
    if (mode == kMonochrome && usable) return {false, kMonochromeBuffer};
    if ((mode == kColourText || mode == kColourBurstOff) && usable) return {false, kColourBuffer};
    return {true, kColourBuffer};
}

std::string key_text(std::uint16_t ax) {
    const auto character = static_cast<std::uint8_t>(ax & 0xFF);
    const auto scan = static_cast<char>(ax >> 8);
    if (character == 0 || (character == kGreyKeyPrefix && scan != 0)) return {'\0', scan};
    return std::string(1, static_cast<char>(character));
}

DosConsole::DosConsole(Machine& machine) : machine_(machine) {
    enhanced_keyboard_ = (machine_.bios_byte(kKeyboardFlags) & kEnhancedKeyboard) != 0;
    Registers regs;
    regs.ax = 0x0300;  // cursor position and shape of page 0
    machine_.interrupt(vector::kVideo, regs);
    cursor_shape_ = regs.cx;
}

void DosConsole::start_up(int) {
    Registers regs;
    regs.ax = 0x0F00;  // the current mode
    machine_.interrupt(vector::kVideo, regs);
    const VideoChoice choice =
        choose_video(regs.al(), regs.ah(), static_cast<std::uint8_t>(regs.bx >> 8),
                     machine_.bios_byte(kVideoRows));
    if (choice.set_colour_mode) {
        Registers set;
        set.ax = kColourText;
        machine_.interrupt(vector::kVideo, set);
    }
    segment_ = choice.segment;
    // The first paint covers every cell: the model starts blank.
    model_.clear_screen();
    known_ = false;
}

void DosConsole::paint(Cursor cursor) {
    constexpr int kCells = ScreenModel::kRows * ScreenModel::kColumns;
    const auto wanted = [this](int i) {
        const Cell& cell = model_.at(i / ScreenModel::kColumns + 1, i % ScreenModel::kColumns + 1);
        return static_cast<std::uint16_t>(cell.ch | ((cell.colour & 15) << 8));
    };
    // Each run of changed cells is written at once.
    for (int i = 0; i < kCells;) {
        if (known_ && shown_[i] == wanted(i)) {
            ++i;
            continue;
        }
        const int start = i;
        for (; i < kCells && !(known_ && shown_[i] == wanted(i)); ++i) shown_[i] = wanted(i);
        machine_.put_cells(segment_, start, &shown_[start], i - start);
    }
    known_ = true;
    place_cursor(model_.cursor_row(), model_.cursor_column());
    if (cursor_shown_ != cursor) {
        set_cursor_shape(cursor == Cursor::kShown ? cursor_shape_ : kHiddenCursor);
        cursor_shown_ = cursor;
    }
}

void DosConsole::place_cursor(int row, int col) {
    Registers regs;
    regs.ax = 0x0200;
    regs.bx = 0;  // page 0
    regs.dx = static_cast<std::uint16_t>(((row - 1) << 8) | (col - 1));
    machine_.interrupt(vector::kVideo, regs);
}

void DosConsole::set_cursor_shape(std::uint16_t shape) {
    Registers regs;
    regs.ax = 0x0100;
    regs.cx = shape;
    machine_.interrupt(vector::kVideo, regs);
}

std::optional<std::string> DosConsole::read_key(Cursor cursor, int timeout_ms) {
    paint(cursor);
    const std::uint8_t read = enhanced_keyboard_ ? 0x10 : 0x00;
    const std::uint8_t check = enhanced_keyboard_ ? 0x11 : 0x01;
    if (timeout_ms != kWaitForEver) {
        // The BIOS clock is the only one: a limit is at least one tick.
        const std::uint32_t limit = static_cast<std::uint32_t>(timeout_ms) * 182 / 10000 + 1;
        const std::uint32_t start = machine_.ticks();
        for (;;) {
            Registers regs;
            regs.set_ah(check);
            machine_.interrupt(vector::kKeyboard, regs);
            if (!regs.zero) break;
            if (machine_.ticks() - start >= limit) return std::nullopt;
        }
    }
    Registers regs;
    regs.set_ah(read);
    machine_.interrupt(vector::kKeyboard, regs);
    return key_text(regs.ax);
}

void DosConsole::play_tone(int frequency_hz, double duration_ticks) {
    paint(cursor_shown_.value_or(Cursor::kShown));
    sound_tone(machine_, frequency_hz, whole_ticks(duration_ticks));
}

void DosConsole::finish() {
    if (finished_) return;
    finished_ = true;
    speaker_off(machine_);
    paint(Cursor::kShown);
    const CellPosition below = prompt_position(model_);
    place_cursor(below.row > ScreenModel::kRows ? ScreenModel::kRows : below.row, below.col);
    set_cursor_shape(cursor_shape_);
}

}  // namespace configqx::dos
