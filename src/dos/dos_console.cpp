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
constexpr std::uint8_t kNoClearBit = 0x80;  // in the mode AH=0Fh gives
constexpr std::uint8_t kNormalAttribute = 0x07;
// The rows of a VGA text mode by scan lines and font: 43 with 350 lines and
// the 8x8 font, 50 with 400 lines and the 8x8 font, 28 with 400 and 8x14.
constexpr int kRows43 = 43, kRows50 = 50, kRows28 = 28;
constexpr std::uint16_t kScanLines350 = 0x1201, kScanLines400 = 0x1202;
constexpr std::uint16_t kSelectScanLines = 0x30;  // BL of AH=12h
constexpr std::uint16_t kFont8x8 = 0x1112, kFont8x14 = 0x1111;

bool is_text_mode(std::uint8_t mode) {
    return mode <= kColourText || mode == kMonochrome;
}

// The columns up to the last character that is not a blank, row by row.
std::array<int, ScreenModel::kRows> text_ends(const ScreenModel& model) {
    std::array<int, ScreenModel::kRows> ends{};
    for (int row = 1; row <= ScreenModel::kRows; ++row) {
        const auto last = model.row_text(row).find_last_not_of(' ');
        ends[row - 1] = last == std::string::npos ? 0 : static_cast<int>(last) + 1;
    }
    return ends;
}

}  // namespace

std::uint8_t prompt_attribute(std::uint8_t found, bool text_mode) {
    const bool invisible = (found & 0x0F) == ((found >> 4) & 0x07);
    return text_mode && !invisible ? found : kNormalAttribute;
}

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
    const std::uint8_t rows_minus_one = machine_.bios_byte(kVideoRows);
    user_.mode = static_cast<std::uint8_t>(regs.al() & ~kNoClearBit);
    user_.columns = regs.ah();
    user_.page = static_cast<std::uint8_t>(regs.bx >> 8);
    user_.rows = rows_minus_one == 0 ? ScreenModel::kRows : rows_minus_one + 1;
    user_.text = is_text_mode(user_.mode);
    Registers cell;
    cell.ax = 0x0800;  // the character and attribute under the cursor
    cell.bx = static_cast<std::uint16_t>(user_.page << 8);
    machine_.interrupt(vector::kVideo, cell);
    user_.attribute = prompt_attribute(cell.ah(), user_.text);

    const VideoChoice choice = choose_video(regs.al(), regs.ah(), user_.page, rows_minus_one);
    if (choice.set_colour_mode) {
        Registers set;
        set.ax = kColourText;
        machine_.interrupt(vector::kVideo, set);
    }
    mode_changed_ = choice.set_colour_mode;
    segment_ = choice.segment;
    // The first paint covers every cell: the model starts blank.
    model_.clear_screen();
    known_ = false;
}

void DosConsole::clear_screen() {
    ModelConsole::clear_screen();
    cleared_ = true;
}

