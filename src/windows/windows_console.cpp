#include "windows/windows_console.h"

#include <algorithm>
#include <vector>

#include "console/colours.h"
#include "console/keys.h"
#include "windows/console_keys.h"

namespace configqx {
namespace {

// The colour of a blank cell: the normal colour on black (background 0).
constexpr WORD kBlankAttributes = colour::kNormal;
// The PC timer ticks 18.2 times a second.
constexpr double kMsPerTick = 1000.0 / 18.2;
// Keys held down arrive as one event with a repeat count.
constexpr int kMaxRepeat = 64;
// A paste comes into the input buffer at once, as many key presses as it
// has characters, where a typist's keys come one at a time, each read
// before the next is pressed: keys read together, two or more of them with
// a character, are a paste. (The console has a terminal-sequence input
// that can mark a paste only in some hosts and only for a program that
// reads every key as a sequence; the burst is there in every console.)
constexpr int kPasteCharacters = 2;
// A long paste comes in pieces, each a moment after the last: tens of
// milliseconds apart where the console takes it from a terminal.
constexpr DWORD kPasteGapMs = 100;
#ifndef ENABLE_VIRTUAL_TERMINAL_INPUT
constexpr DWORD ENABLE_VIRTUAL_TERMINAL_INPUT = 0x0200;
#endif

ConsoleKeyEvent plain_event(const KEY_EVENT_RECORD& key) {
    ConsoleKeyEvent event;
    event.key_down = key.bKeyDown != FALSE;
    event.virtual_key = key.wVirtualKeyCode;
    event.scan_code = key.wVirtualScanCode;
    event.character = static_cast<char16_t>(key.uChar.UnicodeChar);
    event.control_keys = key.dwControlKeyState;
    return event;
}

}  // namespace

WindowsConsole::WindowsConsole(HANDLE input, HANDLE output) : input_(input), output_(output) {
    modes_saved_ = GetConsoleMode(input_, &input_mode_) && GetConsoleMode(output_, &output_mode_);
    GetConsoleCursorInfo(output_, &cursor_info_);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(output_, &info)) {
        attributes_ = info.wAttributes;
        origin_ = {info.srWindow.Left, info.srWindow.Top};
    }
    if (modes_saved_) {
        // Keys one at a time without echo; Ctrl-C stays a control event.
        // Cursor keys as key events, not as terminal sequences.
        DWORD in = input_mode_ | ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
        in &= ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                                  ENABLE_VIRTUAL_TERMINAL_INPUT);
        SetConsoleMode(input_, in);
    }
}

WindowsConsole::~WindowsConsole() {
    try {
        finish();
    } catch (...) {
        // Never throw from a destructor; the console is restored below.
    }
    restore();
}

void WindowsConsole::start_up(int) {
    // The set-up request clears the window; the first paint does it.
    clear_pending_ = true;
    model_.clear_screen();
}

void WindowsConsole::play_tone(int frequency_hz, double duration_ticks) {
    tones_.push_back({frequency_hz, duration_ticks});
}

std::optional<std::string> WindowsConsole::read_key(Cursor cursor, int timeout_ms) {
    const bool wait_for_ever = timeout_ms == kWaitForEver;
    const bool cursor_visible = cursor == Cursor::kShown;
    const ULONGLONG give_up = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
    for (;;) {
        if (!tones_.empty()) {
            paint(cursor_visible);
            drop_repeats_of_last_key();
        }
        if (!keys_.empty()) {
            last_key_ = std::move(keys_.front());
            keys_.pop_front();
            return last_key_;
        }
        paint(cursor_visible);
        const ULONGLONG now = GetTickCount64();
        if (!wait_for_ever && now >= give_up) return std::nullopt;
        if (wait_for_input(wait_for_ever ? INFINITE : static_cast<DWORD>(give_up - now))) {
            read_input();
        }
    }
}

bool WindowsConsole::wait_for_input(DWORD timeout_ms) {
    HANDLE handles[2] = {control_.wake_event(), input_};
    const DWORD woken = WaitForMultipleObjects(2, handles, FALSE, timeout_ms);
    if (auto sig = control_.take()) throw Interrupted{*sig};
    if (woken == WAIT_FAILED) throw Interrupted{ControlEvents::kHangUp};  // the console is gone
    return woken == WAIT_OBJECT_0 + 1;
}

void WindowsConsole::read_input() {
    std::vector<std::string> keys;
    if (read_waiting(keys) < kPasteCharacters) {
        keys_.insert(keys_.end(), keys.begin(), keys.end());
        return;
    }
    // The rest of a long paste follows within moments.
    while (wait_for_input(kPasteGapMs)) read_waiting(keys);
    keys_.emplace_back(keyboard::kPasteStart);
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    keys_.emplace_back(keyboard::kPasteEnd);
}

int WindowsConsole::read_waiting(std::vector<std::string>& keys) {
    int characters = 0;
    for (;;) {
        DWORD waiting = 0;
        if (!GetNumberOfConsoleInputEvents(input_, &waiting))
            throw Interrupted{ControlEvents::kHangUp};
        if (waiting == 0) return characters;
        INPUT_RECORD records[64];
        DWORD count = 0;
        if (!ReadConsoleInputW(input_, records, std::min<DWORD>(waiting, 64), &count)) {
            throw Interrupted{ControlEvents::kHangUp};
        }
        for (DWORD i = 0; i < count; ++i) {
            const INPUT_RECORD& record = records[i];
            if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
                // The window moved or changed size: paint it all afresh at
                // its top left.
                CONSOLE_SCREEN_BUFFER_INFO info{};
                if (GetConsoleScreenBufferInfo(output_, &info)) {
                    origin_ = {info.srWindow.Left, info.srWindow.Top};
                }
                clear_pending_ = true;
                continue;
            }
            if (record.EventType != KEY_EVENT) continue;
            auto key = console_key_text(plain_event(record.Event.KeyEvent));
            if (!key) continue;
            // A key held down is one press, however often it repeats.
            if (key->front() != '\0') ++characters;
            const int repeat = std::clamp<int>(record.Event.KeyEvent.wRepeatCount, 1, kMaxRepeat);
            for (int r = 0; r < repeat; ++r) keys.push_back(*key);
        }
    }
}

