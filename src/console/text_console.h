#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace configqx {

// The one door between the program and the screen, keyboard and speaker.
// Rows and columns are 1-based; the screen is 25 rows of 80 columns and
// characters are single code page 437 bytes.
class TextConsole {
  public:
    virtual ~TextConsole() = default;

    virtual void move_cursor(int row, int col) = 0;
    virtual void set_foreground(int colour) = 0;
    virtual void put_text(std::string_view text) = 0;
    virtual void put_line(std::string_view text) = 0;
    virtual void clear_screen() = 0;
    virtual int cursor_row() const = 0;
    virtual int cursor_column() const = 0;

    // The cursor shows while poll_key reads keys, where typing goes; it is
    // hidden while wait_key waits.
    //
    // One character per key. Keys without a character give character 0.
    virtual char wait_key() = 0;
    // "" when no key waits; a key without a character is character 0
    // followed by its scan code.
    virtual std::string poll_key() = 0;
    virtual void play_tone(int frequency_hz, double duration_ticks) = 0;

    // The start-up set-up request, made once before anything is drawn.
    virtual void start_up(int mode) = 0;
    // The request that follows every tone.
    virtual void after_tone(int x, int y) = 0;
    // The request made just before the disk error message is shown.
    virtual void before_error() = 0;
    // Said as the launcher file is read back (true) and once that is done
    // (false); a save is never a reload. A console on which a signal ends
    // the program may end it during the read, not only at the next key.
    virtual void reloading(bool on) { (void)on; }
};

// The console cannot serve the program: one line for standard error, and
// the program ends as for any console it cannot use.
struct ConsoleError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Thrown out of a key wait when a signal (on Windows Ctrl-C, Ctrl-Break or
// closing the window) asks the program to end: it gives the console back
// and ends by the signal (a status of 128 + signal), writing nothing more.
struct Interrupted {
    int signal;
};

// The smallest screen the program draws on.
inline constexpr int kMinimumRows = 24;
inline constexpr int kMinimumColumns = 80;

// The one-line complaint about a terminal or console window too small for
// the program, or nothing when it is large enough.
inline std::optional<std::string> size_problem(int rows, int columns) {
    if (rows >= kMinimumRows && columns >= kMinimumColumns) return std::nullopt;
    return "configqx: needs a terminal of at least " + std::to_string(kMinimumColumns) +
           " columns and " + std::to_string(kMinimumRows) + " rows, this one has " +
           std::to_string(columns) + "x" + std::to_string(rows);
}

}  // namespace configqx