void DosConsole::paint(Cursor cursor, bool end) {
    constexpr int kCells = ScreenModel::kRows * ScreenModel::kColumns;
    std::array<int, ScreenModel::kRows> ends{};
    if (end) ends = text_ends(model_);
    const auto wanted = [&](int i) {
        const int row = i / ScreenModel::kColumns + 1, col = i % ScreenModel::kColumns + 1;
        if (end && col > ends[row - 1])
            return static_cast<std::uint16_t>(' ' | user_.attribute << 8);
        const Cell& cell = model_.at(row, col);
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
    last_key_ = regs.ax;
    return key_text(regs.ax);
}

void DosConsole::play_tone(int frequency_hz, double duration_ticks) {
    paint(cursor_shown_.value_or(Cursor::kShown));
    sound_tone(machine_, frequency_hz, whole_ticks(duration_ticks));
    drop_repeats_of_last_key();
}

void DosConsole::drop_repeats_of_last_key() {
    // Only the run at the head of the buffer: a key typed after another one
    // still counts, and so does the refused key typed again after it.
    for (;;) {
        Registers peek;
        peek.set_ah(enhanced_keyboard_ ? 0x11 : 0x01);
        machine_.interrupt(vector::kKeyboard, peek);
        if (peek.zero || peek.ax != last_key_) return;
        Registers take;
        take.set_ah(enhanced_keyboard_ ? 0x10 : 0x00);
        machine_.interrupt(vector::kKeyboard, take);
    }
}

void DosConsole::finish() {
    if (finished_) return;
    finished_ = true;
    speaker_off(machine_);
    if (mode_changed_ && cleared_ && !error_shown_) {
        give_back_mode();
        write_in_user_mode();
    } else {
        paint(Cursor::kShown, true);
        const CellPosition below = prompt_position(model_);
        place_cursor(below.row > ScreenModel::kRows ? ScreenModel::kRows : below.row, below.col);
    }
    set_cursor_shape(cursor_shape_);
}

void DosConsole::give_back_mode() {
    const bool more_rows = user_.text && user_.rows > ScreenModel::kRows;
    if (more_rows && (user_.rows == kRows43 || user_.rows == kRows50 || user_.rows == kRows28)) {
        // Only a VGA BIOS knows the call; the others keep their scan lines.
        Registers lines;
        lines.ax = user_.rows == kRows43 ? kScanLines350 : kScanLines400;
        lines.bx = kSelectScanLines;
        machine_.interrupt(vector::kVideo, lines);
    }
    Registers set;
    set.ax = user_.mode;
    machine_.interrupt(vector::kVideo, set);
    if (more_rows) {
        Registers font;
        font.ax = user_.rows == kRows28 ? kFont8x14 : kFont8x8;
        font.bx = 0;  // font block 0
        machine_.interrupt(vector::kVideo, font);
    }
    if (user_.page != 0) {
        Registers page;
        page.ax = static_cast<std::uint16_t>(0x0500 | user_.page);
        machine_.interrupt(vector::kVideo, page);
    }
}

void DosConsole::write_in_user_mode() {
    const int rows = user_.rows, columns = user_.columns == 0 ? 1 : user_.columns;
    const auto page = static_cast<std::uint16_t>(user_.page << 8);
    if (user_.text) {
        Registers fill;  // the whole page blank in the user's attribute
        fill.ax = 0x0600;
        fill.bx = static_cast<std::uint16_t>(user_.attribute << 8);
        fill.cx = 0;
        fill.dx = static_cast<std::uint16_t>(((rows - 1) << 8) | (columns - 1));
        machine_.interrupt(vector::kVideo, fill);
    }
    const auto at = [&](int row, int col) {
        Registers move;
        move.ax = 0x0200;
        move.bx = page;
        move.dx = static_cast<std::uint16_t>((row << 8) | col);
        machine_.interrupt(vector::kVideo, move);
    };
    // Row by row as the program wrote them, a row wider than the mode's
    // going on in the next one; the BIOS draws them in a graphics mode too.
    const std::array<int, ScreenModel::kRows> ends = text_ends(model_);
    int last_row = 0;
    for (int row = 1; row <= ScreenModel::kRows; ++row) {
        if (ends[row - 1] > 0) last_row = row;
    }
    int out_row = 0;
    for (int row = 1; row <= last_row && out_row < rows; ++row) {
        for (int k = 0; k < ends[row - 1] && out_row + k / columns < rows; ++k) {
            const Cell& cell = model_.at(row, k + 1);
            at(out_row + k / columns, k % columns);
            Registers put;
            put.ax = static_cast<std::uint16_t>(0x0900 | cell.ch);
            put.bx = static_cast<std::uint16_t>(page | (cell.colour & 15));
            put.cx = 1;
            machine_.interrupt(vector::kVideo, put);
        }
        out_row += ends[row - 1] == 0 ? 1 : (ends[row - 1] + columns - 1) / columns;
    }
    at(out_row < rows ? out_row : rows - 1, 0);
}

}  // namespace configqx::dos