void WindowsConsole::drop_repeats_of_last_key() {
    if (last_key_.empty() || last_key_ == keyboard::kPasteStart ||
        last_key_ == keyboard::kPasteEnd) {
        return;
    }
    while (!keys_.empty() && keys_.front() == last_key_) keys_.pop_front();
    if (!keys_.empty()) return;
    // Only the run at the head of the input buffer: a key typed after
    // another one still counts. Releases and lone modifiers go with it.
    for (;;) {
        INPUT_RECORD record{};
        DWORD count = 0;
        if (!PeekConsoleInputW(input_, &record, 1, &count) || count == 0) return;
        if (record.EventType != KEY_EVENT) return;
        const auto key = console_key_text(plain_event(record.Event.KeyEvent));
        if (key && *key != last_key_) return;
        if (!ReadConsoleInputW(input_, &record, 1, &count)) return;
    }
}

void WindowsConsole::paint(bool cursor_visible) {
    if (clear_pending_) {
        clear_pending_ = false;
        clear_window();
        picture_.invalidate();
    }
    if (auto rect = picture_.update(model_)) {
        const int width = rect->right - rect->left + 1;
        const int height = rect->bottom - rect->top + 1;
        std::vector<CHAR_INFO> cells(static_cast<std::size_t>(width * height));
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < width; ++col) {
                const WideCell& cell = picture_.at(rect->top + row + 1, rect->left + col + 1);
                CHAR_INFO& out = cells[static_cast<std::size_t>(row * width + col)];
                out.Char.UnicodeChar = static_cast<WCHAR>(cell.glyph);
                out.Attributes = cell.attributes;
            }
        }
        SMALL_RECT region{static_cast<SHORT>(origin_.X + rect->left),
                          static_cast<SHORT>(origin_.Y + rect->top),
                          static_cast<SHORT>(origin_.X + rect->right),
                          static_cast<SHORT>(origin_.Y + rect->bottom)};
        WriteConsoleOutputW(output_, cells.data(),
                            {static_cast<SHORT>(width), static_cast<SHORT>(height)}, {0, 0},
                            &region);
    }
    place_cursor(model_.cursor_row(), model_.cursor_column());
    show_cursor(cursor_visible);
    // After the paint, so that the screen shows what the tone is about.
    // Beep sounds the very tone asked for, where a written "\a" gives only
    // the bell sound; under Wine it rings the terminal's bell.
    for (const Tone& tone : tones_) {
        Beep(static_cast<DWORD>(std::clamp(tone.frequency_hz, 37, 32767)),
             static_cast<DWORD>(tone.duration_ticks * kMsPerTick));
    }
    tones_.clear();
}

void WindowsConsole::clear_window() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info)) return;
    const DWORD width = static_cast<DWORD>(info.srWindow.Right - info.srWindow.Left + 1);
    for (SHORT y = info.srWindow.Top; y <= info.srWindow.Bottom; ++y) {
        DWORD written = 0;
        const COORD start{info.srWindow.Left, y};
        FillConsoleOutputCharacterW(output_, L' ', width, start, &written);
        FillConsoleOutputAttribute(output_, kBlankAttributes, width, start, &written);
    }
}

void WindowsConsole::place_cursor(int row, int col) {
    SetConsoleCursorPosition(output_, {static_cast<SHORT>(origin_.X + col - 1),
                                       static_cast<SHORT>(origin_.Y + row - 1)});
}

void WindowsConsole::show_cursor(bool visible) {
    if (cursor_shown_ == visible) return;
    cursor_shown_ = visible;
    CONSOLE_CURSOR_INFO info = cursor_info_;
    if (info.dwSize == 0) info.dwSize = 25;
    info.bVisible = visible ? TRUE : FALSE;
    SetConsoleCursorInfo(output_, &info);
}

void WindowsConsole::finish() {
    if (finished_) return;
    finished_ = true;
    paint(true);
    give_back_attributes();
    const CellPosition prompt = prompt_position(model_);
    place_cursor(prompt.row, prompt.col);
    restore();
}

void WindowsConsole::give_back_attributes() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info)) return;
    const int width = info.srWindow.Right - origin_.X + 1;
    const int height = info.srWindow.Bottom - origin_.Y + 1;
    for (int row = 1; row <= height; ++row) {
        int end = 0;  // the column of the last character that is not a blank
        if (row <= ScreenModel::kRows) {
            const auto last = model_.row_text(row).find_last_not_of(' ');
            end = last == std::string::npos ? 0 : static_cast<int>(last) + 1;
        }
        if (end >= width) continue;
        DWORD written = 0;
        FillConsoleOutputAttribute(
            output_, attributes_, static_cast<DWORD>(width - end),
            {static_cast<SHORT>(origin_.X + end), static_cast<SHORT>(origin_.Y + row - 1)},
            &written);
    }
}

void WindowsConsole::restore() {
    if (modes_saved_) {
        SetConsoleMode(input_, input_mode_);
        SetConsoleMode(output_, output_mode_);
    }
    if (cursor_info_.dwSize != 0) SetConsoleCursorInfo(output_, &cursor_info_);
    SetConsoleTextAttribute(output_, attributes_);
    control_.console_restored();
}

}  // namespace configqx
